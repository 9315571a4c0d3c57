#include "family/ReferenceRemoval.h"

#include "db/Recordset.h"
#include "db/Schema.h"

namespace {

struct Group {
    int first;     // position of slot 1
    int slotCount; // number of slots
    bool spouses;
};

constexpr Group kSpouses{schema::spouseColumn(1), schema::MaxSpouses, true};
constexpr Group kChildren{schema::childColumn(1), schema::MaxChildren, false};
constexpr Group kSiblings{schema::siblingColumn(1), schema::MaxSiblings, false};

bool names(const QVariant& v, const QString& name) { return !v.isNull() && v.toString() == name; }

// Slot p (0-based) of the group takes slot `from`'s name, or Null when from < 0;
// a spouse's marriage dates go with it.
void copySlot(Recordset& rs, const Group& g, int p, int from)
{
    rs.setField(g.first + p, from < 0 ? QVariant() : rs.field(g.first + from));
    if (!g.spouses)
        return;
    const int k = p + 1;
    rs.setField(schema::marriageStartColumn(k), from < 0 ? QVariant() : rs.field(schema::marriageStartColumn(from + 1)));
    rs.setField(schema::marriageEndColumn(k), from < 0 ? QVariant() : rs.field(schema::marriageEndColumn(from + 1)));
}

// Closes the gap left at slot p: every later name moves one slot forward until the group's
// first empty slot has moved down; a full group frees its last slot.
void closeGap(Recordset& rs, const Group& g, int p)
{
    const int last = g.slotCount - 1;
    for (;;) {
        if (p == last) {
            copySlot(rs, g, p, -1);
            return;
        }
        copySlot(rs, g, p, p + 1);
        ++p;
        if (p == last) {
            copySlot(rs, g, p, -1);
            return;
        }
        if (rs.field(g.first + p).isNull())
            return;
    }
}

} // namespace

bool RemoveNameFromCurrent(Recordset& rs, const QString& name)
{
    int found = -1;
    for (int c : schema::referenceColumns())
        if (names(rs.field(c), name)) {
            found = c;
            break;
        }
    if (found < 0)
        return false;

    rs.Edit();
    try {
        if (found == schema::Father || found == schema::Mother) {
            rs.setField(found, QVariant());
        } else {
            for (const Group& g : {kSpouses, kChildren, kSiblings})
                if (found >= g.first && found < g.first + g.slotCount)
                    closeGap(rs, g, found - g.first);
        }
        rs.Update();
    } catch (...) {
        rs.CancelUpdate();
        throw;
    }
    return true;
}

void RemoveNameReferences(Recordset& rs, const QString& name)
{
    const QVariant before = rs.hasCurrent() ? rs.Bookmark() : QVariant();
    // The reference indexes answer which records name the person; nobody else is read.
    const QList<QVariant> marks = rs.BookmarksReferencing(name);
    for (const QVariant& m : marks) {
        rs.setBookmark(m);
        RemoveNameFromCurrent(rs, name);
    }
    if (before.isValid())
        rs.setBookmark(before);
}
