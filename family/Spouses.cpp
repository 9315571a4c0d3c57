#include "family/Spouses.h"

#include "db/DateTest.h"
#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "family/Transaction.h"

namespace familyops {

namespace {

QVariant dateOrNull(const std::optional<QDate>& d) { return d ? QVariant(*d) : QVariant(); }

// A period line's start (first ten characters) or end (last ten), when it reads as a date.
QVariant startOf(const QString& line) { return line.isEmpty() ? QVariant() : dateOrNull(datetest::parse(line.left(10))); }
QVariant endOf(const QString& line) { return line.isEmpty() ? QVariant() : dateOrNull(datetest::parse(line.right(10))); }

} // namespace

QString PeriodLine(const QVariant& start, const QVariant& end)
{
    const QString s = datetest::displayValue(start);
    const QString e = datetest::displayValue(end);
    if (!s.isEmpty() && !e.isEmpty())
        return s + QString(4, QLatin1Char(' ')) + e;
    if (!s.isEmpty())
        return s + QString(14, QLatin1Char(' '));
    if (!e.isEmpty())
        return QString(14, QLatin1Char(' ')) + e;
    return {};
}

namespace {

void storeMarriageOnce(Store s, const MarriageInput& in)
{
    Recordset& rs = s.rs;
    Transaction t(s);
    rs.Edit();
    for (int i = 0; i < in.spouses.size() && i < schema::MaxSpouses; ++i) {
        const int k = i + 1;
        rs.setField(schema::spouseColumn(k), in.spouses[i]);
        const QString line = i < in.periods.size() ? in.periods[i] : QString();
        rs.setField(schema::marriageStartColumn(k), startOf(line));
        rs.setField(schema::marriageEndColumn(k), endOf(line));
    }
    rs.Update();

    const QVariant bookmark = rs.Bookmark();
    if (FindIndividual(rs, in.spouse)) {
        // Every slot naming the individual carries the same period.
        for (int k = 1; k <= schema::MaxSpouses; ++k) {
            const QVariant slot = rs.field(schema::spouseColumn(k));
            if (slot.isNull() || slot.toString() != in.individual)
                continue;
            rs.Edit();
            rs.setField(schema::marriageStartColumn(k), dateOrNull(in.start));
            rs.setField(schema::marriageEndColumn(k), dateOrNull(in.end));
            rs.Update();
        }
    } else {
        rs.AddNew();
        rs.setField(schema::Name, in.spouse);
        if (in.individualSex == QLatin1String("Male"))
            rs.setField(schema::Sex, QStringLiteral("Female"));
        else if (in.individualSex == QLatin1String("Female"))
            rs.setField(schema::Sex, QStringLiteral("Male"));
        rs.setField(schema::spouseColumn(1), in.individual);
        rs.setField(schema::marriageStartColumn(1), dateOrNull(in.start));
        rs.setField(schema::marriageEndColumn(1), dateOrNull(in.end));
        rs.Update();
    }
    rs.setBookmark(bookmark);
    t.commit();
}

} // namespace

void StoreMarriage(Store s, const MarriageInput& in)
{
    RetryOnConflict(s, [&] { storeMarriageOnce(s, in); });
}

} // namespace familyops
