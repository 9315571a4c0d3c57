/*
 * Builds the sort and selection strings for a report on birth dates and converts dates to and from
 * the text of the date boxes. That text, such as "1950, 03, 07", goes unchanged between the
 * brackets of date(...), so it should pass readsAsDate before selectionFormula uses it.
 */
#include "reports/engine/RangeFormula.h"

namespace rangeformula {

QString sortField(Order order)
{
    switch (order) {
    case Order::NameAscending: return QStringLiteral("+{Individual.Name}");
    case Order::NameDescending: return QStringLiteral("-{Individual.Name}");
    case Order::BornAscending: return QStringLiteral("+{Individual.BirthDay}");
    case Order::BornDescending: return QStringLiteral("-{Individual.BirthDay}");
    }
    return QString();
}

// Both bounds are included; second matters for Between only. All gives an empty formula, which
// Formula::parse takes as every record.
QString selectionFormula(Range range, const QString& first, const QString& second)
{
    const QString field = QStringLiteral("{Individual.BirthDay}");
    switch (range) {
    case Range::Earlier: return field + QStringLiteral(" <= date(") + first + QStringLiteral(")");
    case Range::Later: return field + QStringLiteral(" >= date(") + first + QStringLiteral(")");
    case Range::Between:
        return field + QStringLiteral(" in date(") + first + QStringLiteral(") to date(") + second + QStringLiteral(")");
    case Range::All: return QString();
    }
    return QString();
}

bool readsAsDate(const QString& boxText)
{
    // Four, two and two digits with two ", " between them make 12 characters.
    if (boxText.size() != 12 || boxText.contains(QLatin1Char('_')))
        return false;
    return QDate::fromString(boxText, QStringLiteral("yyyy, MM, dd")).isValid();
}

QString boxText(const QDate& date)
{
    // The zero padding keeps the width that readsAsDate demands.
    return QStringLiteral("%1, %2, %3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

} // namespace rangeformula
