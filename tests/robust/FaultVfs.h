#pragma once
// A SQLite file layer for tests that behaves like a disk filling up or a USB stick
// being pulled: it passes every call to the default unix layer and, when armed,
// fails the Nth write or sync from then on (once, or that one and every later one).
//
// It also counts committed transactions (a rollback journal being deleted), which the
// crash test uses to tell its parent how far a run got.
#include <QByteArray>
#include <QVariant>
#include <functional>
#include <sqlite3.h>

namespace faultvfs {

// The name to hand Database::setVfsName; registers the layer on first use.
QByteArray name();

enum class Op {
    Write,
    Sync
};

// Arms a failure: the nth call of `op` counted from now (1-based) fails with
// SQLITE_FULL (write) or SQLITE_IOERR_FSYNC (sync). Sticky: every later one fails too.
void failAt(Op op, int n, bool sticky = false);
// Disarms and sets every counter back to zero.
void reset();
// Calls of `op` since the last reset or failAt.
int count(Op op);
// Calls that were made to fail since the last reset or failAt.
int failed();

// Skips the real fsync (the data still reaches the page cache): for replays whose
// durability does not matter.
void setSyncsSkipped(bool skipped);

// Called before each write to a database file itself (not its journal); the argument
// tells whether the write makes the file longer.
void setOnDatabaseWrite(std::function<void(bool)> callback);

// Called after a rollback journal was deleted, that is after a transaction ended.
void setOnJournalDeleted(std::function<void()> callback);

// Makes the disk refuse one change of a record: when the connection `db` (opened through
// this layer) is about to insert, update or delete a record of Individual and `refuse`
// says yes, the next write fails once (SQLITE_FULL), so that change is not stored and
// whatever transaction holds it fails. `refuse` gets the operation (SQLITE_INSERT,
// SQLITE_UPDATE, SQLITE_DELETE) and a column's old and new values by position (null when
// there is none). A null `refuse` takes the hook away.
using ColumnValue = std::function<QVariant(int column)>;
void refuseChange(sqlite3* db, std::function<bool(int op, const ColumnValue& before, const ColumnValue& after)> refuse);

} // namespace faultvfs
