// The name index's case-folding function as a loadable SQLite extension, so that the stock
// sqlite3 shell, DB Browser for SQLite and other SQLite tools can add and rename people in a
// family file and check it:
//     sqlite3 -cmd '.load /usr/lib/<multiarch>/lineary/linearyfold' family.mdb
// Without it they can read the file but not write a name, since the index is built on the
// function.
#include "db/Schema.h"
#include "db/sqlite/NameFold.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

namespace {

void fold(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray folded = FoldNameUtf8(QByteArrayView(p, sqlite3_value_bytes(argv[0])));
    sqlite3_result_text(ctx, folded.constData(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

} // namespace

// The entry point SQLite derives from the file name "linearyfold".
extern "C" __attribute__((visibility("default"))) int sqlite3_linearyfold_init(sqlite3* db, char**, const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    return sqlite3_create_function(db, schema::FoldFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, fold, nullptr, nullptr);
}
