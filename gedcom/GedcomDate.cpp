#include "gedcom/GedcomDate.h"

#include <QRegularExpression>
#include <QStringList>

namespace gedcom {
namespace {

const QStringList& months()
{
    static const QStringList m = {QStringLiteral("JAN"), QStringLiteral("FEB"), QStringLiteral("MAR"), QStringLiteral("APR"),
                                  QStringLiteral("MAY"), QStringLiteral("JUN"), QStringLiteral("JUL"), QStringLiteral("AUG"),
                                  QStringLiteral("SEP"), QStringLiteral("OCT"), QStringLiteral("NOV"), QStringLiteral("DEC")};
    return m;
}

} // namespace

std::optional<QDate> exactDate(const QString& value)
{
    // "[GREGORIAN |@#DGREGORIAN@ ]D MON YYYY"; month names are upper case by the standard,
    // older programs wrote "15 Jun 1950". Read by hand: this runs for every date of a file.
    QStringView v = QStringView(value).trimmed();
    for (QLatin1StringView prefix : {QLatin1StringView("GREGORIAN"), QLatin1StringView("@#DGREGORIAN@")})
        if (v.startsWith(prefix) && v.size() > prefix.size() && v[prefix.size()].isSpace()) {
            v = v.mid(prefix.size()).trimmed();
            break;
        }
    qsizetype i = 0;
    auto number = [&](int maxDigits, int& out) {
        const qsizetype from = i;
        out = 0;
        while (i < v.size() && v[i] >= QLatin1Char('0') && v[i] <= QLatin1Char('9') && i - from < maxDigits)
            out = out * 10 + (v[i++].unicode() - '0');
        return i > from;
    };
    auto blanks = [&] {
        const qsizetype from = i;
        while (i < v.size() && v[i].isSpace())
            ++i;
        return i > from;
    };
    int day = 0, year = 0;
    if (!number(2, day) || !blanks() || i + 3 > v.size())
        return std::nullopt;
    int month = 0;
    const QStringView monView = v.mid(i, 3);
    if (monView[0].unicode() < 0x80 && monView[1].unicode() < 0x80 && monView[2].unicode() < 0x80) {
        // ASCII, as nearly every file writes it: upper-cased in place, no string made.
        char mon[3];
        for (int k = 0; k < 3; ++k) {
            const char c = static_cast<char>(monView[k].unicode());
            mon[k] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
        for (int m = 0; m < 12 && month == 0; ++m)
            if (months()[m] == QLatin1StringView(mon, 3))
                month = m + 1;
    } else {
        month = static_cast<int>(months().indexOf(monView.toString().toUpper())) + 1;
    }
    i += 3;
    if (month == 0 || !blanks() || !number(4, year) || i != v.size() || year < 1)
        return std::nullopt;
    const QDate d(year, month, day);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString formatDate(const QDate& date)
{
    return QString::number(date.day()) + QLatin1Char(' ') + months()[date.month() - 1] + QLatin1Char(' ') + QString::number(date.year());
}

std::optional<int> yearIn(const QString& value)
{
    // A year is a number of three or four digits not followed by "/" of a day-month;
    // dual years ("1401/8") give their first part.
    static const QRegularExpression re(QStringLiteral("(?:^|\\s)(\\d{3,4})(?:/\\d{1,2})?(?=\\s|$)"));
    const auto m = re.match(value);
    if (!m.hasMatch())
        return std::nullopt;
    if (value.contains(QLatin1String("B.C.")) || value.contains(QLatin1String("BCE")))
        return std::nullopt;
    return m.captured(1).toInt();
}

} // namespace gedcom
