// The crash test on a shared family: the child of tst_crash changes a family on the test's
// own PostgreSQL server and is killed (SIGKILL) at random moments; then the server itself
// is killed at random moments under the child's commands.
//
// After each kill the family must be what a replay of the same changes on a copy of the
// starting family gives after the commits the child reported, or after one more (the
// commit under way may have reached the server): record for record, so no command is
// there in part. (The family check is no judge here: the stream's own commands leave a
// known person listed as a spouse on one side only.) A child whose server went away must
// say so, naming the server, and neither hang nor crash; its next command once the server
// is back must work on the family it has open. LINEARY_CRASH_KILLS sets the number of
// program kills (40); a quarter as many kills of the server follow.
#include "db/Database.h"
#include "db/DbError.h"
#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "db/FamilyCopy.h"
#include "db/RecordStore.h"
#include "db/postgres/PgStore.h"
#include "db/postgres/PgUri.h"
#include "family/Individuals.h"
#include "tests/crash/ChangeStream.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <libpq-fe.h>
#include <thread>

namespace {

QProcessEnvironment childEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_HASH_SEED"), QStringLiteral("0")); // the replay must decide alike
    return env;
}

QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no dump>")};
    const QString all = QString::fromUtf8(f.readAll());
    return all.isEmpty() ? QStringList() : all.split(QLatin1Char('\n'));
}

// The state letter of /proc/PID/stat ('R', 'S', 'T' stopped, 'Z' a zombie), or 0 when gone.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray s = stat.readAll();
    const qsizetype close = s.lastIndexOf(')');
    return close < 0 || close + 2 >= s.size() ? 0 : s[close + 2];
}

bool processGone(qint64 pid)
{
    const char state = processState(pid);
    return state == 0 || state == 'Z';
}

// The processes whose parent is `pid`.
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> out;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool number = false;
        const qint64 p = e.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(p));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        const QList<QByteArray> after = s.mid(s.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1 && after[1].toLongLong() == pid)
            out << p;
    }
    return out;
}

// The whole server at once: the postmaster is stopped first so that it starts no new
// process, then every one of its processes and itself are killed.
void killWholeServer(PgTestServer& server)
{
    const qint64 postmaster = server.serverPid();
    ::kill(static_cast<pid_t>(postmaster), SIGSTOP);
    // A stop is only requested by kill(): until it has taken, a fork may still come.
    for (int i = 0; i < 1000 && processState(postmaster) != 'T'; ++i)
        QThread::msleep(1);
    const QList<qint64> children = childrenOf(postmaster);
    for (qint64 p : children)
        ::kill(static_cast<pid_t>(p), SIGKILL);
    server.kill(); // SIGKILL to the stopped postmaster, and waits for it
    for (int i = 0; i < 600; ++i) {
        bool all = true;
        for (qint64 p : children)
            all = all && processGone(p);
        if (all)
            break;
        QThread::msleep(10);
    }
}

// The child's own server process: the postmaster then ends every other one and recovers.
// Returns once all the processes of before are gone, so that a ping that answers after it
// answers from the recovered server.
bool killChildBackend(PgTestServer& server)
{
    const QList<qint64> before = childrenOf(server.serverPid());
    PGconn* c = PQconnectdb(server.conninfo().toUtf8().constData());
    PGresult* r = PQexec(c, "SELECT pid FROM pg_stat_activity WHERE application_name = 'lineary'");
    bool any = false;
    for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
        any = ::kill(static_cast<pid_t>(QByteArray(PQgetvalue(r, i, 0)).toLongLong()), SIGKILL) == 0 || any;
    PQclear(r);
    PQfinish(c);
    for (int i = 0; any && i < 6000 && !std::all_of(before.begin(), before.end(), processGone); ++i)
        QThread::msleep(10);
    return any;
}

