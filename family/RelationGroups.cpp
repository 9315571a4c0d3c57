/*
 * Reads and extends the name slots of a record, relying on groups being filled from slot 1 without
 * gaps. AddToGroup and AppendToGroup do their own Edit and Update, while WriteGroupFrom writes
 * into an edit the caller has already begun.
 */
#include "family/RelationGroups.h"

#include "db/Recordset.h"
#include "family/Transaction.h"

bool AddToGroup(Recordset& rs, RelationGroup group, const QString& name, WhenListed listed)
{
    for (int k = 0; k < group.size; ++k) {
        const int column = group.first + k;
        const QVariant slot = rs.field(column);
        if (slot.isNull()) {
            rs.Edit();
            rs.setField(column, name);
            rs.Update();
            return true;
        }
        // With slots A, B, Null, adding B stops here under EndsWalk, but under NotLooked B is
        // written a second time into slot 3.
        if (listed == WhenListed::EndsWalk && slot.toString() == name)
            return false;
    }
    return false;
}

QStringList GroupNames(const Recordset& rs, RelationGroup group)
{
    QStringList names;
    for (int k = 0; k < group.size; ++k) {
        const QVariant v = rs.field(group.first + k);
        if (v.isNull())
            break;
        names << v.toString();
    }
    return names;
}

namespace familyops {

namespace {

QStringList appendToGroupOnce(Store s, RelationGroup group, const QString& name)
{
    Transaction t(s);
    RereadCurrent(s.rs);
    QStringList names = GroupNames(s.rs, group);
    if (!names.contains(name) && names.size() < group.size) {
        s.rs.Edit();
        // Without gaps, the count of names is also the offset of the first free slot: two names
        // stored means slot 3.
        s.rs.setField(group.first + int(names.size()), name);
        s.rs.Update();
        names << name;
    }
    t.commit();
    return names;
}

} // namespace

void RereadCurrent(Recordset& rs) { rs.setBookmark(rs.Bookmark()); }

QStringList AppendToGroup(Store s, RelationGroup group, const QString& name)
{
    return RetryOnConflict(s, [&] { return appendToGroupOnce(s, group, name); });
}

void WriteGroupFrom(Recordset& rs, RelationGroup group, int firstSlot, const QStringList& names)
{
    // With firstSlot 2 and a group of three, two names fit and further ones are dropped; slots
    // beyond the names keep their values.
    for (int i = 0; i < names.size() && firstSlot - 1 + i < group.size; ++i)
        rs.setField(group.first + firstSlot - 1 + i, names[i]);
}

QString LineOf(const QStringList& lines, int i)
{
    // The lower bound matters to callers that ask for the last line as size minus one, which is -1
    // for an empty list.
    return i >= 0 && i < lines.size() ? AsStoredText(lines[i]) : QStringLiteral("");
}

QString AsStoredText(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

} // namespace familyops
