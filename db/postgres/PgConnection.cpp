#include "db/postgres/PgConnection.h"

#include "db/DbError.h"
#include "db/postgres/PgConnectFailure.h"

#include <vector>

QString PgResult::text(int row, int col) const
{
    if (isNull(row, col))
        return {};
    return QString::fromUtf8(value(row, col), length(row, col));
}

qint64 PgResult::integer(int row, int col) const { return QByteArray(value(row, col), length(row, col)).toLongLong(); }

namespace {

// Seconds a connection may take to be made, when neither the address nor the environment says.
const char* const kConnectTimeoutSeconds = "10";

// What the server says when a statement gave up waiting for a lock (lock_timeout).
const QByteArray kLockNotAvailable = QByteArrayLiteral("55P03");

QString libpqText(PGconn* c)
{
    return QString::fromUtf8(PQerrorMessage(c)).trimmed();
}

} // namespace

PgConnection::PgConnection(const QString& conninfo, const QString& shown) : shown_(shown)
{
    const QByteArray info = conninfo.toUtf8();
    // client_encoding goes with the connection itself, so no text is ever read in another.
    // Something at the address that takes the connection and never answers would hold the
    // program for good, as libpq waits without end unless given a timeout: ours comes before
    // the address, so that one written there wins, and is left out when PGCONNECT_TIMEOUT
    // gives one (libpq reads that only for what the parameters leave unsaid).
    const bool ownTimeout = !qEnvironmentVariableIsSet("PGCONNECT_TIMEOUT");
    const char* keys[] = {"connect_timeout", "dbname", "client_encoding", "application_name", nullptr};
    const char* values[] = {kConnectTimeoutSeconds, info.constData(), "UTF8", "lineary", nullptr};
    conn_ = PQconnectdbParams(ownTimeout ? keys : keys + 1, ownTimeout ? values : values + 1, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const QString why = conn_ ? pgconnect::told(libpqText(conn_)) : QStringLiteral("out of memory");
        PQfinish(conn_);
        conn_ = nullptr;
        throw DbError(DbError::CannotOpen, why);
    }
    // The server's notices ("schema ... does not exist, skipping") are no news for a user.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    setSession();
}

// Dates read back as yyyy-mm-dd, and no name of another schema ever stands in for ours.
// A command of another program holds the records it wrote until it commits, and its user
// may sit at one of its dialogs for minutes: a statement that needs one of those records
// gives up after a few seconds instead of freezing this program's window until then.
// All in one round trip: an open waits for each.
void PgConnection::setSession()
{
    PGresult* r = PQexec(conn_, "SET DateStyle = ISO; SET search_path = pg_catalog; SET lock_timeout = '3s'");
    finish(r);
}

PgConnection::~PgConnection() { PQfinish(conn_); }

QString PgConnection::failure(const QString& text) const
{
    return QStringLiteral("%1 (server: %2)").arg(text, shown_);
}

bool PgConnection::reconnect()
{
    if (!conn_)
        return false;
    PQreset(conn_);
    prepared_.clear(); // they went with the old session
    if (PQstatus(conn_) != CONNECTION_OK)
        return false;
    try {
        setSession();
    } catch (const DbError&) {
        return false;
    }
    return true;
}

void PgConnection::fail(PGresult* r)
{
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    lastState_ = state ? QByteArray(state) : QByteArray();
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    QString why = primary ? QString::fromUtf8(primary) : libpqText(conn_);
    if (why.isEmpty())
        why = QStringLiteral("the server did not answer");
    if (!alive()) {
        // libpq tells a dropped connection in several lines (the server's FATAL, its context,
        // a guess that the server crashed); the first says why, and is what the user reads.
        const QString first = pgconnect::withoutLevel(why.section(QLatin1Char('\n'), 0, 0).trimmed());
        why = QStringLiteral("The connection to the server was lost: %1").arg(first);
    }
    PQclear(r);
    if (lastState_ == kLockNotAvailable)
        throw DbError(DbError::Locked, failure(QStringLiteral("Another program is changing the same person; nothing of the command was stored. "
                                                              "Try again once the other program has finished.")));
    // A command rerun after a conflict never shows this; one inside a transaction held
    // around its dialogs (a rerun would ask its user again) does, and the server's words
    // tell a user nothing of what to do.
    if (lastState_ == "40001" || lastState_ == "40P01")
        throw DbError(DbError::Conflict, failure(QStringLiteral("Another program changed the same person at the same time; nothing of the command was stored. "
                                                                "Give the command again.")));
    throw DbError(DbError::WriteFailed, failure(why));
}

