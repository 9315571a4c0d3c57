#pragma once
// Family files a stranger might send: a good family of three, then one schema object
// added that would run inside the program (or change what it reads), written with a
// plain SQLite connection as any tool could. Each comes with the reason the store gives.
#include "db/Schema.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QStringList>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace hostile {

struct Kind {
    const char* name;
    const char* sql;    // run on the good family
    const char* reason; // the end of the store's refusal
};

// Every column of the family file, for a stand-in Individual that has them all.
inline QString columnList()
{
    QStringList cols;
    for (int i = 0; i < schema::ColumnCount; ++i)
        cols << schema::columnName(i);
    return cols.join(QLatin1Char(','));
}

inline const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> all{
        {"trigger that deletes", "CREATE TRIGGER wipe AFTER UPDATE ON Individual BEGIN DELETE FROM Individual; END;",
         "it holds the trigger wipe."},
        {"trigger that rewrites a column", "CREATE TRIGGER retitle AFTER INSERT ON Individual BEGIN "
                                           "UPDATE Individual SET Father = 'Nobody' WHERE rowid = NEW.rowid; END;",
         "it holds the trigger retitle."},
        {"view named Individual", "ALTER TABLE Individual RENAME TO People; CREATE VIEW Individual AS SELECT * FROM People;",
         "it holds the view Individual."},
        {"endless recursive view", "ALTER TABLE Individual RENAME TO People; CREATE VIEW Individual AS "
                                   "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT People.* FROM r, People;",
         "it holds the view Individual."},
        {"INSTEAD OF trigger", "ALTER TABLE Individual RENAME TO People; CREATE VIEW Individual AS SELECT * FROM People; "
                               "CREATE TRIGGER swallow INSTEAD OF UPDATE ON Individual BEGIN SELECT 1; END;",
         "it holds the view Individual."},
        {"virtual table", "ALTER TABLE Individual RENAME TO People; CREATE VIRTUAL TABLE Individual USING fts5(%COLUMNS%);",
         "it holds the virtual table Individual."},
        {"index that grows every record", "CREATE INDEX bloat ON Individual(zeroblob(10000000));",
         "its index bloat computes values of its own."},
        {"column with a default", "ALTER TABLE Individual ADD COLUMN Note TEXT DEFAULT 'unseen';",
         "the column Note of its table Individual has a default value."},
        {"computed column", "ALTER TABLE Individual ADD COLUMN Big TEXT GENERATED ALWAYS AS (zeroblob(10000000)) VIRTUAL;",
         "the column Big of its table Individual is computed."},
        {"column named rowid", "ALTER TABLE Individual ADD COLUMN rowid INTEGER;",
         "its table Individual has a column named rowid."},
    };
    return all;
}

inline const Kind& kind(const QString& name)
{
    for (const Kind& k : kinds())
        if (name == QLatin1String(k.name))
            return k;
    qFatal("no hostile family '%s'", qPrintable(name));
}

// The good family: three people, written by the store as the program writes them.
inline void writeGoodFamily(const QString& path)
{
    WriteFamilyFile(path, {FixtureRecord{{QStringLiteral("Name"), QStringLiteral("Ann Lee")}, {QStringLiteral("Sex"), QStringLiteral("Female")}},
                           FixtureRecord{{QStringLiteral("Name"), QStringLiteral("Bob Lee")}, {QStringLiteral("Father"), QStringLiteral("Cy Lee")}},
                           FixtureRecord{{QStringLiteral("Name"), QStringLiteral("Cy Lee")}, {QStringLiteral("Child1"), QStringLiteral("Bob Lee")}}});
}

// Runs SQL on a file as another tool would; false when SQLite refused it.
inline bool runSql(const QString& path, const QString& sql)
{
    sqlite3* h = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &h) == SQLITE_OK
              && sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(h);
    return ok;
}

// SQL that drops the program's own indexes, to make a file as an older version left it.
inline QString dropOwnIndexesSql()
{
    QString drops;
    for (const QString& sql : schema::createIndexSql())
        drops += QStringLiteral("DROP INDEX %1;").arg(sql.section(QLatin1Char(' '), 5, 5));
    return drops;
}

// The good family with `k` added; false when the fixture could not be made.
inline bool write(const QString& path, const Kind& k)
{
    writeGoodFamily(path);
    return runSql(path, QString::fromLatin1(k.sql).replace(QStringLiteral("%COLUMNS%"), columnList()));
}

} // namespace hostile
