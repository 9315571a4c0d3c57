/*
 * Converts between dates and their two text forms, month first for people and ISO for storage;
 * fromValue accepts either form.
 */
#include "db/DateTest.h"

#include <QRegularExpression>

namespace datetest {

std::optional<QDate> parse(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int month = m.captured(1).toInt();
    const int day = m.captured(2).toInt();
    int year = m.captured(3).toInt();
    // The number of digits decides, not the value: 6/5/29 is 2029, 6/5/30 is 1930, and 6/5/0050
    // stays the year 50.
    if (m.captured(3).size() == 2)
        year += year < 30 ? 2000 : 1900;
    if (year < 1)
        return std::nullopt;
    const QDate d(year, month, day);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<QDate> fromValue(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QDate) {
        const QDate d = value.toDate();
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }
    const QString s = value.toString().trimmed();
    const QDate iso = QDate::fromString(s, Qt::ISODate);
    // The length test sends text with anything after the date on to parse, which wants slashes and
    // so returns nothing.
    if (iso.isValid() && s.size() == 10)
        return iso;
    return parse(s);
}

QString display(const QDate& date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString displayValue(const QVariant& value)
{
    const auto d = fromValue(value);
    return d ? display(*d) : QString();
}

// The zeros keep text order equal to date order: without them 1950-10-01 would sort before
// 1950-6-01.
QString storage(const QDate& date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

} // namespace datetest
