#pragma once
// Taking a deleted person's name out of every record that still names it.
#include <QString>

class Recordset;

// Removes `name` from the reference columns of every record that holds it, matching
// exactly (letter case counts). In each such record only the first reference column
// naming it, in position order, changes: Father or Mother becomes Null; a spouse, child or
// brother/sister slot closes up, the later names moving one slot forward, marriage
// dates travelling with their spouse, and the freed last slot becoming Null. Records that
// do not name the person are not visited. The record current before is current again
// when it still exists.
void RemoveNameReferences(Recordset& rs, const QString& name);

// Takes `name` out of the current record as above (Edit and Update); false when none of
// its reference columns holds it, in which case the record is not written.
bool RemoveNameFromCurrent(Recordset& rs, const QString& name);
