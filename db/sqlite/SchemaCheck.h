#pragma once
// Whether a family file's schema is one the program can use without running anything the
// file brings along. A family file holds the ordinary table Individual with stored
// columns, its indexes (the program's own, or plain ones over columns), perhaps other
// tables, and nothing else: no triggers, no views, no virtual tables.
#include <QString>
#include <sqlite3.h>

namespace schemacheck {

// Empty when the schema is fit; otherwise why not, as the end of a sentence
// ("it holds the trigger wipe."). Reads only the schema and the pragmas that describe it,
// so it costs nothing that grows with the records. Throws DbError when SQLite cannot read
// the schema at all (no database, damaged).
QString problem(sqlite3* db);

} // namespace schemacheck
