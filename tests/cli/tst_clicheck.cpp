// lineary-cli check as a user runs it: one line or one JSON object per finding, the exit
// status telling sound, mended and faulty families apart, and a check that only reads.
#include "db/Database.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace clirun;

namespace {

// Runs the command-line program's check command on small made-up families and compares its exit
// status, both output streams and the family file with what is expected. P() builds the records,
// family() writes them to a fresh file in the temporary directory and returns its path, and run()
// starts the program on that path. Where a repair may change the file, Bytes() takes its content
// before the run for comparison afterwards. The two table-driven tests get their rows from the
// function of the same name ending in _data.
QString u(const char* s) { return QString::fromUtf8(s); }

FixtureRecord P(const char* name, const char* sex, std::initializer_list<std::pair<const char*, const char*>> more = {})
{
    FixtureRecord r{{QStringLiteral("Name"), u(name)}};
    // An empty string leaves the Sex column out of the record. The pointer itself must not be
    // null, as it is read here.
    if (*sex)
        r.insert(QStringLiteral("Sex"), u(sex));
    for (const auto& [col, value] : more)
        r.insert(u(col), u(value));
    return r;
}

// A file that cannot be opened reads as an empty array, just like an empty file, so the repair
// test first checks that the copy exists and only then compares its bytes.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// One object serves all tests and rows, so the families they write share dir_, which is deleted
// together with the object.
class TestCliCheck : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // The counter goes up before it is used, so the files are f1.mdb, f2.mdb and so on. A new name
    // for each call keeps a copy made by one repair from being taken for that of another row.
    QString family(const QList<FixtureRecord>& records)
    {
        const QString path = dir_.filePath(QStringLiteral("f%1.mdb").arg(++made_));
        WriteFamilyFile(path, records);
        return path;
    }
    int made_ = 0;

private slots:
    // A failure here stops the whole run, so a program that is not built gives one clear message
    // instead of a failure in each test.
    void initTestCase() { QVERIFY2(QFileInfo::exists(program()), qPrintable(program())); }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("stderrHas");
        // The tests make none of the files named in these rows, yet status 2 is expected and not
        // the 1 of missingFileFails(): the arguments have to be judged before a file is opened.
        QTest::newRow("no file") << QStringList{QStringLiteral("check")} << u("it takes one family file");
        QTest::newRow("two files") << QStringList{QStringLiteral("check"), QStringLiteral("a.mdb"), QStringLiteral("b.mdb")} << u("it takes one family file");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("check"), QStringLiteral("--fix"), QStringLiteral("a.mdb")} << u("unknown option '--fix'");
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, stderrHas);
        const Run r = run(args, Session::Console);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(stderrHas), qPrintable(r.err));
        QVERIFY2(r.err.contains(u("Usage: lineary-cli check FAMILY.mdb [--repair] [--json]")), qPrintable(r.err));
    }

    // Exit status and lines: 0 sound (information aside), 3 faults remain, with --repair
    // 0 once every fault is mended.
    void findingsAndExitStatus_data()
    {
        QTest::addColumn<QList<FixtureRecord>>("records");
        QTest::addColumn<bool>("repair");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("lines");
        // Ann is recorded as female and Bob names no parent, so a repair can tell that she belongs
        // in his Mother column.
        const QList<FixtureRecord> oneSided{P("Ann Lee", "Female", {{"Child1", "Bob Lee"}}), P("Bob Lee", "Male")};
        const QString oneSidedLine = u("one-sided: Ann Lee, Bob Lee: 'Ann Lee' lists 'Bob Lee' as a child, but 'Bob Lee' names 'Ann Lee' neither as father nor as mother.");
        QTest::newRow("sound") << QList<FixtureRecord>{P("Al Lee", "Male", {{"Sibling1", "Bo Lee"}}), P("Bo Lee", "Male", {{"Sibling1", "Al Lee"}})} << false << 0
                               << QStringList{};
        QTest::newRow("fault found") << oneSided << false << 3 << QStringList{oneSidedLine};
        // The finding is still printed after its repair, with the outcome added to the same line,
        // but it no longer counts towards the exit status.
        QTest::newRow("fault mended") << oneSided << true << 0 << QStringList{oneSidedLine + u(" => mended: Mother of 'Bob Lee' set to 'Ann Lee'")};
        QTest::newRow("fault left") << QList<FixtureRecord>{P("Pat Lee", "", {{"Child1", "Bob Lee"}}), P("Bob Lee", "Male")} << true << 3
                                    << QStringList{u("one-sided: Pat Lee, Bob Lee: 'Pat Lee' lists 'Bob Lee' as a child, but 'Bob Lee' names 'Pat Lee' neither as father nor as mother."
                                                     " => left: 'Pat Lee' has no sex recorded, so father or mother is not guessed")};
        QTest::newRow("information only") << QList<FixtureRecord>{P("Al Lee", "Male", {{"Child1", "Zed Lee"}})} << false << 0
                                          << QStringList{u("no-record: Al Lee, Zed Lee: Child1 of 'Al Lee' names 'Zed Lee', who has no record.")};
        // The name holds a real line break, while the expected text holds a backslash and an n, so
        // that a reader of the output can still count one finding per line.
        QTest::newRow("line break stays on its line") << QList<FixtureRecord>{P("Al\nLee", "Male")} << false << 3
                                                      << QStringList{u("name-form: Al\\nLee: The record 'Al\\nLee' has a name with a line break.")};
    }
    void findingsAndExitStatus()
    {
        QFETCH(QList<FixtureRecord>, records);
        QFETCH(bool, repair);
        QFETCH(int, exitCode);
        QFETCH(QStringList, lines);
        const QString path = family(records);
        // Must be read before the run, since a repair changes this very file.
        const QByteArray before = Bytes(path);
        QStringList args{QStringLiteral("check"), path};
        if (repair)
            args << QStringLiteral("--repair");
        const Run r = run(args, Session::Console);
        QCOMPARE(r.exitCode, exitCode);
        // The whole output is compared, so the order of the lines counts too. Without findings
        // nothing at all is printed, not even a line end.
        QCOMPARE(r.out, lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        // For f3.mdb this is f3.before-repair-1.mdb in the same folder.
        const QString copy = QFileInfo(path).path() + QLatin1Char('/') + QFileInfo(path).completeBaseName() + u(".before-repair-1.mdb");
        // Taken from the output and not from the repair flag: the "fault left" row runs with
        // --repair but mends nothing, so it must leave no copy and an unchanged file.
        const bool mended = r.out.contains(u("=> mended:"));
        QCOMPARE(QFileInfo::exists(copy), mended);
        if (mended) {
            QVERIFY2(r.err.contains(u("The family as it was before the repair is kept in ") + copy), qPrintable(r.err));
            QCOMPARE(Bytes(copy), before);
        } else {
            QCOMPARE(Bytes(path), before);
        }
    }

    void jsonHasOneObjectPerFinding()
    {
        // Gives one finding of each sort: Bob does not name Ann as his mother, which can be
        // mended, and Zed has no record, which is information only.
        const QString path = family({P("Ann Lee", "Female", {{"Child1", "Bob Lee"}, {"Sibling1", "Zed Lee"}}), P("Bob Lee", "Male")});
        const Run r = run({QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("--repair"), path}, Session::Console);
        QCOMPARE(r.exitCode, 0);
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
        // Text that is not JSON gives a null document, which is no array, so the parser's error
        // and the raw output are shown here.
        QVERIFY2(doc.isArray(), qPrintable(error.errorString() + r.out));
        QCOMPARE(doc.array().size(), 2);
        // The order of the two findings is left open: the one-sided one is looked for in both
        // places, and the next line takes the other.
        const QJsonObject mended = doc.array()[0].toObject().value(u("kind")) == u("one-sided") ? doc.array()[0].toObject() : doc.array()[1].toObject();
        const QJsonObject kept = doc.array()[0].toObject().value(u("kind")) == u("one-sided") ? doc.array()[1].toObject() : doc.array()[0].toObject();
        QCOMPARE(mended.value(u("people")).toArray(), (QJsonArray{u("Ann Lee"), u("Bob Lee")}));
        QCOMPARE(mended.value(u("information")).toBool(), false);
        QCOMPARE(mended.value(u("repair")).toString(), u("mended"));
        QVERIFY(mended.value(u("copy")).toString().endsWith(u(".before-repair-1.mdb")));
        QCOMPARE(kept.value(u("kind")).toString(), u("no-record"));
        QCOMPARE(kept.value(u("information")).toBool(), true);
        QCOMPARE(kept.value(u("repair")).toString(), u("kept"));

        // A sound family still gives a valid, empty array, where the plain output would be empty.
        const Run sound = run({QStringLiteral("check"), QStringLiteral("--json"), family({P("Al Lee", "Male")})}, Session::Console);
        QCOMPARE(sound.exitCode, 0);
        QCOMPARE(sound.out, u("[]\n"));
    }

    // A check reads beside another check; neither it nor --repair works on a family that a
    // program has open, and neither leaves a copy behind then.
    void familyOpenInAProgram()
    {
        // Bo does not list Al, so a check that gets to read the family ends with 3, which cannot
        // be mistaken for the 1 of a refused run.
        const QString path = family({P("Al Lee", "Male", {{"Sibling1", "Bo Lee"}}), P("Bo Lee", "Male")});
        {
            // Held only within this block, so that it is gone before the family is opened for
            // writing below.
            auto reading = Database::OpenReadOnly(path);
            const Run r = run({QStringLiteral("check"), path}, Session::Console);
            QCOMPARE(r.exitCode, 3);
            QVERIFY2(r.out.startsWith(u("one-sided: Al Lee, Bo Lee")), qPrintable(r.out));
        }
        // Stays open to the end of the test, so both runs below meet a family in use.
        auto open = Database::OpenDatabase(path);
        for (const QStringList& args : {QStringList{QStringLiteral("check"), path}, QStringList{QStringLiteral("check"), QStringLiteral("--repair"), path}}) {
            const Run r = run(args, Session::Console);
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.startsWith(u("lineary-cli: ")), qPrintable(r.err));
            QCOMPARE(r.out, QString());
        }
        QVERIFY(!QFileInfo::exists(QFileInfo(path).path() + QLatin1Char('/') + QFileInfo(path).completeBaseName() + u(".before-repair-1.mdb")));
    }

    void missingFileFails()
    {
        // family() only makes names such as f1.mdb, so this file cannot exist.
        const Run r = run({QStringLiteral("check"), dir_.filePath(QStringLiteral("none.mdb"))}, Session::Console);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith(u("lineary-cli: ")), qPrintable(r.err));
    }
};

QTEST_MAIN(TestCliCheck)
#include "tst_clicheck.moc"
