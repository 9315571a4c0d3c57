/*
 * Runs one throwaway PostgreSQL cluster per test process and lets tests address it, crash it and
 * make it refuse writes. The first instance() call finds the binaries, runs initdb, adds a
 * password rule, starts the server and creates the password role; later calls return the same
 * outcome, success or failure. The port and extra settings are file-level state, read at each
 * start, and the port goes into the addresses too, so configure() has to come first.
 */
#include "tests/support/PgTestServer.h"

#include "db/postgres/PgStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <libpq-fe.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Kept outside the class because a failed setUp() writes it and instance() then throws the object
// away.
QString g_reason;
quint16 g_port = 0;
QStringList g_settings;

// The server refuses to run as root; a test run as root hands the cluster to nobody.
constexpr uid_t kServerUid = 65534;

// pg_config may be installed without the server, so its folder counts only if initdb is there;
// otherwise the versioned folders are searched. An empty result means no server was found.
QString findBinDir()
{
    QProcess cfg;
    cfg.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
    if (cfg.waitForFinished(10000) && cfg.exitCode() == 0) {
        const QString dir = QString::fromLocal8Bit(cfg.readAllStandardOutput()).trimmed();
        if (QFile::exists(dir + QStringLiteral("/initdb")))
            return dir;
    }
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    // Descending text order: with 15 and 16 installed, 16 is tried first, and a version without
    // initdb is passed over.
    const QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString& v : found)
        if (QFile::exists(versions.filePath(v + QStringLiteral("/bin/initdb"))))
            return versions.filePath(v + QStringLiteral("/bin"));
    return {};
}

// `command` must hold at least the program's name. Failing to start, running past 60 seconds,
// crashing and a non-zero exit all count as failure; `why` then carries what the tool printed on
// either channel, and is left alone on success.
bool run(const QStringList& command, QString& why)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command.first(), command.mid(1));
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        why = QStringLiteral("%1 failed: %2").arg(command.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll()).trimmed());
        return false;
    }
    return true;
}

} // namespace

PgTestServer* PgTestServer::instance()
{
    // The static's initialiser runs once, so a failed set-up stays null and is not tried again in
    // this process.
    static std::unique_ptr<PgTestServer> server = [] {
        std::unique_ptr<PgTestServer> s(new PgTestServer);
        if (!s->setUp(g_reason))
            s.reset();
        return s;
    }();
    return server.get();
}

QString PgTestServer::unavailableReason() { return g_reason; }

void PgTestServer::configure(quint16 port, const QStringList& settings)
{
    g_port = port;
    g_settings = settings;
}

QStringList PgTestServer::asServerUser(const QString& program, const QStringList& args) const
{
    // setpriv execs the program itself, so the parent-death signal lands on the server:
    // a test killed by its timeout leaves no server behind.
    QStringList cmd{QStringLiteral("setpriv"), QStringLiteral("--pdeathsig"), QStringLiteral("KILL")};
    // Only root can switch to another user; otherwise the server runs as the test's own user.
    // Root's supplementary groups are dropped as well.
    if (::geteuid() == 0)
        cmd << QStringLiteral("--reuid=%1").arg(kServerUid) << QStringLiteral("--regid=%1").arg(kServerUid)
            << QStringLiteral("--clear-groups");
    // The "--" ends setpriv's own options, so that those of the program, such as -D, reach it
    // untouched.
    return cmd << QStringLiteral("--") << bin_ + QLatin1Char('/') + program << args;
}

