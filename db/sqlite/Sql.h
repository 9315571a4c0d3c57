#pragma once
// A thin RAII layer over prepared SQLite statements. Values are always bound, never spliced.
#include <QString>
#include <QVariant>
#include <sqlite3.h>

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& o) noexcept : stmt_(o.stmt_),
                                        db_(o.db_) { o.stmt_ = nullptr; }
    Statement& operator=(Statement&& o) noexcept;

    bool valid() const { return stmt_ != nullptr; }
    void reset();
    void bindNull(int i);
    void bindText(int i, const QString& s);
    void bindInt(int i, qint64 v);
    // Text that stays where it is until the statement has run (no copy).
    void bindUtf8(int i, const char* bytes, qsizetype size);
    void bindValue(int i, const QVariant& v); // null QVariant binds NULL; otherwise text or integer
    // SQLITE_ROW -> true, SQLITE_DONE -> false; any other result throws DbError.
    bool step();
    void exec()
    {
        step();
        reset();
    }

    qint64 columnInt(int i) const { return sqlite3_column_int64(stmt_, i); }
    bool columnIsNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }
    QString columnText(int i) const;
    sqlite3_stmt* get() const { return stmt_; }

private:
    void check(int rc) const;
    sqlite3_stmt* stmt_ = nullptr;
    sqlite3* db_ = nullptr;
};

// Runs SQL without results; throws DbError on failure.
void execSql(sqlite3* db, const QString& sql);
// The error text of a failed SQLite call, for a DbError.
QString sqliteErrorText(sqlite3* db);
