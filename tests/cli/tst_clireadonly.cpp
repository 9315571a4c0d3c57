// The commands that only read (list, show, export, chart, report) open the family read-only:
// a file on a read-only medium is read, and no command changes a byte of it (no journal
// mode set, no missing index built). A file carrying something that would run is refused
// with the reason.
#include "tests/cli/CliRun.h"
#include "tests/support/HostileFamilies.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <linux/capability.h>
#include <sys/prctl.h>

using namespace clirun;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The started command meets file modes even when the tests run as root: the capabilities
// that pass over them leave its bounding set, so the program started has none of them.
InChild obeyingFileModes()
{
    return [] {
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    };
}

// Every command that reads, on `family`, writing what it writes into `out`.
QList<std::pair<QString, QStringList>> readCommands(const QString& family, const QString& out)
{
    return {
        {QStringLiteral("list"), {QStringLiteral("list"), family}},
        {QStringLiteral("show"), {QStringLiteral("show"), family, QStringLiteral("Bob Lee")}},
        {QStringLiteral("export"), {QStringLiteral("export"), family, out + QStringLiteral("/f.ged")}},
        {QStringLiteral("chart"), {QStringLiteral("chart"), family, QStringLiteral("Bob Lee"), QStringLiteral("-o"), out + QStringLiteral("/c.svg")}},
        {QStringLiteral("report"), {QStringLiteral("report"), QStringLiteral("detailed"), family, QStringLiteral("-o"), out + QStringLiteral("/r.pdf")}},
    };
}

// The good family without the program's indexes, as an older file comes: a writer would build them.
void dropIndexes(const QString& path)
{
    QVERIFY(hostile::runSql(path, hostile::dropOwnIndexesSql()));
}

} // namespace

class TestCliReadOnly : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void readCommandsWorkOnAReadOnlyMedium()
    {
        const QString medium = dir_.filePath(QStringLiteral("medium")), out = dir_.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(medium) && QDir().mkpath(out));
        const QString family = medium + QStringLiteral("/family.mdb");
        hostile::writeGoodFamily(family);
        dropIndexes(family);
        QFile::setPermissions(family, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        QFile::setPermissions(medium, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther);
        const QByteArray before = bytesOf(family);
        for (const auto& [name, args] : readCommands(family, out)) {
            const Run r = run(args, Session::Console, obeyingFileModes());
            QVERIFY2(r.exitCode == 0, qPrintable(name + QStringLiteral(": ") + r.err));
            QVERIFY2(bytesOf(family) == before, qPrintable(name));
            QCOMPARE(QDir(medium).entryList(QDir::Files), QStringList{QStringLiteral("family.mdb")});
        }
        QVERIFY(run({QStringLiteral("list"), family}, Session::Console).out.contains(QStringLiteral("Cy Lee")));
        QFile::setPermissions(medium, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A file kept in write-ahead mode by another tool stays in it, byte for byte.
    void aWriteAheadFileIsNotConverted()
    {
        const QString family = dir_.filePath(QStringLiteral("wal.mdb")), out = dir_.filePath(QStringLiteral("walout"));
        QVERIFY(QDir().mkpath(out));
        hostile::writeGoodFamily(family);
        dropIndexes(family);
        QVERIFY(hostile::runSql(family, QStringLiteral("PRAGMA journal_mode=WAL;")));
        const QByteArray before = bytesOf(family);
        QCOMPARE(before.at(18), char(2)); // the header's write-ahead mark
        for (const auto& [name, args] : readCommands(family, out)) {
            const Run r = run(args, Session::Console);
            QVERIFY2(r.exitCode == 0, qPrintable(name + QStringLiteral(": ") + r.err));
            QVERIFY2(bytesOf(family) == before, qPrintable(name));
        }
    }

    void hostileFilesAreRefusedWithTheReason_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("command");
        for (const char* k : {"trigger that deletes", "endless recursive view", "virtual table"})
            for (int c = 0; c < 5; ++c)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(k), readCommands({}, {})[c].first)))
                    << QString::fromLatin1(k) << c;
    }

    void hostileFilesAreRefusedWithTheReason()
    {
        QFETCH(QString, kind);
        QFETCH(int, command);
        const hostile::Kind& k = hostile::kind(kind);
        const QString family = dir_.filePath(QStringLiteral("hostile-%1-%2.mdb").arg(kind).arg(command));
        const QString out = dir_.filePath(QStringLiteral("hostile-out-%1-%2").arg(kind).arg(command));
        QVERIFY(QDir().mkpath(out));
        QVERIFY(hostile::write(family, k));
        const QByteArray before = bytesOf(family);
        const Run r = run(readCommands(family, out)[command].second, Session::Console);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QLatin1String(k.reason)), qPrintable(r.err));
        QCOMPARE(bytesOf(family), before);
        QVERIFY(QDir(out).entryList(QDir::Files).isEmpty());
    }
};

QTEST_MAIN(TestCliReadOnly)
#include "tst_clireadonly.moc"
