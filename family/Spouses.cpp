/*
 * Formats marriage periods and stores a marriage on both sides. StoreMarriage rereads the
 * individual, picks the spouse's slot from the stored names, writes name and dates there, then
 * updates or creates the spouse's record and returns to the individual. Both sides are written in
 * one transaction, and a conflict runs the whole command again.
 */
#include "family/Spouses.h"

#include "db/DateTest.h"
#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "family/RelationGroups.h"
#include "family/Transaction.h"

namespace familyops {

namespace {

// A missing date becomes an invalid QVariant, stored as Null, so leaving a date out clears the one
// stored before.
QVariant dateOrNull(const std::optional<QDate>& d) { return d ? QVariant(*d) : QVariant(); }

// The slot (from 0) the command writes the spouse into, or -1 when every slot is taken by
// others.
int marriageSlot(const QStringList& stored, const MarriageInput& in)
{
    const int row = in.row >= 0 ? in.row : int(in.spouses.size()) - 1;
    // The row counts lines as shown, and the stored list may have shifted. If B was shown on row 1
    // but A, X, B is now stored, row 1 holds X and the search below finds B at 2.
    if (row >= 0 && row < stored.size() && stored[row].trimmed() == in.spouse)
        return row;
    const int listed = int(stored.indexOf(in.spouse));
    if (listed >= 0)
        return listed;
    return stored.size() < schema::MaxSpouses ? int(stored.size()) : -1;
}

} // namespace

QString PeriodLine(const QVariant& start, const QVariant& end)
{
    const QString s = datetest::displayValue(start);
    const QString e = datetest::displayValue(end);
    if (!s.isEmpty() && !e.isEmpty())
        return s + QString(4, QLatin1Char(' ')) + e;
    // Fourteen blanks cover a ten-character date plus the gap of four, which keeps the columns
    // aligned when one date is missing.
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
    RereadCurrent(rs);
    const int slot = marriageSlot(GroupNames(rs, SpouseSlots), in);
    if (slot >= 0) {
        const int k = slot + 1;
        rs.Edit();
        rs.setField(schema::spouseColumn(k), in.spouse);
        rs.setField(schema::marriageStartColumn(k), dateOrNull(in.start));
        rs.setField(schema::marriageEndColumn(k), dateOrNull(in.end));
        rs.Update();
    }

    const QVariant bookmark = rs.Bookmark();
    if (FindIndividual(rs, in.spouse)) {
        // Every slot naming the individual carries the same period.
        for (int k = 1; k <= schema::MaxSpouses; ++k) {
            const QVariant slot = rs.field(schema::spouseColumn(k));
            // The loop goes on after a match because the name may fill several slots. A spouse's
            // record that does not name the individual is left unchanged.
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
        // Any other text for the individual's sex leaves the new record's Sex unwritten.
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
