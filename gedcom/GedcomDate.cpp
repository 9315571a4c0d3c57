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
    // Month names are upper case by the standard; older programs wrote "15 Jun 1950".
    static const QRegularExpression re(QStringLiteral("^(?:(?:@#DGREGORIAN@|GREGORIAN)\\s+)?(\\d{1,2})\\s+([A-Za-z]{3})\\s+(\\d{1,4})$"));
    const auto m = re.match(value.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int month = static_cast<int>(months().indexOf(m.captured(2).toUpper())) + 1;
    if (month == 0)
        return std::nullopt;
    const int year = m.captured(3).toInt();
    if (year < 1)
        return std::nullopt;
    const QDate d(year, month, m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString formatDate(const QDate& date)
{
    return QStringLiteral("%1 %2 %3").arg(date.day()).arg(months()[date.month() - 1]).arg(date.year());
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
