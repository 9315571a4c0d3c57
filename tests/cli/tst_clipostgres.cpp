// lineary-cli on a family shared on a PostgreSQL server: every command that takes a family
// file takes the server's address, copy moves a family between a file and a server either
// way (all or nothing), and import writes to a server as to a file.
#include "db/Schema.h"
#include "tests/cli/CliRun.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using clirun::run;

namespace {

// Runs the command-line program against families on a PostgreSQL test server and compares the
// results with the same families kept in files. family() gives the three records used by most
// tests, and file() and shared() turn a short name into a path or a server address, which the
// program and the fixture helpers take alike. initTestCase() must find the server before shared()
// can be used. The server outlives a single test, so each test uses family names of its own, above
// all where the target has to be new.
QList<FixtureRecord> family()
{
    // The remark has a line break, a tab and a backslash, which a copy could easily change on the
    // way. Only Anna's record has the marriage date, Per's has none, and the "check" row relies on
    // that difference.
    return {
        {{QStringLiteral("Name"), QStringLiteral("Anna Berg")},
         {QStringLiteral("Sex"), QStringLiteral("Female")},
         {QStringLiteral("BirthDay"), QDate(1950, 6, 5)},
         {QStringLiteral("BornPlace"), QString(QLatin1String(""))},
         {QStringLiteral("Remark"), QStringLiteral("two\nlines\twith a tab and a \\ backslash")},
         {QStringLiteral("Child1"), QStringLiteral("Olaf Berg")},
         {QStringLiteral("Spouse1"), QStringLiteral("Per Berg")},
         {QStringLiteral("MarriageStart1"), QDate(1970, 1, 31)}},
        {{QStringLiteral("Name"), QStringLiteral("Olaf Berg")}, {QStringLiteral("Mother"), QStringLiteral("Anna Berg")}},
        {{QStringLiteral("Name"), QStringLiteral("Per Berg")}, {QStringLiteral("Spouse1"), QStringLiteral("Anna Berg")}},
    };
}

} // namespace

class TestCliPostgres : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Null until initTestCase() has run. shared() uses it without a test, and nothing here deletes
    // it.
    PgTestServer* server_ = nullptr;

    QString file(const char* n) const { return dir_.filePath(QLatin1String(n)); }
    QString shared(const char* n) const { return server_->uri(QLatin1String(n)); }

