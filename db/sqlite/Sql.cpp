#include "db/sqlite/Sql.h"

#include "db/DbError.h"

#include <limits>

Statement::Statement(sqlite3* db, const QString& sql) : db_(db)
{
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &stmt_, nullptr) != SQLITE_OK) {
        const QString msg = sqliteErrorText(db);
        stmt_ = nullptr;
        throw DbError(DbError::CannotOpen, msg);
    }
}

Statement::~Statement()
{
    if (stmt_)
        sqlite3_finalize(stmt_);
}

Statement& Statement::operator=(Statement&& o) noexcept
{
    if (this != &o) {
        if (stmt_)
            sqlite3_finalize(stmt_);
        stmt_ = o.stmt_;
        db_ = o.db_;
        o.stmt_ = nullptr;
    }
    return *this;
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

// A value the engine did not take (longer than its limit, out of memory) would be written
// as Null with the statement's success: that must be a failure instead.
void Statement::check(int rc) const
{
    if (rc != SQLITE_OK)
        throw DbError(DbError::WriteFailed, sqliteErrorText(db_));
}

namespace {

int byteCount(qsizetype size)
{
    if (size > std::numeric_limits<int>::max())
        throw DbError(DbError::WriteFailed, QStringLiteral("String or blob too big."));
    return static_cast<int>(size);
}

} // namespace

void Statement::bindNull(int i) { check(sqlite3_bind_null(stmt_, i)); }

void Statement::bindText(int i, const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    // An empty QString must bind as empty text, never as NULL: the two differ in the file.
    check(sqlite3_bind_text(stmt_, i, utf8.isEmpty() ? "" : utf8.constData(), byteCount(utf8.size()), SQLITE_TRANSIENT));
}

void Statement::bindUtf8(int i, const char* bytes, qsizetype size)
{
    check(sqlite3_bind_text(stmt_, i, bytes, byteCount(size), SQLITE_STATIC));
}

void Statement::bindInt(int i, qint64 v) { check(sqlite3_bind_int64(stmt_, i, v)); }

void Statement::bindValue(int i, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        bindNull(i);
    else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        bindInt(i, v.toLongLong());
    else
        bindText(i, v.toString());
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const QString msg = sqliteErrorText(db_);
    sqlite3_reset(stmt_);
    throw DbError(DbError::WriteFailed, msg);
}

QString Statement::columnText(int i) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    const int n = sqlite3_column_bytes(stmt_, i);
    return p ? QString::fromUtf8(p, n) : QString();
}

namespace {

// SQLite's texts as a sentence: "database or disk is full" -> "Database or disk is full."
QString asSentence(const char* m)
{
    QString text = QString::fromUtf8(m);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

} // namespace

void execSql(sqlite3* db, const QString& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        // A COMMIT that meets a full disk says so in the same words as a failed statement.
        const QString msg = err ? asSentence(err) : sqliteErrorText(db);
        sqlite3_free(err);
        throw DbError(DbError::WriteFailed, msg);
    }
}

QString sqliteErrorText(sqlite3* db)
{
    return asSentence(db ? sqlite3_errmsg(db) : "out of memory");
}
