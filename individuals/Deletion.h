#pragma once
// Deleting an individual, and taking the deleted name out of every other record.
#include <QString>

class Recordset;
class frmMain;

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

// Asks, deletes the record named `name`, removes the references to it and redisplays the
// main window: the individual shown before when it still exists, else the record after the
// deleted one, else the first. The deletion and the removal are one transaction: when any
// write fails, nothing is deleted and the error leaves the function. An empty family is
// left with the view cleared and only "In&dividual" enabled.
void DeleteIndividual(frmMain& f, const QString& name);