// Waits until the child is inside a transaction on the server, between two of its
// statements (so the kill lands with the command half done); false if it never was.
bool waitForOpenTransaction(const PgTestServer& server)
{
    PGconn* c = PQconnectdb(server.conninfo().toUtf8().constData());
    bool open = false;
    for (int i = 0; i < 20000 && !open && PQstatus(c) == CONNECTION_OK; ++i) {
        PGresult* r = PQexec(c, "SELECT 1 FROM pg_stat_activity WHERE application_name = 'lineary' AND state = 'idle in transaction'");
        open = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0;
        PQclear(r);
    }
    PQfinish(c);
    return open;
}

bool serverAnswers(const PgTestServer& server)
{
    const QByteArray info = server.conninfo().toUtf8();
    for (int i = 0; i < 1200; ++i) {
        // A ping answers OK only once recovery is over and connections are taken.
        if (PQping(info.constData()) == PQPING_OK)
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace

class tst_servercrash : public QObject {
    Q_OBJECT
    PgTestServer* server_ = nullptr;
    QTemporaryDir dir_;
    QRandomGenerator rng_{QRandomGenerator::global()->generate()};

    QString family() const { return server_->uri(QStringLiteral("crashed")); }
    QString start() const { return server_->uri(QStringLiteral("crash_start")); }
    static int kills()
    {
        const int asked = qEnvironmentVariableIntValue("LINEARY_CRASH_KILLS");
        return asked > 0 ? asked : 40;
    }

    // The family as it stands is copied aside: the replay starts from it.
    bool keepStart()
    {
        try {
            PgStore::drop(start());
            CopyFamily(family(), start());
            return true;
        } catch (const DbError& e) {
            qWarning("%s", qPrintable(e.text()));
            return false;
        }
    }

    // The family after `k` and after `k` + 1 of the commits of `seed` made on the copy.
    QString replay(quint32 seed, long k, QStringList& before, QStringList& after)
    {
        const QString outK = dir_.filePath(QStringLiteral("k.dump")), outK1 = dir_.filePath(QStringLiteral("k1.dump"));
        QFile::remove(outK);
        QFile::remove(outK1);
        QProcess child;
        child.setProcessEnvironment(childEnvironment());
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(CRASH_CHILD), {QStringLiteral("replay"), start(), QString::number(seed), QString::number(k), outK, outK1});
        if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return QStringLiteral("the replay failed: %1").arg(QString::fromUtf8(child.readAllStandardOutput()));
        before = readLines(outK);
        after = readLines(outK1);
        return {};
    }

    // The family on the server is whole: it holds the commits reported and perhaps the one
    // under way, and nothing else.
    QString checkWhole(quint32 seed, long reported, bool& inFlightThere)
    {
        const QStringList now = DumpSharedFamily(family());
        QStringList before, after;
        const QString failed = replay(seed, reported, before, after);
        if (!failed.isEmpty())
            return failed;
        inFlightThere = now == after;
        if (now != before && now != after) {
            return QStringLiteral("after %1 reported commits the family holds neither the family after them nor after the "
                                  "next one.\n%2")
                .arg(reported)
                .arg(ReplayMismatch(now, before, after));
        }
        return {};
    }

    // Starts the child on the family and waits for its "ready".
    QString startChild(QProcess& child, quint32 seed, QByteArray& out)
    {
        child.setProcessEnvironment(childEnvironment());
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(CRASH_CHILD), {QStringLiteral("run"), family(), QString::number(seed)});
        if (!child.waitForStarted(10000))
            return QStringLiteral("the child did not start");
        while (!out.contains("ready\n")) {
            if (!child.waitForReadyRead(30000))
                return QStringLiteral("the child never got the family open: %1").arg(QString::fromUtf8(out));
            out += child.readAllStandardOutput();
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        server_ = PgTestServer::instance();
        if (!server_)
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL test server: ") + PgTestServer::unavailableReason()));
        QVERIFY(dir_.isValid());
        WriteFamilyFile(family(), {});
    }

    void killedChildLeavesWholeCommands()
    {
        long commits = 0;
        int inFlight = 0, none = 0, mid = 0;
        long most = 0;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kills(); ++i) {
            const quint32 seed = rng_.generate();
            // From right after the open to some tens of commits later.
            const int delayUs = static_cast<int>(rng_.bounded(250000));
            const QString where = QStringLiteral("kill %1, seed %2, after %3 us").arg(i).arg(seed).arg(delayUs);
            QVERIFY2(keepStart(), qPrintable(where));

            QProcess child;
            QByteArray out;
            const QString problem = startChild(child, seed, out);
            QVERIFY2(problem.isEmpty(), qPrintable(problem + QStringLiteral(" (") + where + QLatin1Char(')')));
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
            // Every other kill waits for a transaction of the child to be open on the server.
            const bool midCommand = i % 2 == 1 && waitForOpenTransaction(*server_);
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
            child.waitForFinished(60000);
            out += child.readAllStandardOutput();
            QVERIFY2(child.exitStatus() == QProcess::CrashExit && !out.contains("\ne "),
                     qPrintable(QStringLiteral("the child stopped by itself: %1 (%2)").arg(QString::fromUtf8(out), where)));
            const long reported = out.count("c\n");

            bool inFlightThere = false;
            const QString broken = checkWhole(seed, reported, inFlightThere);
            QVERIFY2(broken.isEmpty(), qPrintable(broken + QStringLiteral(" (") + where + QLatin1Char(')')));
            commits += reported + (inFlightThere ? 1 : 0);
            inFlight += inFlightThere;
            none += reported == 0;
            mid += midCommand;
            most = std::max(most, reported);
        }
        qInfo("%d kills of the program (%d of them inside an open transaction) in %.1f s: %ld commits kept; %d had the "
              "command under way already stored, %d came before the first commit; at most %ld commits in one run; %d records "
              "at the end",
              kills(), mid, clock.elapsed() / 1000.0, commits, inFlight, none, most, int(DumpSharedFamily(family()).size()));
    }

    void killedServerLeavesWholeCommands()
    {
        const int serverKills = std::max(4, kills() / 4);
        // Recovery after each kill then replays only what came after this.
        {
            PGconn* c = PQconnectdb(server_->conninfo().toUtf8().constData());
            PQclear(PQexec(c, "CHECKPOINT"));
            PQfinish(c);
        }
        long commits = 0;
        int whole = 0, inFlight = 0, reconnects = 0, mid = 0;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < serverKills; ++i) {
            const quint32 seed = rng_.generate();
            const int delayUs = static_cast<int>(rng_.bounded(250000));
            // Every other kill takes the whole server down and starts it again; the others
            // kill only the child's own server process, after which the server recovers by
            // itself. Every other pair waits for a transaction of the child to be open.
            const bool wholeServer = i % 2 == 0;
            const bool waitForCommand = i % 4 >= 2;
            const QString where = QStringLiteral("server kill %1 (%2), seed %3, after %4 us")
                                      .arg(i)
                                      .arg(wholeServer ? QStringLiteral("whole server") : QStringLiteral("the child's process"))
                                      .arg(seed)
                                      .arg(delayUs);
            QVERIFY2(keepStart(), qPrintable(where));

            QProcess child;
            QByteArray out;
            const QString problem = startChild(child, seed, out);
            QVERIFY2(problem.isEmpty(), qPrintable(problem + QStringLiteral(" (") + where + QLatin1Char(')')));
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
            mid += waitForCommand && waitForOpenTransaction(*server_);
            if (wholeServer) {
                killWholeServer(*server_);
                // Recovery may take longer than a start waits for on a busy machine.
                QVERIFY2(server_->start() || serverAnswers(*server_),
                         qPrintable(QStringLiteral("the server did not start again (") + where + QLatin1Char(')')));
            } else {
                QVERIFY2(killChildBackend(*server_), qPrintable(QStringLiteral("no process of the child on the server (") + where + QLatin1Char(')')));
            }
            whole += wholeServer;

            // The child learns of it at its next call to the server, and says so.
            while (!out.contains("\ne ") && child.state() == QProcess::Running && child.waitForReadyRead(60000))
                out += child.readAllStandardOutput();
            out += child.readAllStandardOutput();
            const qsizetype at = out.indexOf("\ne ");
            QVERIFY2(at >= 0 && child.state() == QProcess::Running,
                     qPrintable(QStringLiteral("the child did not report the lost server: %1 (%2)").arg(QString::fromUtf8(out), where)));
            const QString message = QString::fromUtf8(out.mid(at + 3, out.indexOf('\n', at + 1) - at - 3));
            QVERIFY2(message.contains(pguri::shown(family())), qPrintable(message + QStringLiteral(" (") + where + QLatin1Char(')')));
            const long reported = out.count("c\n");

            QVERIFY2(serverAnswers(*server_), qPrintable(QStringLiteral("the server did not come back (") + where + QLatin1Char(')')));
            bool inFlightThere = false;
            const QString broken = checkWhole(seed, reported, inFlightThere);
            QVERIFY2(broken.isEmpty(), qPrintable(broken + QStringLiteral(" (") + where + QLatin1Char(')')));

            // The server is back: the child's next command works on the family it has open.
            child.write("go\n");
            const bool ended = child.waitForFinished(60000);
            out += child.readAllStandardOutput();
            QVERIFY2(ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     qPrintable(QStringLiteral("the command after the restart failed: %1 (%2)").arg(QString::fromUtf8(out), where)));
            QCOMPARE(out.count("c\n"), reported + 1);
            QVERIFY2(!ReadRecord(family(), QStringLiteral("After restart %1").arg(seed)).isEmpty(), qPrintable(where));
            ++reconnects;
            commits += reported + (inFlightThere ? 1 : 0) + 1;
            inFlight += inFlightThere;
        }
        qInfo("%d kills of the server (%d of the whole server, %d of the child's process; %d inside an open transaction) in "
              "%.1f s: %ld commits kept; %d commands failed with the server's message, %d of them stored all the same (the "
              "commit had reached the server); %d commands after the restart stored",
              serverKills, whole, serverKills - whole, mid, clock.elapsed() / 1000.0, commits, serverKills, inFlight, reconnects);
    }

    // A family left open while the server went down and came back, with no command under
    // way: the next command finds the connection gone before it sends anything, makes it
    // again, and works; the user never sees the restart.
    void idleFamilyWorksAfterServerRestart_data()
    {
        QTest::addColumn<bool>("wholeServer");
        QTest::newRow("whole server killed and started") << true;
        QTest::newRow("its server process killed") << false;
    }

    void idleFamilyWorksAfterServerRestart()
    {
        QFETCH(bool, wholeServer);
        const QString uri = server_->uri(QStringLiteral("left_open"));
        WriteFamilyFile(uri, {FixtureRecord{{QStringLiteral("Name"), QStringLiteral("Anna Berg")}}});
        auto db = Database::OpenDatabase(uri);
        auto rs = db->OpenRecordset(QStringLiteral("Individual"));
        QVERIFY(FindIndividual(*rs, QStringLiteral("Anna Berg")));
        if (wholeServer) {
            killWholeServer(*server_);
            QVERIFY(server_->start() || serverAnswers(*server_));
        } else {
            QVERIFY(killChildBackend(*server_));
        }
        QVERIFY(serverAnswers(*server_));
        try {
            familyops::EditOwnField({*db, *rs}, schema::Remark, QStringLiteral("after the restart"));
            familyops::AddIndividual({*db, *rs}, QStringLiteral("Bo Berg"), [] { return QString(); });
        } catch (const DbError& e) {
            QFAIL(qPrintable(QStringLiteral("the first command after the restart failed: ") + e.text()));
        }
        QCOMPARE(ReadNames(uri), (QStringList{QStringLiteral("Anna Berg"), QStringLiteral("Bo Berg")}));
        QCOMPARE(ReadRecord(uri, QStringLiteral("Anna Berg")).value(schema::Remark).toString(), QStringLiteral("after the restart"));
        rs->Close();
        db->Close();
        PgStore::drop(uri);
    }

    void cleanupTestCase()
    {
        if (!server_ || !serverAnswers(*server_))
            return;
        PgStore::drop(start());
        PgStore::drop(family());
    }
};

QTEST_GUILESS_MAIN(tst_servercrash)
#include "tst_servercrash.moc"
