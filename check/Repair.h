#pragma once
// Mending what the check found, where there is one right answer, through the family
// layer and as one transaction: a case or blank variant becomes the record's own name,
// gaps close (marriage dates travel with their spouse), the missing side of a one-sided
// link is filled in the first free slot, and a marriage date is copied to the side that
// has none. Nothing else is written: no name is deleted and no date edited.
#include "check/Finding.h"

#include <QString>

class Database;
class Recordset;

namespace familycheck {

// Copies the family file beside itself as NAME.before-repair-N.mdb, the first N whose file
// does not exist (never written over), synced to disk. Returns its path; throws DbError
// with the reason when the copy cannot be made, leaving no part of a copy behind.
QString MakeBeforeRepairCopy(const QString& familyPath);

// Writes every mend of `findings` still Found and sets each finding's state and `done`.
// One transaction: on an error nothing is written, the states are as before, and the
// error is thrown. The record current before is current afterwards.
void Repair(Database& db, Recordset& rs, std::vector<Finding>& findings);

struct RepairResult {
    QString copy; // the before-repair copy; empty when there was nothing to mend
};

// The copy, then the repair; nothing is copied when nothing can be mended.
RepairResult RepairFamily(Database& db, Recordset& rs, std::vector<Finding>& findings);

} // namespace familycheck
