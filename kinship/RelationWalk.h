#pragma once
// Relation groups of a record and the walk that adds a name to one of them. A group is
// filled from its first slot without gaps, so a name always goes into the first Null slot
// and a full group is passed over silently.
#include "db/Schema.h"

#include <QString>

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
enum class WhenListed { EndsWalk, NotLooked };

// Writes `name` into the first Null slot of the group of the current record (Edit, write,
// Update). Returns true when a slot was written.
bool AddToGroup(Recordset& rs, RelationGroup group, const QString& name, WhenListed listed);