// The order matters: the server's user must own the folder before initdb writes there, the access
// rules must be in place before the server reads them at start, and the role needs a running
// server.
bool PgTestServer::setUp(QString& why)
{
    bin_ = findBinDir();
    if (bin_.isEmpty()) {
        why = QStringLiteral("PostgreSQL is not installed (no initdb found); make setup installs it");
        return false;
    }
    if (!dir_.isValid()) {
        why = QStringLiteral("no temporary folder for the server");
        return false;
    }
    socket_ = dir_.path();
    data_ = dir_.filePath(QStringLiteral("data"));
    // QTemporaryDir gives access to its owner alone, so without this the server's user could
    // create neither the data folder nor the socket inside it.
    if (::geteuid() == 0 && ::chown(QFile::encodeName(socket_).constData(), kServerUid, kServerUid) != 0) {
        why = QStringLiteral("cannot hand %1 to the server's user").arg(socket_);
        return false;
    }
    // The -U role becomes the cluster's superuser, and it is the one conninfo(), uri() and
    // tcpUri() log in as.
    if (!run(asServerUser(QStringLiteral("initdb"), {QStringLiteral("-D"), data_, QStringLiteral("-U"), QStringLiteral("lineary"),
                                                     QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
                                                     QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync"),
                                                     QStringLiteral("--no-instructions")}),
             why))
        return false;
    // One role must give a password, so that a wrong one can be tested; every other
    // connection on the private socket is trusted.
    {
        QFile hba(data_ + QStringLiteral("/pg_hba.conf"));
        if (!hba.open(QIODevice::ReadOnly)) {
            why = QStringLiteral("cannot read %1").arg(hba.fileName());
            return false;
        }
        const QByteArray rest = hba.readAll();
        hba.close();
        // The first matching line of pg_hba.conf decides, so the password rule goes above initdb's
        // trust lines; below them it would not be reached. Truncating the file in place keeps its
        // owner, so the server can still read it.
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || hba.write("local all " + QByteArray(kPasswordRole) + " scram-sha-256\n" + rest) < 0) {
            why = QStringLiteral("cannot write %1").arg(hba.fileName());
            return false;
        }
    }
    if (!start()) {
        why = QStringLiteral("the test server did not start; its log: %1").arg(dir_.filePath(QStringLiteral("server.log")));
        return false;
    }
    // A failed connection needs no check of its own: PQexec then returns null, which
    // PQresultStatus reports as a fatal error and PQclear accepts.
    PGconn* c = PQconnectdb(conninfo().toUtf8().constData());
    const QByteArray role = QByteArray("CREATE ROLE ") + kPasswordRole + " LOGIN SUPERUSER PASSWORD '" + kPassword + "'";
    PGresult* r = PQexec(c, role.constData());
    const bool made = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    PQfinish(c);
    if (!made) {
        why = QStringLiteral("the test server refused to make its roles");
        return false;
    }
    return true;
}

bool PgTestServer::start()
{
    // Only the private socket, no TCP port (unless configure() asks for one), so parallel
    // tests never meet.
    QStringList args{QStringLiteral("-D"), data_, QStringLiteral("-k"), socket_, QStringLiteral("-c"),
                     QStringLiteral("listen_addresses="), QStringLiteral("-c"), QStringLiteral("fsync=off"),
                     QStringLiteral("-c"), QStringLiteral("max_connections=40")};
    // When a -c setting is repeated the last value counts, so this listen_addresses replaces the
    // empty one above.
    if (g_port)
        args << QStringLiteral("-c") << QStringLiteral("listen_addresses=127.0.0.1") << QStringLiteral("-c")
             << QStringLiteral("port=%1").arg(g_port);
    for (const QString& setting : g_settings)
        args << QStringLiteral("-c") << setting;
    const QStringList cmd = asServerUser(QStringLiteral("postgres"), args);
    server_ = std::make_unique<QProcess>();
    server_->setStandardOutputFile(dir_.filePath(QStringLiteral("server.log")), QIODevice::Append);
    server_->setStandardErrorFile(dir_.filePath(QStringLiteral("server.log")), QIODevice::Append);
    server_->start(cmd.first(), cmd.mid(1));
    if (!server_->waitForStarted(10000))
        return false;
    const QByteArray info = conninfo().toUtf8();
    // A started process may not take connections yet, for instance while it recovers after kill().
    // 300 tries 50 ms apart allow about 15 seconds, plus the time of the pings.
    for (int i = 0; i < 300; ++i) {
        if (PQping(info.constData()) == PQPING_OK)
            return true;
        if (server_->state() == QProcess::NotRunning)
            return false;
        QThread::msleep(50);
    }
    return false;
}

void PgTestServer::kill()
{
    if (!server_)
        return;
    // SIGKILL leaves no time for a shutdown checkpoint, so the next start() has to recover from
    // the write-ahead log.
    server_->kill();
    server_->waitForFinished(10000);
    server_.reset();
    // The server's children notice their parent is gone and leave; the socket then frees.
    for (int i = 0; i < 200 && QFile::exists(data_ + QStringLiteral("/postmaster.pid")); ++i) {
        const QByteArray info = conninfo().toUtf8();
        // A killed server leaves its postmaster.pid behind, so it is the unanswered ping that ends
        // the wait, or the limit of 200 tries.
        if (PQping(info.constData()) == PQPING_NO_RESPONSE)
            break;
        QThread::msleep(50);
    }
}

// setpriv turns into the server without forking, so this is the server's own process id; it is 0
// before start() and after kill().
qint64 PgTestServer::serverPid() const { return server_ ? server_->processId() : 0; }

PgTestServer::~PgTestServer()
{
    // Members are destroyed after this body, so the server is brought down before dir_ removes its
    // data and socket.
    if (server_) {
        server_->terminate(); // a smart shutdown: the server waits for its clients
        if (!server_->waitForFinished(10000))
            server_->kill();
        server_->waitForFinished(5000);
    }
}

