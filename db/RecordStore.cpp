/*
 * Chooses the back end from the form of the location alone: a PostgreSQL URI leads to PgStore,
 * anything else is a file path for SqliteStore. Every choice asks isShared, so a location opens in
 * the back end that created it.
 */
#include "db/RecordStore.h"

#include "db/postgres/PgStore.h"
#include "db/postgres/PgUri.h"
#include "db/sqlite/SqliteStore.h"

namespace recordstore {

bool isShared(const QString& location) { return pguri::isUri(location); }

std::unique_ptr<RecordStore> open(const QString& location, Access access, const IndexProgress& progress)
{
    if (isShared(location))
        return PgStore::open(location, access, progress);
    return SqliteStore::open(location, access, progress);
}

std::unique_ptr<RecordStore> create(const QString& location, bool withIndexes)
{
    if (isShared(location))
        return PgStore::create(location, withIndexes);
    return SqliteStore::create(location, withIndexes);
}

QString shown(const QString& location) { return isShared(location) ? pguri::shown(location) : location; }

} // namespace recordstore
