#pragma once
// A PostgreSQL server of the test's own: a fresh cluster in a temporary folder, reachable
// only through a socket in that folder, run as an unprivileged user when the test runs as
// root, and gone when the test ends (also when it is killed: the server follows its parent).
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class QProcess;

class PgTestServer {
public:
    // A role of the test server that must give its password (every other is trusted).
    static constexpr const char* kPasswordRole = "guarded";
    static constexpr const char* kPassword = "right-secret";

    // The test process's server, started on first use; null when PostgreSQL is not
    // installed or would not start, with the reason in unavailableReason().
    static PgTestServer* instance();
    static QString unavailableReason();
    // Before the first instance(): the server also listens on `port` of 127.0.0.1 (the
    // benchmarks measure over the network) and takes `settings` ("name=value") after the
    // rig's own, so that they win.
    static void configure(quint16 port, const QStringList& settings);

    ~PgTestServer();
    // The address of the family `family` on this server, as the program takes it.
    QString uri(const QString& family) const;
    // The same through the TCP port of configure(); empty without one.
    QString tcpUri(const QString& family) const;
    // The same server as libpq's keywords (for psql and other tools).
    QString conninfo() const;
    const QString& binDir() const { return bin_; }
    const QString& socketDir() const { return socket_; }
    // The server's process, for tests that stop or kill it.
    qint64 serverPid() const;
    // Stops the server at once (as a crash would) and starts it again on the same data.
    void kill();
    bool start();

private:
    PgTestServer() = default;
    bool setUp(QString& why);
    QStringList asServerUser(const QString& program, const QStringList& args) const;

    QTemporaryDir dir_{QStringLiteral("/tmp/lineary-pg-XXXXXX")};
    QString bin_, socket_, data_;
    std::unique_ptr<QProcess> server_;
};

// The store the test should run against, from the environment: LINEARY_TEST_STORE=postgresql
// runs the suite's family locations on the test server.
bool TestsOnPostgres();
// Makes the server refuse, once, a new record named `name` in the family at `uri`: the
// insert fails as a full disk would fail it in a family file.
void RefuseNewRecordOnce(const QString& uri, const QString& name);
// Makes the server refuse every change of a stored record for which the SQL condition
// `when` over OLD and NEW holds (for as long as the family lives), with the text a full disk
// gives in a family file.
void RefuseChanges(const QString& uri, const QString& when);
// The exit code of a test run on PostgreSQL that found no server to run on.
inline constexpr int kSkipExitCode = 77;
// The test server; without one the test ends at once as skipped (kSkipExitCode), with the
// reason, for tests that need a server whatever store the suite runs on.
PgTestServer& TestServerOrSkip();
// Where a test keeps the family named `name`: a file in `dir`, or the family of that name
// on the test server (WriteFamilyFile makes it afresh).
QString TestFamilyLocation(const QString& folder, const QString& name);
inline QString TestFamilyLocation(const QTemporaryDir& dir, const QString& name) { return TestFamilyLocation(dir.path(), name); }