// The socket's name carries the port, so a server on a port of its own has it in every address.
QString PgTestServer::conninfo() const
{
    return QStringLiteral("host=%1 dbname=postgres user=lineary").arg(socket_)
           + (g_port ? QStringLiteral(" port=%1").arg(g_port) : QString());
}

QString PgTestServer::uri(const QString& family) const
{
    // Both values must go in through one arg() call: the encoded path starts with %2Ftmp, and a
    // second, chained arg() would take that %2 for its placeholder. The port is appended
    // afterwards for the same reason.
    return QStringLiteral("postgresql:///postgres?host=%1&user=lineary&family=%2")
               .arg(QString::fromUtf8(QUrl::toPercentEncoding(socket_)), QString::fromUtf8(QUrl::toPercentEncoding(family)))
           + (g_port ? QStringLiteral("&port=%1").arg(g_port) : QString());
}

QString PgTestServer::tcpUri(const QString& family) const
{
    if (!g_port)
        return {};
    // The family goes in last, because an escape in it such as %20 would look like a placeholder
    // to a later arg().
    return QStringLiteral("postgresql://127.0.0.1:%1/postgres?user=lineary&family=%2")
        .arg(g_port)
        .arg(QString::fromUtf8(QUrl::toPercentEncoding(family)));
}

bool TestsOnPostgres() { return qEnvironmentVariable("LINEARY_TEST_STORE") == QLatin1String("postgresql"); }

PgTestServer& TestServerOrSkip()
{
    PgTestServer* server = PgTestServer::instance();
    if (!server) {
        // CTest counts this exit as a skip (SKIP_RETURN_CODE), and shows the reason.
        fprintf(stderr, "SKIP: no PostgreSQL test server: %s\n", qPrintable(PgTestServer::unavailableReason()));
        // _Exit runs no destructors or exit handlers; the message still appears because stderr is
        // unbuffered.
        std::_Exit(kSkipExitCode);
    }
    return *server;
}

QString TestFamilyLocation(const QString& folder, const QString& name)
{
    if (!TestsOnPostgres())
        return QDir(folder).filePath(name);
    PgTestServer& server = TestServerOrSkip();
    // Schema names are identifiers: the file name's stem is a fine one.
    QString family = name.section(QLatin1Char('.'), 0, 0).toLower();
    family.replace(QLatin1Char('-'), QLatin1Char('_'));
    return server.uri(family);
}

// The first matching insert draws 1 from the sequence and is refused; its retry draws 2 and
// passes. A later call for the same family adds a name but shares that sequence, so once it is
// used up nothing more is refused.
void RefuseNewRecordOnce(const QString& uri, const QString& name)
{
    auto store = PgStore::open(uri, recordstore::Access::ReadWrite);
    PgConnection& c = store->connection();
    const QString s = store->schemaName();
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.refused (name text)").arg(s));
    c.exec(QStringLiteral("CREATE SEQUENCE IF NOT EXISTS %1.refusals").arg(s));
    // The name travels as a parameter, so quotes in it need no escaping; the schema is an
    // identifier and has to be part of the text.
    c.exec(QStringLiteral("INSERT INTO %1.refused VALUES ($1)").arg(s), {name.toUtf8()});
    // A sequence is not rolled back with the failed command, so the refusal comes once. It
    // says what a full disk makes a family file say, so that the tests' checks of the
    // message shown hold on both stores.
    c.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1.refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                          "IF EXISTS (SELECT 1 FROM %1.refused WHERE name = NEW.\"Name\") AND nextval('%1.refusals') = 1 THEN "
                          "RAISE EXCEPTION 'Database or disk is full.'; END IF; RETURN NEW; END $$")
               .arg(s));
    c.exec(QStringLiteral("CREATE OR REPLACE TRIGGER refuse BEFORE INSERT ON %1.\"Individual\" FOR EACH ROW EXECUTE FUNCTION %1.refuse()").arg(s));
}

// `when` becomes the trigger's WHEN clause, so it must be a boolean SQL expression, such as
// NEW."Sex" = 'Female'. Only updates are covered, and a second call replaces the earlier
// condition, since the trigger keeps its name.
void RefuseChanges(const QString& uri, const QString& when)
{
    auto store = PgStore::open(uri, recordstore::Access::ReadWrite);
    PgConnection& c = store->connection();
    const QString s = store->schemaName();
    c.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1.refuse_change() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                          "RAISE EXCEPTION 'Database or disk is full.'; END $$")
               .arg(s));
    // Filling both placeholders in one arg() call leaves a percent sign inside `when`, as in a
    // LIKE pattern, untouched.
    c.exec(QStringLiteral("CREATE OR REPLACE TRIGGER refuse_change BEFORE UPDATE ON %1.\"Individual\" FOR EACH ROW WHEN (%2) "
                          "EXECUTE FUNCTION %1.refuse_change()")
               .arg(s, when));
}
