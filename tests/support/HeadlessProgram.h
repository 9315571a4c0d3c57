#pragma once
// A second program on a shared family, without a window: what tests of two programs that
// meet on one person on the server drive beside the window or beside each other.
#include "db/Database.h"
#include "db/Recordset.h"
#include "family/Store.h"

#include <QString>
#include <memory>

class PgConnection;

struct HeadlessProgram {
    std::unique_ptr<Database> db;
    std::unique_ptr<Recordset> rs;
    // Its own connection and recordset, at `person`.
    HeadlessProgram(const QString& uri, const QString& person);
    familyops::Store store() { return {*db, *rs}; }
};

// Whether some session's statement waits for a lock on the server, seen through `watch`:
// another program's command has reached the record a held command wrote.
bool SomeoneWaitsForALock(PgConnection& watch);
