#include "db/sqlite/SchemaCheck.h"

#include "db/Schema.h"
#include "db/sqlite/Sql.h"

#include <QSet>
#include <QStringList>

namespace schemacheck {
namespace {

// The program's indexes as SQLite keeps their text (it drops "IF NOT EXISTS").
const QSet<QString>& ownIndexes()
{
    static const QSet<QString> own = [] {
        QSet<QString> s;
        // Taken by value, since replace() edits the string in place.
        for (QString sql : schema::createIndexSql())
            s.insert(sql.replace(QStringLiteral("IF NOT EXISTS "), QString()));
        return s;
    }();
    return own;
}

// An index that computes (an expression or a WHERE clause) runs that on every write;
// one of a file's own can make each record cost megabytes.
QString indexProblem(sqlite3* db, const QString& name, const QString& sql)
{
    // The whole text must match, not the name: an index of ours may compute, while one that
    // borrows its name with other SQL is judged like a stranger's.
    if (ownIndexes().contains(sql))
        return {};
    Statement list(db, QStringLiteral("SELECT partial FROM pragma_index_list('Individual') WHERE name = ?1"));
    list.bindText(1, name);
    const bool partial = list.step() && list.columnInt(0) != 0;
    bool computed = partial;
    if (!computed) {
        // SQLite reports cid -2 for an expression, -1 for the row id and 0 or more for a column;
        // key = 1 leaves out the row id it appends. An index on (a, lower(b)) counts 1 here.
        Statement keys(db, QStringLiteral("SELECT count(*) FROM pragma_index_xinfo(?1) WHERE key = 1 AND cid = -2"));
        keys.bindText(1, name);
        computed = keys.step() && keys.columnInt(0) > 0;
    }
    if (computed)
        return QStringLiteral("its index %1 computes values of its own.").arg(name);
    return {};
}

QString tableProblem(sqlite3* db)
{
    Statement kind(db, QStringLiteral("SELECT type, wr FROM pragma_table_list('Individual') WHERE schema = 'main'"));
    if (!kind.step())
        return QStringLiteral("it holds no table Individual.");
    if (kind.columnText(0) != QLatin1String("table"))
        return QStringLiteral("its Individual is no ordinary table.");
    // wr is 1 for a WITHOUT ROWID table, and the store addresses its records by rowid.
    if (kind.columnInt(1) != 0)
        return QStringLiteral("its table Individual has no row ids.");

    // table_xinfo also lists generated columns, which table_info leaves out. dflt_value is the
    // default's SQL text, so DEFAULT NULL arrives as the word NULL and passes.
    Statement cols(db, QStringLiteral("SELECT name, hidden, dflt_value FROM pragma_table_xinfo('Individual')"));
    while (cols.step()) {
        const QString name = cols.columnText(0);
        // Such a column would stand in for the row id the store finds records by.
        for (const char* id : {"rowid", "oid", "_rowid_"})
            if (name.compare(QLatin1String(id), Qt::CaseInsensitive) == 0)
                return QStringLiteral("its table Individual has a column named %1.").arg(name);
        if (cols.columnInt(1) != 0)
            return QStringLiteral("the column %1 of its table Individual is computed.").arg(name);
        // A default would be written unseen into every new record.
        if (!cols.columnIsNull(2) && cols.columnText(2).compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0)
            return QStringLiteral("the column %1 of its table Individual has a default value.").arg(name);
    }
    return {};
}

QString check(sqlite3* db)
{
    bool haveTable = false;
    QStringList indexes, indexSql;
    {
        Statement all(db, QStringLiteral("SELECT type, name, tbl_name = 'Individual' COLLATE NOCASE, sql FROM sqlite_schema"));
        while (all.step()) {
            const QString type = all.columnText(0), name = all.columnText(1), sql = all.columnText(3);
            const bool onIndividual = all.columnInt(2) != 0;
            if (type == QLatin1String("trigger"))
                return QStringLiteral("it holds the trigger %1.").arg(name);
            if (type == QLatin1String("view"))
                return QStringLiteral("it holds the view %1.").arg(name);
            // SQLite lists a virtual table with type "table" too; only its SQL tells it apart.
            if (type == QLatin1String("table") && sql.trimmed().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
                return QStringLiteral("it holds the virtual table %1.").arg(name);
            if (type == QLatin1String("table") && onIndividual)
                haveTable = true;
            // Indexes SQLite makes itself for UNIQUE or PRIMARY KEY have no SQL; they hold plain
            // columns only, so they need no check.
            if (type == QLatin1String("index") && onIndividual && !all.columnIsNull(3)) {
                indexes << name;
                indexSql << sql;
            }
        }
    }
    if (!haveTable)
        return QStringLiteral("it holds no table Individual.");
    if (QString p = tableProblem(db); !p.isEmpty())
        return p;
    for (qsizetype i = 0; i < indexes.size(); ++i)
        if (QString p = indexProblem(db, indexes[i], indexSql[i]); !p.isEmpty())
            return p;
    return {};
}

} // namespace

QString problem(sqlite3* db) { return check(db); }

} // namespace schemacheck