PgResult PgConnection::exec(const QString& sql, const PgParams& params) { return exec(sql.toUtf8(), params); }

namespace {

// The parameters as libpq takes them: text values, with their lengths.
struct BoundParams {
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    explicit BoundParams(const PgParams& params)
    {
        values.reserve(static_cast<size_t>(params.size()));
        for (const PgParam& p : params) {
            values.push_back(p ? (p->isEmpty() ? "" : p->constData()) : nullptr);
            lengths.push_back(p ? static_cast<int>(p->size()) : 0);
            formats.push_back(0);
        }
    }
    int count() const { return static_cast<int>(values.size()); }
};

} // namespace

PgResult PgConnection::finish(PGresult* r)
{
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_COPY_IN)
        fail(r);
    lastState_.clear();
    return PgResult(r);
}

PgResult PgConnection::exec(const QByteArray& sql, const PgParams& params)
{
    if (!conn_)
        throw DbError(DbError::Closed, QStringLiteral("The family database is closed."));
    const BoundParams b(params);
    return finish(PQexecParams(conn_, sql.constData(), b.count(), nullptr, b.values.data(), b.lengths.data(), b.formats.data(), 0));
}

PgResult PgConnection::execPrepared(const QByteArray& sql, const PgParams& params)
{
    if (!conn_)
        throw DbError(DbError::Closed, QStringLiteral("The family database is closed."));
    // Kept from its second use on: preparing is a round trip of its own, which a statement
    // sent once (most of an open's) would pay for nothing.
    auto it = prepared_.find(sql);
    if (it == prepared_.end()) {
        prepared_.insert(sql, QByteArray());
        return exec(sql, params);
    }
    if (it->isEmpty()) {
        const QByteArray name = "lineary_" + QByteArray::number(++statements_);
        finish(PQprepare(conn_, name.constData(), sql.constData(), static_cast<int>(params.size()), nullptr));
        *it = name;
    }
    const BoundParams b(params);
    return finish(PQexecPrepared(conn_, it->constData(), b.count(), b.values.data(), b.lengths.data(), b.formats.data(), 0));
}

QString PgConnection::quoteIdentifier(const QString& name) const
{
    const QByteArray utf8 = name.toUtf8();
    char* q = PQescapeIdentifier(conn_, utf8.constData(), static_cast<size_t>(utf8.size()));
    if (!q)
        throw DbError(DbError::CannotOpen, failure(libpqText(conn_)));
    const QString out = QString::fromUtf8(q);
    PQfreemem(q);
    return out;
}

void PgConnection::copyData(const QByteArray& chunk)
{
    if (PQputCopyData(conn_, chunk.constData(), static_cast<int>(chunk.size())) != 1)
        throw DbError(DbError::WriteFailed, failure(libpqText(conn_)));
}

void PgConnection::copyEnd()
{
    if (PQputCopyEnd(conn_, nullptr) != 1)
        throw DbError(DbError::WriteFailed, failure(libpqText(conn_)));
    PGresult* r = PQgetResult(conn_);
    const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) {
        // Drain whatever else the server sends, then report the first failure.
        while (PGresult* more = PQgetResult(conn_))
            PQclear(more);
        fail(r);
    }
    PQclear(r);
    while (PGresult* more = PQgetResult(conn_))
        PQclear(more);
}

void appendCopyText(QByteArray& out, const char* bytes, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}
