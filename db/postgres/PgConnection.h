#pragma once
// A thin RAII layer over one libpq connection. Every value goes to the server as a bound
// parameter in text form; SQL text is built only from our own names.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <libpq-fe.h>
#include <memory>
#include <optional>

class PgResult {
public:
    PgResult() = default;
    explicit PgResult(PGresult* r) : r_(r, &PQclear) {}
    PGresult* get() const { return r_.get(); }
    int rows() const { return r_ ? PQntuples(r_.get()) : 0; }
    bool isNull(int row, int col) const { return PQgetisnull(r_.get(), row, col) != 0; }
    const char* value(int row, int col) const { return PQgetvalue(r_.get(), row, col); }
    int length(int row, int col) const { return PQgetlength(r_.get(), row, col); }
    QString text(int row, int col) const;
    qint64 integer(int row, int col) const;

private:
    std::shared_ptr<PGresult> r_;
};

// One bound value: nullopt is SQL Null, any other (also empty) its UTF-8 text.
using PgParam = std::optional<QByteArray>;
using PgParams = QList<PgParam>;

class PgConnection {
public:
    // Connects with libpq's own conninfo or URI; `shown` names the server in messages.
    // Throws DbError (CannotOpen) with libpq's reason (it names the server, never the
    // password).
    PgConnection(const QString& conninfo, const QString& shown);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    PGconn* get() const { return conn_; }
    // Runs one statement; a failure throws DbError with the server's text, naming it.
    PgResult exec(const QString& sql, const PgParams& params = {});
    PgResult exec(const QByteArray& sql, const PgParams& params);
    // The same through a statement the server keeps for this connection, prepared on first
    // use: planning the name and reference lookups costs the server more than running them,
    // and a kept statement is planned once (after a few runs, with a plan for any value).
    PgResult execPrepared(const QByteArray& sql, const PgParams& params);
    // The SQLSTATE of the last failure ("40001" for a serialization failure), empty if none.
    const QByteArray& lastState() const { return lastState_; }
    // True while the connection to the server stands.
    bool alive() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }
    // Connects again after the server went away; false when it is still unreachable.
    bool reconnect();
    const QString& shown() const { return shown_; }
    // A message naming the server: "<text> (server: <shown>)".
    QString failure(const QString& text) const;
    // A setting the server reports at connection time (server_encoding, ...), without asking.
    QString serverSetting(const char* name) const { return QString::fromUtf8(PQparameterStatus(conn_, name)); }
    // The identifier quoted as SQL takes it (libpq's own quoting).
    QString quoteIdentifier(const QString& name) const;

    // COPY ... FROM STDIN in text form.
    void copyData(const QByteArray& chunk);
    void copyEnd();

private:
    [[noreturn]] void fail(PGresult* r);
    PgResult finish(PGresult* r);
    void setSession();
    PGconn* conn_ = nullptr;
    QHash<QByteArray, QByteArray> prepared_; // SQL text -> statement name (empty: used once), on this connection
    int statements_ = 0;
    QString shown_;
    QByteArray lastState_;
};

// A value in COPY's text form, appended to `out`: backslash, tab, newline and return escaped.
void appendCopyText(QByteArray& out, const char* bytes, qsizetype size);
