// Kills a child that is changing a family file (SIGKILL, at random moments) and checks
// the file each time: it opens, SQLite finds it intact, every change the child had
// reported is in it, and the change under way is either wholly there or not at all.
//
// The child reports each committed transaction; a replay of the same changes on a copy
// of the starting file gives the family after K and after K+1 commits, and the killed
// file must equal one of the two. LINEARY_CRASH_KILLS sets the number of kills (200).
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "db/sqlite/SqliteStore.h"
#include "tests/crash/ChangeStream.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <thread>

namespace {

QProcessEnvironment childEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_HASH_SEED"), QStringLiteral("0")); // the replay must decide alike
    return env;
}

struct Kill {
    long reported = 0; // commits the child reported before it died
    bool hotJournal = false;
    bool inFlightThere = false; // the file holds the change that was under way
    bool byItself = false;      // the child killed itself before a write
};

} // namespace

class tst_crash : public QObject {
    Q_OBJECT

private slots:
    void killedChildLeavesWholeChanges();

private:
    QString runUntilKilled(const QString& file, quint32 seed, int delayUs, int dieAtWrite, Kill& k);
    bool replay(const QString& start, quint32 seed, long k, const QString& outK, const QString& outK1);
};

QString tst_crash::runUntilKilled(const QString& file, quint32 seed, int delayUs, int dieAtWrite, Kill& k)
{
    QProcess child;
    child.setProcessEnvironment(childEnvironment());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{QStringLiteral("run"), file, QString::number(seed)};
    if (dieAtWrite > 0)
        args << QString::number(dieAtWrite);
    child.start(QStringLiteral(CRASH_CHILD), args);
    if (!child.waitForStarted(10000))
        return QStringLiteral("the child did not start");
    QByteArray out;
    while (!out.contains("ready\n")) {
        if (!child.waitForReadyRead(10000))
            return QStringLiteral("the child never got the file open: %1").arg(QString::fromUtf8(out));
        out += child.readAllStandardOutput();
    }
    if (dieAtWrite == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    if (dieAtWrite == 0 || !child.waitForFinished(delayUs / 1000))
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    child.waitForFinished(60000);
    out += child.readAllStandardOutput();
    if (child.exitStatus() != QProcess::CrashExit)
        return QStringLiteral("the child ended by itself (exit code %1)").arg(child.exitCode());
    k.reported = out.count("c\n");
    k.byItself = out.contains("k\n");
    return {};
}

bool tst_crash::replay(const QString& start, quint32 seed, long k, const QString& outK, const QString& outK1)
{
    QProcess child;
    child.setProcessEnvironment(childEnvironment());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(CRASH_CHILD), {QStringLiteral("replay"), start, QString::number(seed), QString::number(k), outK, outK1});
    return child.waitForFinished(60000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

void tst_crash::killedChildLeavesWholeChanges()
{
    const int kills = qEnvironmentVariableIntValue("LINEARY_CRASH_KILLS") > 0
                          ? qEnvironmentVariableIntValue("LINEARY_CRASH_KILLS")
                          : 200;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("family.mdb"));
    const QString start = dir.filePath(QStringLiteral("start.mdb"));
    const QString atK = dir.filePath(QStringLiteral("k.mdb"));
    const QString atK1 = dir.filePath(QStringLiteral("k1.mdb"));
    WriteFamilyFile(file, {});

    // The kill lands anywhere from right after the open to some tens of commits later.
    QRandomGenerator rng(QRandomGenerator::global()->generate());
    QList<Kill> done;
    long totalCommits = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kills; ++i) {
        const quint32 seed = rng.generate();
        // One kill in four is made by the child itself right before a write to the file picked
        // at random, and one in eight before a write that makes the file longer: so that a good
        // share of them fall between the writes of one commit. Should the child not get that
        // far, the parent's kill comes later.
        const int kind = static_cast<int>(rng.bounded(8));
        const int dieAtWrite = kind < 2    ? 1 + static_cast<int>(rng.bounded(60))
                               : kind == 2 ? -1 - static_cast<int>(rng.bounded(4))
                                           : 0;
        const int delayUs = static_cast<int>(dieAtWrite ? 300000 : rng.bounded(60000));
        const QString where = QStringLiteral("kill %1, seed %2, after %3 us or before write %4; files kept in %5")
                                  .arg(i)
                                  .arg(seed)
                                  .arg(delayUs)
                                  .arg(dieAtWrite)
                                  .arg(dir.path());
        dir.setAutoRemove(false); // kept for a look when a check below fails

        QFile::remove(start);
        QVERIFY(QFile::copy(file, start));
        Kill k;
        const QString problem = runUntilKilled(file, seed, delayUs, dieAtWrite, k);
        QVERIFY2(problem.isEmpty(), qPrintable(problem + QStringLiteral(" (") + where + QLatin1Char(')')));
        k.hotJournal = QFile::exists(file + QStringLiteral("-journal"));

        QStringList now;
        try {
            auto db = Database::OpenDatabase(file);
            Statement check(sqliteHandle(*db), QStringLiteral("PRAGMA integrity_check"));
            QVERIFY(check.step());
            QVERIFY2(check.columnText(0) == QLatin1String("ok"), qPrintable(check.columnText(0) + QLatin1Char(' ') + where));
            db->Close();
        } catch (const DbError& e) {
            QFAIL(qPrintable(QStringLiteral("the killed file does not open: %1 (%2)").arg(e.text(), where)));
        }
        now = DumpFamily(file);

        QFile::remove(atK);
        QFile::remove(atK1);
        QVERIFY2(replay(start, seed, k.reported, atK, atK1), qPrintable(QStringLiteral("replay failed: ") + where));
        const QStringList before = DumpFamily(atK), after = DumpFamily(atK1);
        QVERIFY2(before != after, qPrintable(QStringLiteral("a commit that changed nothing: ") + where));
        k.inFlightThere = now == after;
        if (now != before && now != after) {
            QFAIL(qPrintable(QStringLiteral("after %1 reported commits the file holds neither the family after them "
                                            "nor after the next one.\n%2\n(%3)")
                                 .arg(k.reported)
                                 .arg(ReplayMismatch(now, before, after), where)));
        }
        totalCommits += k.reported + (k.inFlightThere ? 1 : 0);
        done << k;
    }
    dir.setAutoRemove(true);

    int hot = 0, inFlight = 0, none = 0, atWrite = 0;
    long most = 0;
    for (const Kill& k : done) {
        hot += k.hotJournal;
        inFlight += k.inFlightThere;
        none += k.reported == 0;
        atWrite += k.byItself;
        most = std::max(most, k.reported);
    }
    qInfo("%d kills (%d of them before a write) in %.1f s: %ld commits kept; %d left a hot journal (rolled back on open), %d had the "
          "change under way already complete, %d came before the first commit; at most %ld commits in one run; "
          "%d records at the end",
          kills, atWrite, clock.elapsed() / 1000.0, totalCommits, hot, inFlight, none, most, int(DumpFamily(file).size()));
}

QTEST_GUILESS_MAIN(tst_crash)
#include "tst_crash.moc"
