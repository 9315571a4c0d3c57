#pragma once
// Steps the commands that open, replace or leave a family share (Open, New, Save as,
// Exit, Import GEDCOM).
#include <QString>
#include <memory>

class Database;
class Recordset;
class frmMain;

// The unsaved new family is the family New made, still in the work file.

// The open family lives in a file named "Untitled.mdb": the work file, or a file of that
// name opened from elsewhere, which the file commands treat alike.
bool unsavedNewFamilyOpen(const frmMain& f);

// Before a command leaves the unsaved new family that holds individuals, the user gives
// it a file name. True when the command must stop because the user did not.
bool keepUnsavedNewFamily(frmMain& f);

// Opens `path` as a family into `db` and `rs`, or tells the user why not ("Can't open
// database.") and leaves both as they were, so that a family already open can stay open.
bool openFamily(frmMain& f, const QString& path, std::unique_ptr<Database>& db, std::unique_ptr<Recordset>& rs);

// With no usable family open the window must not go on showing one: the caption names no
// file and the record controls are off, so no record command can reach a closed recordset.
void showNoFamily(frmMain& f);

// The window after `path` has been opened: its caption, and its first record or, for an
// empty family, the information message with only "In&dividual" left on.
void showOpenedFamily(frmMain& f, const QString& path);
