#pragma once
// What the report tests share: a small family whose birth dates sit on the edges of the
// ranges the tests choose, and the text of a PDF as pdftotext reads it.
#include "tests/support/TestSupport.h"

#include <QDate>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace reportfixture {
using namespace Qt::StringLiterals;

inline QDate d(int y, int m, int day) { return QDate(y, m, day); }

// Stored out of name order, so that an unsorted report shows.
inline QList<FixtureRecord> family()
{
    return {
        {{u"Name"_s, QStringLiteral("Karl Lund")}, {u"Sex"_s, QStringLiteral("Male")}},
        {{u"Name"_s, QStringLiteral("Ida Jansson")}, {u"Sex"_s, QStringLiteral("Female")}, {u"BirthDay"_s, d(1950, 1, 1)}},
        {{u"Name"_s, QStringLiteral("Anna Berg")},
         {u"Sex"_s, QStringLiteral("Female")},
         {u"BirthDay"_s, d(1948, 3, 9)},
         {u"BornPlace"_s, QStringLiteral("Uppsala")},
         {u"DeathDay"_s, d(2001, 5, 6)},
         {u"DeadPlace"_s, QStringLiteral("Visby")},
         {u"Father"_s, QStringLiteral("Olof Berg")},
         {u"Mother"_s, QStringLiteral("Maria Berg")},
         {u"Spouse1"_s, QStringLiteral("Per Nyberg")},
         {u"MarriageStart1"_s, d(1970, 6, 1)},
         {u"MarriageEnd1"_s, d(1990, 2, 3)},
         {u"Spouse2"_s, QStringLiteral("Nils Ek")},
         {u"MarriageStart2"_s, d(1992, 8, 8)},
         {u"Child1"_s, QStringLiteral("Sara Nyberg")},
         {u"Child2"_s, QStringLiteral("Tom Nyberg")},
         {u"Sibling1"_s, QStringLiteral("Britt Berg")},
         {u"Remark"_s, QStringLiteral("Loved the sea.")}},
        {{u"Name"_s, QStringLiteral("Lena Moberg")}, {u"Sex"_s, QStringLiteral("Female")}, {u"BirthDay"_s, d(1899, 12, 31)}},
        {{u"Name"_s, QStringLiteral("Gustav Holm")}, {u"Sex"_s, QStringLiteral("Male")}, {u"BirthDay"_s, d(1949, 12, 31)}},
        {{u"Name"_s, QStringLiteral("Eva Fors")}, {u"Sex"_s, QStringLiteral("Female")}, {u"BirthDay"_s, d(1900, 1, 1)}},
        {{u"Name"_s, QStringLiteral("Carl Dahl")}, {u"Sex"_s, QStringLiteral("Male")}, {u"BirthDay"_s, d(1948, 3, 10)}},
    };
}

inline QStringList familyNames()
{
    QStringList out;
    for (const FixtureRecord& r : family())
        out << r.value(QStringLiteral("Name")).toString();
    return out;
}

// Names and remarks in Devanagari, Sinhala, Khmer and Thaana (scripts the report font has
// no letters for), one name mixed with Latin letters.
inline QStringList scriptNames()
{
    return {u"अनिता शर्मा"_s, u"සුනිල් පෙරේරා"_s, u"សុខ ចាន់"_s, u"އަޙްމަދު ރަޝީދު"_s, u"Maya सिंह Rao"_s};
}

inline QStringList scriptRemarks()
{
    return {u"जन्म दिल्ली में हुआ।"_s, u"කොළඹ උපන්."_s, u"កើតនៅភ្នំពេញ។"_s, u"މާލޭގައި އުފަން"_s, u"Lived in पुणे."_s};
}

inline QList<FixtureRecord> scriptFamily()
{
    QList<FixtureRecord> out;
    const QStringList names = scriptNames();
    const QStringList remarks = scriptRemarks();
    for (qsizetype i = 0; i < names.size(); ++i)
        out.append({{u"Name"_s, names[i]}, {u"BirthDay"_s, QDate(1950 + static_cast<int>(i), 4, 2)}, {u"BornPlace"_s, remarks[i]}, {u"Father"_s, names[(i + 1) % names.size()]}, {u"Remark"_s, remarks[i]}});
    return out;
}

// Whether the PDF text `text` holds `s`. pdftotext gives right-to-left text (Thaana) in
// display order, its characters reversed.
inline bool readsBack(const QString& text, const QString& s)
{
    QList<uint> codes = s.toUcs4();
    std::reverse(codes.begin(), codes.end());
    return text.contains(s) || text.contains(QString::fromUcs4(reinterpret_cast<const char32_t*>(codes.constData()), codes.size()));
}

// The PDF's text, its lines as laid out.
inline QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The document title the PDF carries (what viewers and print queues show).
inline QString pdfTitle(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    const auto m = QRegularExpression(QStringLiteral("(?m)^Title:\\s+(.*)$")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// Which of `names` the text holds, in the order it holds them.
inline QStringList namesInOrder(const QString& text, const QStringList& names)
{
    QList<std::pair<qsizetype, QString>> found;
    for (const QString& n : names) {
        const qsizetype at = text.indexOf(n);
        if (at >= 0)
            found.append({at, n});
    }
    std::sort(found.begin(), found.end());
    QStringList out;
    for (const auto& f : found)
        out << f.second;
    return out;
}

// The line of `text` that holds `needle`.
inline QString lineWith(const QString& text, const QString& needle)
{
    for (const QString& l : text.split(QLatin1Char('\n')))
        if (l.contains(needle))
            return l.simplified();
    return QString();
}

} // namespace reportfixture
