/*
 * Opens a family on a connection of its own and places its recordset on one person, and asks the
 * server's activity view whether a session waits on a lock.
 */
#include "tests/support/HeadlessProgram.h"

#include "db/NameLookups.h"
#include "db/postgres/PgConnection.h"

HeadlessProgram::HeadlessProgram(const QString& uri, const QString& person) : db(Database::OpenDatabase(uri)),
                                                                              rs(db->OpenRecordset(QStringLiteral("Individual")))
{
    FindIndividual(*rs, person);
}

bool SomeoneWaitsForALock(PgConnection& watch)
{
    return watch.exec(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_stat_activity WHERE wait_event_type = 'Lock'")).integer(0, 0) > 0;
}