private slots:
    void initTestCase()
    {
        server_ = PgTestServer::instance();
        // A skip in initTestCase() skips all the tests, so none of them reaches shared() with a
        // null server.
        if (!server_)
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL test server: ") + PgTestServer::unavailableReason()));
    }

    void copyGoesBothWaysValueForValue()
    {
        WriteFamilyFile(file("from.mdb"), family());
        const clirun::Run up = run({QStringLiteral("copy"), file("from.mdb"), shared("copied")});
        QVERIFY2(up.exitCode == 0, qPrintable(up.err));
        // Counts the records in family(), one for each person.
        QCOMPARE(up.out, QStringLiteral("3 people copied to %1\n").arg(shared("copied")));
        const clirun::Run down = run({QStringLiteral("copy"), shared("copied"), file("back.mdb")});
        QVERIFY2(down.exitCode == 0, qPrintable(down.err));
        // Compared before the loop, because the loop only visits the names in from.mdb and would
        // not notice an extra person in back.mdb.
        QCOMPARE(ReadNames(file("back.mdb")), ReadNames(file("from.mdb")));
        for (const QString& name : ReadNames(file("from.mdb"))) {
            // The server's copy is compared by itself as well as the file that came back, so a
            // change on the way up that is undone on the way down is still found.
            QCOMPARE(ReadRecord(shared("copied"), name), ReadRecord(file("from.mdb"), name));
            QCOMPARE(ReadRecord(file("back.mdb"), name), ReadRecord(file("from.mdb"), name));
        }
    }

    void everyReadingCommandTakesTheAddress_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        QTest::addColumn<int>("exit");
        // "@" stands for the server's address and a name starting with "out." for a file in the
        // temporary directory. The test puts in the real values, so the rows stay short.
        QTest::newRow("list") << QStringList{QStringLiteral("list"), QStringLiteral("@")} << QStringLiteral("Anna Berg\nOlaf Berg\nPer Berg\n") << 0;
        // The name is given in small letters and has to find Olaf Berg. His mother's name in the
        // output shows that his record was read and not just the argument repeated.
        QTest::newRow("show") << QStringList{QStringLiteral("show"), QStringLiteral("@"), QStringLiteral("olaf berg")} << QStringLiteral("Anna Berg") << 0;
        // The marriage date is on one side only: a finding, told with exit code 3.
        QTest::newRow("check") << QStringList{QStringLiteral("check"), QStringLiteral("@")} << QStringLiteral("one-sided-date") << 3;
        // Every output contains the empty text, so for the rows that write a file only the exit
        // status and that file are tested.
        QTest::newRow("export") << QStringList{QStringLiteral("export"), QStringLiteral("@"), QStringLiteral("out.ged")} << QString() << 0;
        QTest::newRow("report") << QStringList{QStringLiteral("report"), QStringLiteral("detailed"), QStringLiteral("@"), QStringLiteral("-o"),
                                               QStringLiteral("out.pdf")}
                                << QString() << 0;
        QTest::newRow("chart") << QStringList{QStringLiteral("chart"), QStringLiteral("@"), QStringLiteral("Anna Berg"), QStringLiteral("-o"),
                                              QStringLiteral("out.svg")}
                               << QString() << 0;
    }

    void everyReadingCommandTakesTheAddress()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        QFETCH(int, exit);
        WriteFamilyFile(shared("reading"), family());
        // The arguments are changed in place, so "out.ged" becomes its full path, which is looked
        // for again after the run.
        for (QString& a : args)
            a = a == QLatin1String("@") ? shared("reading") : a.startsWith(QLatin1String("out.")) ? dir_.filePath(a)
                                                                                                  : a;
        const clirun::Run r = run(args);
        // Both streams are shown on failure, since check prints its findings to standard output.
        QVERIFY2(r.exitCode == exit, qPrintable(r.err + r.out));
        QVERIFY2(r.out.contains(says), qPrintable(r.out));
        // The rows for list, show and check name no output file, so value(0) gives an empty string
        // and this part is passed over.
        if (const QString out = args.filter(QStringLiteral("/out.")).value(0); !out.isEmpty()) {
            // A missing file has size 0 too, so this also tests that the file was written.
            QVERIFY(QFile(out).size() > 0);
            QFile::remove(out);
        }
    }

    void importWritesToAServer()
    {
        // The build must define LINEARY_SOURCE_DIR as a string literal, which is joined to the
        // rest of the path here.
        const QString ged = QStringLiteral(LINEARY_SOURCE_DIR "/tests/fixtures/gedcom/samples/kennedy.ged");
        const clirun::Run r = run({QStringLiteral("import"), ged, shared("imported")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // This variable hides the member function file(), which is why the calls here and below
        // need this->.
        const clirun::Run file = run({QStringLiteral("import"), ged, this->file("imported.mdb")});
        QCOMPARE(ReadNames(shared("imported")), ReadNames(this->file("imported.mdb")));
        // The same command again now meets the family it wrote itself, and must refuse to replace
        // it.
        const clirun::Run again = run({QStringLiteral("import"), ged, shared("imported")});
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.contains(QStringLiteral("already exists")), qPrintable(again.err));
    }

    // A value the server cannot take (text in a date column of a foreign file), a target
    // that exists, a source that is not there: each fails, says why, and writes nothing.
    void failedCopyWritesNothing()
    {
        WriteFamilyFile(file("odd.mdb"), family());
        {
            // Written through SQLite directly, which keeps text in a date column unless the table
            // is declared strict.
            sqlite3* h = nullptr;
            sqlite3_open(QFile::encodeName(file("odd.mdb")).constData(), &h);
            sqlite3_exec(h, "UPDATE Individual SET DeathDay = 'in the war' WHERE Name = 'Per Berg'", nullptr, nullptr, nullptr);
            // Closed before the copy starts, so that the program does not find the file in use.
            sqlite3_close(h);
        }
        const clirun::Run odd = run({QStringLiteral("copy"), file("odd.mdb"), shared("odd")});
        QCOMPARE(odd.exitCode, 1);
        QVERIFY2(odd.err.contains(QStringLiteral("in the war")) && odd.err.contains(QStringLiteral("Nothing was written")), qPrintable(odd.err));
        // Listing the family must give an error, which shows that the failed copy left no family
        // behind on the server.
        QVERIFY(!run({QStringLiteral("list"), shared("odd")}).err.isEmpty());

        WriteFamilyFile(shared("taken"), family());
        // The source still holds the bad date, yet the message has to be about the existing
        // target, so that is found out before the values matter.
        const clirun::Run taken = run({QStringLiteral("copy"), file("odd.mdb"), shared("taken")});
        QCOMPARE(taken.exitCode, 1);
        QVERIFY2(taken.err.contains(QStringLiteral("already exists")), qPrintable(taken.err));
        QCOMPARE(ReadNames(shared("taken")).size(), 3);

        const clirun::Run missing = run({QStringLiteral("copy"), shared("absent"), file("absent.mdb")});
        QCOMPARE(missing.exitCode, 1);
        QVERIFY2(missing.err.contains(QStringLiteral("has no family absent")), qPrintable(missing.err));
        QVERIFY(!QFile::exists(file("absent.mdb")));
        // Hidden files are listed too, so a temporary file whose name starts with a dot would be
        // seen. This covers all three copies above.
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part")), QStringList());
    }
};

// Makes a QCoreApplication only, so the test itself needs no display.
QTEST_GUILESS_MAIN(TestCliPostgres)
#include "tst_clipostgres.moc"
