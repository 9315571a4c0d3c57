#include "gedcom/GedcomName.h"

#include "gedcom/GedcomReader.h"

#include <QStringList>

namespace gedcom {
namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'); }

} // namespace

QString nameFromValue(QStringView v)
{
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        if (c == QLatin1Char('/')) {
            if (!out.isEmpty() && !out.back().isSpace() && i + 1 < v.size() && !v[i + 1].isSpace() && v[i + 1] != QLatin1Char('/'))
                out += QLatin1Char(' ');
            continue;
        }
        if (isBlank(c)) {
            if (!out.isEmpty() && out.back() != QLatin1Char(' '))
                out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out.trimmed();
}

QString personName(const GedcomNode& nameNode) { return nameFromValue(nameValueOf(nameNode)); }

QString nameValueOf(const GedcomNode& nameNode)
{
    if (!nameNode.value.trimmed().isEmpty())
        return nameNode.value;
    auto part = [&](const char* tag) { return nameNode.childValue(QLatin1StringView(tag)).trimmed(); };
    QStringList parts;
    for (const char* t : {"NPFX", "GIVN"})
        if (const QString p = part(t); !p.isEmpty())
            parts << p;
    // The surname parts between slashes, as a NAME value would have them.
    QStringList surname;
    for (const char* t : {"SPFX", "SURN"})
        if (const QString p = part(t); !p.isEmpty())
            surname << p;
    if (!surname.isEmpty())
        parts << QLatin1Char('/') + surname.join(QLatin1Char(' ')) + QLatin1Char('/');
    if (const QString p = part("NSFX"); !p.isEmpty())
        parts << p;
    return parts.join(QLatin1Char(' '));
}

QString foldBlanks(const QString& value)
{
    // Nearly every value has nothing to fold: it is kept as it is, without a copy.
    bool clean = !value.isEmpty() && !isBlank(value.front()) && !isBlank(value.back());
    for (qsizetype i = 0; clean && i < value.size(); ++i)
        if (isBlank(value[i]) && (value[i] != QLatin1Char(' ') || isBlank(value[i + 1])))
            clean = false;
    if (clean || value.isEmpty())
        return value;
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        if (!isBlank(c))
            out += c;
        else if (!out.isEmpty() && out.back() != QLatin1Char(' '))
            out += QLatin1Char(' ');
    }
    if (!out.isEmpty() && out.back() == QLatin1Char(' '))
        out.chop(1);
    return out;
}

void typedNameValue(const QString& name, QString& out)
{
    out.resize(0);
    if (name.isEmpty())
        return;
    // SurnameOf's rule without its temporary strings: the shortest tail that starts with
    // a blank, or the tail as long as the trimmed name.
    const qsizetype size = name.size();
    const qsizetype n = QStringView(name).trimmed().size();
    qsizetype k = 1;
    while (name[size - k] != QLatin1Char(' ') && k < n)
        ++k;
    if (k == size) {
        out += QLatin1Char('/');
        out += name;
        out += QLatin1Char('/');
        return;
    }
    out += QStringView(name).left(size - k);
    out += QLatin1String(" /");
    out += QStringView(name).mid(size - k + 1);
    out += QLatin1Char('/');
}

QString insertBeforeSurname(const QString& name, const QString& tag)
{
    const qsizetype blank = name.lastIndexOf(QLatin1Char(' '));
    if (blank < 0)
        return tag + QLatin1Char(' ') + name;
    return name.left(blank) + QLatin1Char(' ') + tag + name.mid(blank);
}

bool isNameOrMarked(QStringView stored, const QString& base)
{
    if (base.isEmpty())
        return false;
    if (stored == base)
        return true;
    // insertBeforeSurname's "(k)" undone: what stands before and after it must be the base.
    const qsizetype blank = base.lastIndexOf(QLatin1Char(' '));
    const QStringView given = blank < 0 ? QStringView() : QStringView(base).left(blank + 1);
    const QStringView surname = QStringView(base).mid(blank + 1);
    if (stored.size() < given.size() + surname.size() + 4 || !stored.startsWith(given) || !stored.endsWith(surname))
        return false;
    const QStringView tag = stored.mid(given.size(), stored.size() - given.size() - surname.size());
    if (!tag.startsWith(QLatin1Char('(')) || !tag.endsWith(QLatin1String(") ")))
        return false;
    const QStringView digits = tag.mid(1, tag.size() - 3);
    if (digits.isEmpty())
        return false;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool exportedName(const QString& name, const QString& remarkIn, QString& value, QString& remark)
{
    for (qsizetype at = remarkIn.indexOf(FileNameLabel); at >= 0; at = remarkIn.indexOf(FileNameLabel, at + 1)) {
        if (at > 0 && remarkIn[at - 1] != QLatin1Char('\n'))
            continue;
        qsizetype end = remarkIn.indexOf(QLatin1Char('\n'), at);
        if (end < 0)
            end = remarkIn.size();
        const qsizetype from = at + FileNameLabel.size();
        const QStringView kept = QStringView(remarkIn).mid(from, end - from);
        const QString base = nameFromValue(kept);
        if (!isNameOrMarked(name, base))
            continue;
        value.resize(0);
        value += kept;
        // The line goes with one of its line ends, so that the remark reads as it did
        // before the import added the line.
        if (end < remarkIn.size())
            remark = remarkIn.left(at).append(QStringView(remarkIn).mid(end + 1));
        else
            remark = remarkIn.left(at > 0 ? at - 1 : 0);
        return name != base;
    }
    typedNameValue(name, value);
    remark = remarkIn;
    return false;
}

} // namespace gedcom
