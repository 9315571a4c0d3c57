// lineary-cli as a user runs it: exit codes and messages, import, export, list and show,
// and an import killed half-way leaving no family file.
#include "db/Database.h"
#include "tests/cli/CliRun.h"
#include "tests/gedcom/GedcomChecker.h"
#include "tests/gedcom/GedcomTestFiles.h"
#include "tests/support/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace gedcomtest;

using namespace clirun;

// Starts the built lineary-cli as a separate process and judges it by exit code, by what it prints
// and by the files it leaves. initTestCase imports one sample into pres_, which the list, export
// and full-output tests then read, so they depend on that import. Other tests write small family
// files or a large GEDCOM file into dir_, which the whole class shares, so output names must not
// clash between tests. Most runs go through run() or runOnTerminal(); tests that redirect stdout
// to a device or signal the program midway handle a QProcess themselves.
class TestCli : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Only builds the path; nothing is created, so an import or export without --force can use it
    // as a new output.
    QString file(const QString& n) const { return dir_.filePath(n); }
    // Set once by initTestCase. Tests must leave the file as it is: the exports expect exactly
    // 2322 people in it.
    QString pres_;

private slots:
    // Qt Test calls this before the first test, and a failure here keeps the tests from running at
    // all.
    void initTestCase()
    {
        // Checked first because run() reports a program that cannot start only as exit code -1 and
        // "did not finish"; this names the path that was expected.
        QVERIFY2(QFileInfo::exists(program()), qPrintable(program()));
        pres_ = file(QStringLiteral("pres.mdb"));
        const Run r = run({QStringLiteral("import"), fixture(QStringLiteral("samples/pres2020.ged")), pres_});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("Imported 2322 people from pres2020.ged")), qPrintable(r.out));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err)); // no progress when stderr is no terminal
    }

    // The exit codes follow one rule: 0 for help that was asked for, 2 for a command line that is
    // wrong in itself, 1 for a well-formed command that fails in its work.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stdoutHas");
        QTest::addColumn<QString>("stderrHas");
        // Every string contains an empty one, so a row that passes this leaves that stream
        // unchecked.
        const QString none;
        // The values are streamed in the order of the addColumn calls above; the two must change
        // together.
        auto row = [](const char* name, const QStringList& a, int code, const QString& out, const QString& err) {
            QTest::newRow(name) << a << code << out << err;
        };
        row("nothing", {}, 2, none, QStringLiteral("Usage: lineary-cli COMMAND"));
        row("overview", {QStringLiteral("--help")}, 0, QStringLiteral("  import  make a new family file"), none);
        row("help on a command", {QStringLiteral("help"), QStringLiteral("show")}, 0, QStringLiteral("Usage: lineary-cli show FAMILY.mdb NAME [--json]"), none);
        row("no such command", {QStringLiteral("merge")}, 2, none, QStringLiteral("there is no command 'merge'"));
        // One row per command: for "list" the row is named "list --help" and expects "Usage:
        // lineary-cli list" on stdout.
        for (const char* c : {"import", "export", "list", "show"})
            QTest::newRow(qPrintable(QStringLiteral("%1 --help").arg(QLatin1String(c))))
                << QStringList{QLatin1String(c), QStringLiteral("--help")} << 0 << QStringLiteral("Usage: lineary-cli %1").arg(QLatin1String(c)) << none;
        row("import with one file", {QStringLiteral("import"), QStringLiteral("a.ged")}, 2, none, QStringLiteral("Usage: lineary-cli import IN.ged OUT.mdb"));
        row("unknown option", {QStringLiteral("import"), QStringLiteral("--fast"), QStringLiteral("a"), QStringLiteral("b")}, 2, none,
            QStringLiteral("unknown option '--fast'"));
        // Neither file is made by the test. Expecting 2 and not 1 means the option's value is
        // judged before the files matter.
        row("bad version", {QStringLiteral("export"), QStringLiteral("a.mdb"), QStringLiteral("b.ged"), QStringLiteral("--gedcom"), QStringLiteral("6")}, 2,
            none, QStringLiteral("--gedcom takes 5.5.1 or 7.0"));
        row("version without value", {QStringLiteral("export"), QStringLiteral("a.mdb"), QStringLiteral("b.ged"), QStringLiteral("--gedcom")}, 2, none,
            QStringLiteral("needs a value"));
        row("list without file", {QStringLiteral("list")}, 2, none, QStringLiteral("it takes one family file"));
        row("missing GEDCOM file", {QStringLiteral("import"), QStringLiteral("/nonexistent/a.ged"), QDir::tempPath() + QStringLiteral("/lineary-x.mdb")}, 1,
            none, QStringLiteral("lineary-cli: The GEDCOM file '/nonexistent/a.ged' cannot be read"));
        // /dev/zero never reaches an end, so an import that simply read its input would run until
        // run() kills it after two minutes.
        row("import of a device", {QStringLiteral("import"), QStringLiteral("/dev/zero"), QDir::tempPath() + QStringLiteral("/lineary-zero.mdb")}, 1, none,
            QStringLiteral("lineary-cli: '/dev/zero' is a device or a pipe, not a GEDCOM file."));
        row("missing family file", {QStringLiteral("list"), QStringLiteral("/nonexistent/a.mdb")}, 1, none, QStringLiteral("does not exist"));
        // The GEDCOM file is a real fixture here, so the message has to be about the folder of the
        // output.
        row("no such folder", {QStringLiteral("import"), fixture(QStringLiteral("v5/tiny.ged")), QStringLiteral("/nonexistent/x.mdb")}, 1, none,
            QStringLiteral("does not exist"));
    }

    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, stdoutHas);
        QFETCH(QString, stderrHas);
        const Run r = run(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.out.contains(stdoutHas), qPrintable(r.out));
        QVERIFY2(r.err.contains(stderrHas), qPrintable(r.err));
        // Rows with exit code 0 name no stderr text, which would match anything; this makes sure
        // that success prints nothing there.
        if (exitCode == 0)
            QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    }

    void importRefusesAnExistingFile()
    {
        const QString ged = fixture(QStringLiteral("samples/shakespeare.ged")), out = file(QStringLiteral("taken.mdb"));
        // A family file with one known name, so that reading it back tells whether it was kept or
        // replaced.
        WriteFamilyFile(out, {FixtureRecord{{QStringLiteral("Name"), QStringLiteral("Keep Me")}}});
        Run r = run({QStringLiteral("import"), ged, out});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("already exists. Use --force to replace it.")), qPrintable(r.err));
        // The message alone would not prove that the refused import left the file's content in
        // place.
        QCOMPARE(ReadNames(out), QStringList{QStringLiteral("Keep Me")});
        r = run({QStringLiteral("import"), QStringLiteral("--force"), ged, out});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(ReadNames(out).first(), QStringLiteral("William Shakespeare"));
    }

    // Not even --force puts the output in place of the file the command reads, under any
    // of its names.
    void refusesToWriteOverWhatItReads_data()
    {
        // `output` is a bare file name, since the folder it belongs to is made only when the row
        // runs.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("why");
        QTest::newRow("export onto its family file") << QStringLiteral("export") << QStringLiteral("fam.mdb")
                                                     << QStringLiteral("is the family file itself");
        QTest::newRow("export onto a link to it") << QStringLiteral("export") << QStringLiteral("fam-link.ged")
                                                  << QStringLiteral("is the family file itself");
        QTest::newRow("import onto its GEDCOM file") << QStringLiteral("import") << QStringLiteral("in.ged")
                                                     << QStringLiteral("is the GEDCOM file itself");
        QTest::newRow("import onto a link to it") << QStringLiteral("import") << QStringLiteral("in-link.mdb")
                                                  << QStringLiteral("is the GEDCOM file itself");
    }

    void refusesToWriteOverWhatItReads()
    {
        QFETCH(QString, command);
        QFETCH(QString, output);
        QFETCH(QString, why);
        // A fresh folder for each row, so that the links and files of one row cannot meet those of
        // the next.
        QTemporaryDir dir;
        const QString mdb = dir.filePath(QStringLiteral("fam.mdb")), ged = dir.filePath(QStringLiteral("in.ged"));
        WriteFamilyFile(mdb, {FixtureRecord{{QStringLiteral("Name"), QStringLiteral("Keep Me")}}});
        // Well-formed and with one person, so that nothing but the refusal stands in the way of an
        // import.
        writeAll(ged, "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ged /Only/\n0 TRLR\n");
        // The first argument is the existing file, the second the name of the new link to it.
        QVERIFY(QFile::link(mdb, dir.filePath(QStringLiteral("fam-link.ged"))));
        QVERIFY(QFile::link(ged, dir.filePath(QStringLiteral("in-link.mdb"))));
        const QByteArray mdbBefore = readAll(mdb), gedBefore = readAll(ged);
        // The input is whichever file the command reads. The last row thus runs: import --force
        // in.ged in-link.mdb, where the output leads back to in.ged.
        const QString input = command == QLatin1String("export") ? mdb : ged;
        const Run r = run({command, QStringLiteral("--force"), input, dir.filePath(output)});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(why), qPrintable(r.err));
        QCOMPARE(readAll(mdb), mdbBefore);
        QCOMPARE(readAll(ged), gedBefore);
        // An export that replaced the link by a new file would leave both originals unchanged and
        // pass the comparisons above; only this check would notice.
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("fam-link.ged"))).isSymLink());
    }

    void importForceRefusesAFamilyOpenInAProgram()
    {
        const QString ged = fixture(QStringLiteral("samples/shakespeare.ged")), out = file(QStringLiteral("inuse.mdb"));
        WriteFamilyFile(out, {FixtureRecord{{QStringLiteral("Name"), QStringLiteral("Keep Me")}}});
        // Held in a variable so that the database stays open in this process while the command
        // runs.
        auto open = Database::OpenDatabase(out);
        const Run r = run({QStringLiteral("import"), QStringLiteral("--force"), ged, out});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("is open in a program and cannot be replaced.")), qPrintable(r.err));
        // Let go only after the run, which had to meet the open database, and before the names are
        // read back.
        open.reset();
        QCOMPARE(ReadNames(out), QStringList{QStringLiteral("Keep Me")});
    }

    void listPrintsNamesInStoreOrder()
    {
        const Run r = run({QStringLiteral("list"), pres_});
        QCOMPARE(r.exitCode, 0);
        // One name per line with a line break after the last as well: names A and B give "A\nB\n".
        QCOMPARE(r.out, ReadNames(pres_).join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }

    void showPrintsEveryColumn()
    {
        const QString mdb = file(QStringLiteral("show.mdb"));
        // Each value tries one thing: letters beyond ASCII and an apostrophe, a date, text with a
        // line break and quotes, and text that is empty as opposed to a column not set.
        WriteFamilyFile(mdb, {FixtureRecord{{QStringLiteral("Name"), QStringLiteral("Zoë O'Neil")}, {QStringLiteral("Sex"), QStringLiteral("Female")}, {QStringLiteral("BirthDay"), QDate(1950, 6, 15)}, {QStringLiteral("Remark"), QStringLiteral("two\n\"lines\"")}, {QStringLiteral("BornPlace"), QString(QLatin1String(""))}}});
        // The name is given in other capitals than stored, including Ë for ë, and must still be
        // found.
        Run r = run({QStringLiteral("show"), mdb, QStringLiteral("ZOË o'neil")});
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'));
        QCOMPARE(lines[0], QStringLiteral("Name: Zoë O'Neil"));
        // Plain output writes dates as month/day/year; the JSON below has the same day as
        // 1950-06-15.
        QCOMPARE(lines[2], QStringLiteral("BirthDay: 06/15/1950"));
        // Further lines of a value are indented by four spaces, which sets them apart from the
        // "Column: " lines.
        QVERIFY(r.out.contains(QStringLiteral("Remark: two\n    \"lines\"\n")));
        // A column without a value still gets its line, with nothing after the colon and space.
        QVERIFY(r.out.contains(QStringLiteral("\nSibling15: \n")));

        r = run({QStringLiteral("show"), mdb, QStringLiteral("Zoë O'Neil"), QStringLiteral("--json")});
        QCOMPARE(r.exitCode, 0);
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        // Holds only if columns without a value have a key too.
        QCOMPARE(o.size(), schema::ColumnCount);
        QCOMPARE(o.value(QStringLiteral("BirthDay")).toString(), QStringLiteral("1950-06-15"));
        QCOMPARE(o.value(QStringLiteral("Remark")).toString(), QStringLiteral("two\n\"lines\""));
        // A missing key would come back as undefined, for which isNull() is false, so this also
        // proves that the key is there.
        QVERIFY(o.value(QStringLiteral("Father")).isNull());
        QCOMPARE(o.value(QStringLiteral("BornPlace")).toString(), QString()); // empty text is no null
        QVERIFY(!o.value(QStringLiteral("BornPlace")).isNull());
        // Looked up in the raw text because the parsed object does not keep the order in which
        // keys were written.
        QVERIFY(r.out.indexOf(QStringLiteral("\"Name\"")) < r.out.indexOf(QStringLiteral("\"Sibling15\""))); // in column order

        r = run({QStringLiteral("show"), mdb, QStringLiteral("Nobody")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("no individual named 'Nobody'")), qPrintable(r.err));
    }

    // Names and remarks may hold control characters. A terminal gets them as escapes, so that
    // a name cannot retitle it, clear it or pass for two people; a pipe gets them as stored,
    // and JSON escapes them always.
    void controlCharactersOnlyEscapedOnATerminal()
    {
        const QString mdb = file(QStringLiteral("controls.mdb"));
        const QString retitle = QStringLiteral("Eve\x1b]0;owned\x07 Lee"), nul = QStringLiteral("Ann") + QChar(0) + QStringLiteral(" Lee"),
                      twoLines = QStringLiteral("Bo\nLee"), remark = QStringLiteral("first\nsecond\x1b[2J\r\u009b31m");
        WriteFamilyFile(mdb, {FixtureRecord{{QStringLiteral("Name"), retitle}, {QStringLiteral("Remark"), remark}},
                              FixtureRecord{{QStringLiteral("Name"), nul}}, FixtureRecord{{QStringLiteral("Name"), twoLines}}});
        // Refuses characters below 0x20 except the line break, and 0x7F to 0x9F: U+009B fails,
        // while ë (0xEB) passes.
        auto noControls = [](const QString& out) {
            for (const QChar c : out)
                if ((c.unicode() < 0x20 && c != QLatin1Char('\n')) || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
                    return false;
            return true;
        };

        Run r = runOnTerminal({QStringLiteral("list"), mdb});
        QCOMPARE(r.exitCode, 0);
        // In a list even the line break within a name is escaped, so three people take exactly
        // three lines.
        QCOMPARE(r.out, QStringLiteral("Eve\\x1b]0;owned\\x07 Lee\nAnn\\x00 Lee\nBo\\nLee\n"));
        r = run({QStringLiteral("list"), mdb});
        QCOMPARE(r.exitCode, 0);
        // Through the pipe the same three names take four lines, since "Bo\nLee" is written as
        // stored.
        QCOMPARE(r.out, QStringList({retitle, nul, twoLines}).join(QLatin1Char('\n')) + QLatin1Char('\n'));

        // This name can be passed on the command line; the one with a NUL could not, as an
        // argument ends there.
        r = runOnTerminal({QStringLiteral("show"), mdb, retitle});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(noControls(r.out), qPrintable(r.out));
        QVERIFY2(r.out.startsWith(QStringLiteral("Name: Eve\\x1b]0;owned\\x07 Lee\n")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("\nRemark: first\n    second\\x1b[2J\\r\\u009b31m\n")), qPrintable(r.out));
        r = run({QStringLiteral("show"), mdb, retitle});
        QVERIFY(r.out.contains(QStringLiteral("\nRemark: first\n    second\x1b[2J\r\u009b31m\n")));

        // JSON has to be the same kind of text on both outputs: free of raw controls, yet giving
        // back the stored values once parsed.
        for (bool terminal : {false, true}) {
            const QStringList args{QStringLiteral("show"), mdb, retitle, QStringLiteral("--json")};
            r = terminal ? runOnTerminal(args) : run(args);
            QCOMPARE(r.exitCode, 0);
            QVERIFY2(noControls(r.out), qPrintable(r.out));
            QJsonParseError error;
            const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
            QCOMPARE(error.error, QJsonParseError::NoError);
            QCOMPARE(o.value(QStringLiteral("Name")).toString(), retitle);
            QCOMPARE(o.value(QStringLiteral("Remark")).toString(), remark);
        }
    }

    // Output that cannot be written is no success.
    void fullOutputIsSaid()
    {
        // run() takes stdout through a pipe, so this test sets up its own process. Each write to
        // /dev/full fails as on a disk with no space.
        QProcess p;
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        p.start(program(), {QStringLiteral("list"), pres_});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QStringLiteral("lineary-cli: the output cannot be written: No space left on device.\n"));
    }

    void exportWritesTheVersionAsked()
    {
        for (const bool v7 : {false, true}) {
            const QString ged = file(v7 ? QStringLiteral("p7.ged") : QStringLiteral("p5.ged"));
            QStringList args{QStringLiteral("export"), pres_, ged};
            // The form with "=" is used here; the rows of commandLine give the value as a separate
            // argument.
            if (v7)
                args << QStringLiteral("--gedcom=7.0");
            Run r = run(args);
            QCOMPARE(r.exitCode, 0);
            QVERIFY2(r.out.startsWith(QStringLiteral("Exported 2322 people")), qPrintable(r.out));
            const QByteArray bytes = readAll(ged);
            QVERIFY(checker::checkGedcom(bytes, v7).isEmpty());
            // The file must begin with a UTF-8 byte order mark for 7.0 and must not for the other
            // version.
            QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), v7);
            // The same arguments again: now the file exists, so without --force the export must
            // refuse.
            r = run(args);
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains(QStringLiteral("Use --force")), qPrintable(r.err));
            // The << appends to args itself, so this is the same command with --force added.
            QCOMPARE(run(args << QStringLiteral("--force")).exitCode, 0);
        }
    }

    // On a full disk the export says why in the system's words and leaves no file, whole or part.
    void exportOnAFullDiskSaysWhy()
    {
        const QString ged = file(QStringLiteral("full.ged"));
        // The limit is 65536 bytes, and the export has to be larger than that for the write to
        // fail. It counts for files, not pipes, so the message still gets through.
        const Run r = run({QStringLiteral("export"), pres_, ged}, Session::Desktop, fullDiskAt(64 * 1024));
        QCOMPARE(r.exitCode, 1);
        // "File too large" is the system's text for EFBIG, the error this limit causes.
        QCOMPARE(r.err, QStringLiteral("lineary-cli: The file '%1' could not be written: File too large.\n").arg(ged));
        QVERIFY(r.out.isEmpty());
        // The leading * and QDir::Hidden also find temporary files whose names start with a dot.
        QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("*full.ged*")}, QDir::Files | QDir::Hidden), QStringList());
    }

    // A GEDCOM file of `people` people that takes the import a while.
    QString bigGedcom(int people)
    {
        QString text = QStringLiteral("0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n");
        // The one arg() fills both places: person 7 becomes @I7@ with the name Person7.
        for (int i = 0; i < people; ++i)
            text += QStringLiteral("0 @I%1@ INDI\n1 NAME Person%1 /Big/\n1 BIRT\n2 DATE 1 JAN 1900\n2 PLAC Town\n1 NOTE A note\n").arg(i);
        text += QStringLiteral("0 TRLR\n");
        // The name is fixed, so each call writes over the file of the call before.
        const QString ged = file(QStringLiteral("big.ged"));
        writeAll(ged, text.toUtf8());
        return ged;
    }

    // Asked to stop by SIGTERM or SIGHUP while it works, as by Ctrl+C, the import stops and
    // removes what it began.
    void terminatedImportLeavesNothing_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void terminatedImportLeavesNothing()
    {
        QFETCH(int, signal);
        const int people = 60000;
        const QString ged = bigGedcom(people), out = file(QStringLiteral("stopped.mdb"));
        QProcess p;
        p.start(program(), {QStringLiteral("import"), ged, out});
        QVERIFY(p.waitForStarted());
        // Waits up to 4000 times 5 ms, about 20 seconds, for the hidden temporary file. A signal
        // sent earlier could arrive before there was anything to remove.
        for (int i = 0; i < 4000 && p.state() == QProcess::Running; ++i) {
            if (!QDir(dir_.path()).entryList({QStringLiteral(".stopped.mdb.*")}, QDir::Files | QDir::Hidden).isEmpty())
                break;
            // qWait runs the event loop, through which QProcess learns that the program has ended;
            // with a plain sleep the state would stay Running.
            QTest::qWait(5);
        }
        // The import may win the race, so both outcomes are accepted, each with its own checks.
        const bool stopped = p.state() == QProcess::Running;
        if (stopped)
            ::kill(static_cast<pid_t>(p.processId()), signal);
        QVERIFY(p.waitForFinished(120000));
        if (stopped) {
            QCOMPARE(p.exitCode(), 1);
            QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QStringLiteral("lineary-cli: interrupted; no family file was written.\n"));
            // The pattern covers the family file and the temporary file beside it; neither may
            // remain.
            QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("*stopped.mdb*")}, QDir::Files | QDir::Hidden), QStringList());
        } else {
            QCOMPARE(ReadNames(out).size(), people); // it finished first: then complete
            // The next row imports to the same name without --force and would be refused if this
            // file stayed.
            QFile::remove(out);
        }
    }

    // Killed while it writes, the import leaves its temporary file at most, never OUT.
    void killedImportLeavesNoFamilyFile()
    {
        const int people = 60000;
        const QString ged = bigGedcom(people), out = file(QStringLiteral("big.mdb"));
        QProcess p;
        p.start(program(), {QStringLiteral("import"), ged, out});
        QVERIFY(p.waitForStarted());
        // Wait until it is writing its temporary file (or done), then kill it.
        for (int i = 0; i < 4000 && p.state() == QProcess::Running; ++i) {
            if (!QDir(dir_.path()).entryList({QStringLiteral(".big.mdb.*")}, QDir::Files | QDir::Hidden).isEmpty())
                break;
            QTest::qWait(5);
        }
        // Noted before the kill, after which the state no longer tells whether the import had
        // finished by itself.
        const bool killed = p.state() == QProcess::Running;
        // Sends SIGKILL, which a program cannot catch, so unlike in the test above it has no
        // chance to clean up.
        p.kill();
        // The folder is looked at only once the process is gone and can no longer write.
        p.waitForFinished();
        if (killed)
            QVERIFY(!QFileInfo::exists(out));
        else
            QCOMPARE(ReadNames(out).size(), people); // it finished first: then complete
    }
};

// Supplies main(). The moc file is included after it because a class with Q_OBJECT that is defined
// in a .cpp needs its generated code in the same file.
QTEST_MAIN(TestCli)
#include "tst_cli.moc"
