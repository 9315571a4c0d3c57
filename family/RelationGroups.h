#pragma once
// Relation groups of a record and the walk that adds a name to one of them. A group is
// filled from its first slot without gaps, so a name always goes into the first Null slot
// and a full group is passed over silently.
#include "db/Schema.h"

#include <QString>
#include <QStringList>

class Recordset;

struct RelationGroup {
    int first; // position of slot 1
    int size;
};

inline constexpr RelationGroup SpouseSlots{schema::spouseColumn(1), schema::MaxSpouses};
inline constexpr RelationGroup ChildSlots{schema::childColumn(1), schema::MaxChildren};
inline constexpr RelationGroup SiblingSlots{schema::siblingColumn(1), schema::MaxSiblings};

// Whether a slot that already holds the name ends the walk without writing. Some walks
// look for the name first, others only for the first free slot.
enum class WhenListed {
    EndsWalk,
    NotLooked
};

// Writes `name` into the first Null slot of the group of the current record (Edit, write,
// Update). Returns true when a slot was written.
bool AddToGroup(Recordset& rs, RelationGroup group, const QString& name, WhenListed listed);

// The names of the current record's group, from slot 1 to the first Null slot.
QStringList GroupNames(const Recordset& rs, RelationGroup group);

namespace familyops {

struct Store;

// Reads the current record again as the family holds it now. A command that writes a
// group or reads one to copy it reads it this way inside its transaction: on a shared
// family another program may have changed the record after the window showed it, and a
// list written back as shown would drop what that program added.
void RereadCurrent(Recordset& rs);

// `name` after the last name of the current record's group as stored (read again inside
// the command's transaction), unless the group lists it already or is full. Returns the
// group's names as stored afterwards.
QStringList AppendToGroup(Store s, RelationGroup group, const QString& name);

// Between AddNew or Edit and Update: `names` into the group from `firstSlot` (1-based)
// on, as many as the group holds.
void WriteGroupFrom(Recordset& rs, RelationGroup group, int firstSlot, const QStringList& names);

// Line i of a list the window showed, or empty text when it has no such line (an empty
// parent list reads as two empty lines).
QString LineOf(const QStringList& lines, int i);

// Text that is never Null when stored: an empty line is written as empty text.
QString AsStoredText(const QString& s);

} // namespace familyops
