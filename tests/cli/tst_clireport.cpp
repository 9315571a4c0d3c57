// lineary-cli report: the strings it hands the report engine are the dialogs' strings,
// wrong command lines are refused before anything is written, and the PDF it writes
// (with or without a display) holds the people the dialogs would print, in their order.
#include "tests/cli/CliRun.h"
#include "tests/reports/ReportFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace clirun;
using namespace reportfixture;
using namespace Qt::StringLiterals;

// Each slot runs the real program as a child process and judges it by exit code, by what it prints
// and by the files it leaves. The slots share dir_, where family_ is written once by
// initTestCase(); no slot may change that file, because the expected names and dates of later rows
// rest on its contents. In the rows below, exit code 2 goes with a wrong command line and 1 with a
// command that was understood but could not be carried out.
class TestCliReport : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString family_;
    QString file(const QString& n) const { return dir_.filePath(n); }
    // Kept apart from dir_ so that big.ged and big.mdb neither show up in leftovers() nor get
    // deleted by cleanup() between two rows.
    QTemporaryDir bigDir_;
    // Empty until an import has succeeded. A failed import leaves it empty, so the next call of
    // bigFamily() tries again.
    QString big_;

    // A family that takes the report a while, made once, outside the test folder. Imported,
    // as a family this size is made fastest that way.
    QString bigFamily()
    {
        if (!big_.isEmpty())
            return big_;
        QString ged = u"0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n"_s;
        // arg(i) replaces both %1 marks with the same number, so the records run from @I0@ with
        // Person0 to @I29999@ with Person29999.
        for (int i = 0; i < 30000; ++i)
            ged += u"0 @I%1@ INDI\n1 NAME Person%1 /Big/\n1 SEX M\n1 BIRT\n2 DATE 1 JAN 1900\n"_s.arg(i);
        ged += u"0 TRLR\n"_s;
        const QString gedFile = bigDir_.filePath(u"big.ged"_s), big = bigDir_.filePath(u"big.mdb"_s);
        {
            // The block ends the life of the QFile, which flushes and closes it; without that the
            // import below could read a file whose last part is still in the buffer.
            QFile f(gedFile);
            // QVERIFY returns without a value and so cannot be used in a function that returns a
            // QString. Failure goes back as an empty path, which interruptedReportLeavesNothing()
            // checks.
            if (!f.open(QIODevice::WriteOnly))
                return {};
            f.write(ged.toUtf8());
        }
        if (run({u"import"_s, gedFile, big}).exitCode == 0)
            big_ = big;
        return big_;
    }
    // What is in the test folder besides the family, hidden files included.
    QStringList leftovers() const
    {
        // Only the exact name family.mdb is taken out, so a journal or a temporary file lying next
        // to the family still counts as left over. Subfolders are not searched.
        QStringList l = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
        l.removeAll(u"family.mdb"_s);
        return l;
    }

private slots:
    // Qt Test runs this once before the other slots and skips them all if it fails, so a program
    // that was not built gives one message with its path instead of a failure in each row.
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(program()), qPrintable(program()));
        family_ = file(u"family.mdb"_s);
        WriteFamilyFile(family_, family());
    }

    // Runs after every data row, failed ones too. Slots that compare leftovers() with an exact
    // list depend on starting with nothing but the family in the folder.
    void cleanup()
    {
        for (const QString& f : leftovers())
            QFile::remove(file(f));
    }

    // The same strings the dialogs' tests expect for the same choices.
    void printsTheDialogsStrings_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("printed");
        // Builds the whole expected output. A null sort means that no SortField0 line is printed
        // at all, which is what the birthday rows expect through noSort.
        auto row = [](const char* name, const QStringList& o, const QString& formula, const QString& sort) {
            QString printed = u"SelectionFormula: "_s + formula + u"\n"_s;
            if (!sort.isNull())
                printed += u"SortField0: "_s + sort + u"\n"_s;
            QTest::newRow(name) << o << printed;
        };
        const QString none = QString(u""_s), noSort;
        row("detailed, defaults", {u"detailed"_s}, none, u"+{Individual.Name}"_s);
        row("detailed, all, Z to A", {u"detailed"_s, u"--all"_s, u"--sort"_s, u"name-desc"_s}, none, u"-{Individual.Name}"_s);
        // Both limits take in the day given: --earlier turns into <= and --later into >=, so
        // 1948-03-09 here and 1948-03-10 in the next row split the calendar with no gap and no
        // overlap.
        row("detailed, earlier, born", {u"detailed"_s, u"--earlier"_s, u"1948-03-09"_s, u"--sort"_s, u"born"_s},
            u"{Individual.BirthDay} <= date(1948, 03, 09)"_s, u"+{Individual.BirthDay}"_s);
        row("detailed, later with =, born-desc", {u"detailed"_s, u"--later=1948-03-10"_s, u"--sort=born-desc"_s},
            u"{Individual.BirthDay} >= date(1948, 03, 10)"_s, u"-{Individual.BirthDay}"_s);
        row("detailed, between, name", {u"detailed"_s, u"--between"_s, u"1900-01-01"_s, u"1949-12-31"_s, u"--sort"_s, u"name"_s},
            u"{Individual.BirthDay} in date(1900, 01, 01) to date(1949, 12, 31)"_s, u"+{Individual.Name}"_s);
        // The other rows name no family and no row names an output, so --print-formula has to work
        // without either. The date is a real leap day, which must be accepted.
        row("detailed, family file given", {u"detailed"_s, u"family.mdb"_s, u"--later"_s, u"2000-02-29"_s},
            u"{Individual.BirthDay} >= date(2000, 02, 29)"_s, u"+{Individual.Name}"_s);
        row("birthday, defaults", {u"birthday"_s}, none, noSort);
        // Year 1 is the earliest year accepted, and it keeps its four digits in the formula;
        // wrongCommandLines() has the row where year 0 is refused.
        row("birthday, earlier", {u"birthday"_s, u"--earlier"_s, u"0001-01-01"_s}, u"{Individual.BirthDay} <= date(0001, 01, 01)"_s, noSort);
        // Start after end is taken as given, as the dialog takes it: it selects nobody.
        row("birthday, start after end", {u"birthday"_s, u"--between"_s, u"1949-12-31"_s, u"1900-01-01"_s},
            u"{Individual.BirthDay} in date(1949, 12, 31) to date(1900, 01, 01)"_s, noSort);
    }

    void printsTheDialogsStrings()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, printed);
        // The output is compared as a whole, so an additional line or a missing line end fails the
        // row as surely as a wrong formula does.
        const Run r = run(QStringList{u"report"_s} + options + QStringList{u"--print-formula"_s}, Session::Console);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, printed);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    }

    void wrongCommandLines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("stderrHas");
        const QString out = u"-o"_s;
        auto row = [&](const char* name, QStringList a, const QString& err) {
            QTest::newRow(name) << a << err;
        };
        row("no arguments", {u"report"_s}, u"Usage: lineary-cli report detailed|birthday FAMILY.mdb -o OUT.pdf"_s);
        row("no such report", {u"report"_s, u"monthly"_s, u"f.mdb"_s, out, u"o.pdf"_s}, u"there is no report 'monthly'"_s);
        row("no output", {u"report"_s, u"detailed"_s, u"f.mdb"_s}, u"-o OUT.pdf is missing"_s);
        row("output without value", {u"report"_s, u"detailed"_s, u"f.mdb"_s, out}, u"option '--output' needs a value"_s);
        row("day 30 of February", {u"report"_s, u"detailed"_s, u"f.mdb"_s, out, u"o.pdf"_s, u"--earlier"_s, u"1950-02-30"_s},
            u"'1950-02-30' is not a date; write dates as YYYY-MM-DD"_s);
        row("month first", {u"report"_s, u"birthday"_s, u"f.mdb"_s, out, u"o.pdf"_s, u"--later"_s, u"03/09/1948"_s}, u"'03/09/1948' is not a date"_s);
        row("digits missing", {u"report"_s, u"birthday"_s, u"f.mdb"_s, out, u"o.pdf"_s, u"--later"_s, u"1948-3-9"_s}, u"'1948-3-9' is not a date"_s);
        row("year 0", {u"report"_s, u"birthday"_s, u"f.mdb"_s, out, u"o.pdf"_s, u"--later"_s, u"0000-01-01"_s}, u"'0000-01-01' is not a date"_s);
        // Rows with --print-formula show that dates and range options are checked in that mode
        // too, although nothing would be written.
        row("bad end of between", {u"report"_s, u"detailed"_s, u"--print-formula"_s, u"--between"_s, u"1900-01-01"_s, u"1949-13-01"_s},
            u"'1949-13-01' is not a date"_s);
        row("between with one date", {u"report"_s, u"detailed"_s, u"f.mdb"_s, out, u"o.pdf"_s, u"--between"_s, u"1900-01-01"_s},
            u"option '--between' needs 2 values"_s);
        row("two ranges", {u"report"_s, u"detailed"_s, u"f.mdb"_s, out, u"o.pdf"_s, u"--all"_s, u"--later"_s, u"1900-01-01"_s},
            u"give one range option"_s);
        // Repeating one option counts as two ranges; the later value does not silently replace the
        // earlier one.
        row("one range twice", {u"report"_s, u"detailed"_s, u"--print-formula"_s, u"--later"_s, u"1900-01-01"_s, u"--later"_s, u"1950-01-01"_s},
            u"give one range option"_s);
        row("unknown order", {u"report"_s, u"detailed"_s, u"f.mdb"_s, out, u"o.pdf"_s, u"--sort"_s, u"age"_s},
            u"--sort takes name, name-desc, born or born-desc"_s);
        row("order of the birthday report", {u"report"_s, u"birthday"_s, u"f.mdb"_s, out, u"o.pdf"_s, u"--sort"_s, u"name"_s},
            u"--sort is for the detailed report"_s);
        row("short option unknown", {u"report"_s, u"detailed"_s, u"f.mdb"_s, u"-x"_s}, u"unknown option '-x'"_s);
    }

    void wrongCommandLines()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, stderrHas);
        // The rows name f.mdb and o.pdf without a folder. With the test folder as the current one,
        // a file written by mistake lands where leftovers() looks. No slot creates f.mdb, so the
        // complaint about the command line has to come before any about a missing family.
        QDir::setCurrent(dir_.path());
        const Run r = run(args, Session::Console);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(stderrHas), qPrintable(r.err));
        QVERIFY2(r.err.contains(u"Try 'lineary-cli report --help'"_s), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(leftovers(), QStringList());
    }

    void writesTheReport_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<Session>("session");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("names");
        const QString detailed = u"Detailed Report of Family Members"_s, birthday = u"Birthday Report of Family Members"_s;
        QTest::newRow("detailed, all, no display")
            << QStringList{u"detailed"_s} << Session::Console << detailed
            << QStringList{u"Anna Berg"_s, u"Carl Dahl"_s, u"Eva Fors"_s, u"Gustav Holm"_s, u"Ida Jansson"_s, u"Karl Lund"_s, u"Lena Moberg"_s};
        QTest::newRow("detailed, earlier, Z to A, on the display")
            << QStringList{u"detailed"_s, u"--earlier"_s, u"1948-03-09"_s, u"--sort"_s, u"name-desc"_s} << Session::Desktop << detailed
            << QStringList{u"Lena Moberg"_s, u"Eva Fors"_s, u"Anna Berg"_s};
        // Eva Fors is listed here from 1900-01-01 on, and replacesAReportOnlyWhenForced() gets her
        // with --earlier 1900-01-01, so she was born on that very day and shows that both ends of
        // a range are included. Lena Moberg was born before it and drops out.
        QTest::newRow("detailed, between, born-desc, display gone")
            << QStringList{u"detailed"_s, u"--between"_s, u"1900-01-01"_s, u"1949-12-31"_s, u"--sort"_s, u"born-desc"_s} << Session::StaleDisplay << detailed
            << QStringList{u"Gustav Holm"_s, u"Carl Dahl"_s, u"Anna Berg"_s, u"Eva Fors"_s};
        // This report does not go by date of birth: Lena Moberg, born before 1900, comes after
        // Gustav Holm, born in 1948 or later. Karl Lund appears in neither the --earlier
        // 1948-03-09 row nor the --later 1948-03-10 row, which together cover every date, so only
        // a report without a range lists him.
        QTest::newRow("birthday, all")
            << QStringList{u"birthday"_s} << Session::Console << birthday
            << QStringList{u"Eva Fors"_s, u"Ida Jansson"_s, u"Anna Berg"_s, u"Carl Dahl"_s, u"Gustav Holm"_s, u"Lena Moberg"_s, u"Karl Lund"_s};
        QTest::newRow("birthday, later") << QStringList{u"birthday"_s, u"--later"_s, u"1948-03-10"_s} << Session::Console << birthday
                                         << QStringList{u"Ida Jansson"_s, u"Carl Dahl"_s, u"Gustav Holm"_s};
        // A range that selects nobody is no error: the program still succeeds and writes one page
        // with the title and the family's file name.
        QTest::newRow("birthday, start after end")
            << QStringList{u"birthday"_s, u"--between"_s, u"1949-12-31"_s, u"1900-01-01"_s} << Session::Console << birthday << QStringList{};
    }

    void writesTheReport()
    {
        QFETCH(QStringList, options);
        QFETCH(Session, session);
        QFETCH(QString, title);
        QFETCH(QStringList, names);
        const QString pdf = file(u"out.pdf"_s);
        // The first entry of options is the kind of report and has to stand right after "report";
        // the rest follows the output, so options are also read after the file names.
        QStringList args{u"report"_s, options.first(), family_, u"-o"_s, pdf};
        args += options.mid(1);
        const Run r = run(args, session);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(r.out, u"Wrote 1 page to %1.\n"_s.arg(pdf));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(title), qPrintable(text));
        QVERIFY2(text.contains(u"family.mdb"_s), qPrintable(text));
        QCOMPARE(namesInOrder(text, familyNames()), names);
        // The finished PDF must be alone in the folder, so the temporary file used while writing
        // has to be gone on success as well.
        QCOMPARE(leftovers(), QStringList{u"out.pdf"_s});
    }

    void failuresSayWhyAndWriteNothing_data()
    {
        QTest::addColumn<QString>("familyFile");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("stderrHas");
        QTest::newRow("no family file") << u"missing.mdb"_s << u"out.pdf"_s << u"lineary-cli: Cannot find the data file"_s;
        QTest::newRow("no such folder") << u"family.mdb"_s << u"nowhere/out.pdf"_s << u"lineary-cli: the folder"_s;
        // Only the program's prefix is expected here, as the row does not fix the wording of the
        // reason.
        QTest::newRow("family file is no family") << u"junk.mdb"_s << u"out.pdf"_s << u"lineary-cli: "_s;
    }

    void failuresSayWhyAndWriteNothing()
    {
        QFETCH(QString, familyFile);
        QFETCH(QString, output);
        QFETCH(QString, stderrHas);
        // Written for every row, not just the one that reads it, which is why the list of
        // leftovers at the end is the same for all three.
        QFile junk(file(u"junk.mdb"_s));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a family file at all");
        junk.close();
        const Run r = run({u"report"_s, u"detailed"_s, file(familyFile), u"-o"_s, file(output)}, Session::Console);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith(stderrHas), qPrintable(r.err));
        QVERIFY2(!r.err.contains(u".part"_s), qPrintable(r.err)); // the user hears of their own file only
        QCOMPARE(leftovers(), QStringList{u"junk.mdb"_s});
    }

    void replacesAReportOnlyWhenForced()
    {
        const QString pdf = file(u"out.pdf"_s);
        // The first report is narrowed to two people on purpose. The later runs select all seven,
        // so the number of names in the PDF tells whether the old file is still there or has been
        // replaced.
        QCOMPARE(run({u"report"_s, u"detailed"_s, family_, u"-o"_s, pdf, u"--earlier"_s, u"1900-01-01"_s}, Session::Console).exitCode, 0);
        QCOMPARE(namesInOrder(pdfText(pdf), familyNames()), (QStringList{u"Eva Fors"_s, u"Lena Moberg"_s}));

        Run r = run({u"report"_s, u"detailed"_s, family_, u"-o"_s, pdf}, Session::Console);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(u"already exists. Use --force to replace it."_s), qPrintable(r.err));
        QCOMPARE(namesInOrder(pdfText(pdf), familyNames()).size(), 2);

        r = run({u"report"_s, u"detailed"_s, family_, u"--output"_s, pdf, u"--force"_s}, Session::Console);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(namesInOrder(pdfText(pdf), familyNames()).size(), 7);
        QCOMPARE(leftovers(), QStringList{u"out.pdf"_s});
    }

    void neverWritesOverTheFamily()
    {
        // The "/./" makes the output differ from family_ as text while naming the same file, so
        // comparing the two strings would not be enough to notice it. --force is given to show
        // that it does not lift this refusal.
        const Run r = run({u"report"_s, u"detailed"_s, family_, u"-o"_s, dir_.path() + u"/./family.mdb"_s, u"--force"_s}, Session::Console);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(u"is the family file itself"_s), qPrintable(r.err));
        QCOMPARE(ReadNames(family_), familyNames());
        QCOMPARE(leftovers(), QStringList());
    }

    // Ctrl+C, SIGTERM or SIGHUP while a long report is written leaves neither the report
    // nor a part of it.
    void interruptedReportLeavesNothing_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("Ctrl+C") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void interruptedReportLeavesNothing()
    {
        QFETCH(int, signal);
        const QString big = bigFamily(), pdf = file(u"big.pdf"_s);
        QVERIFY(!big.isEmpty());
        // Started directly and not through run(), because the signal has to be sent while the
        // program is still working, and that needs its process id.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"DISPLAY"_s);
        p.setProcessEnvironment(env);
        p.start(program(), {u"report"_s, u"detailed"_s, big, u"-o"_s, pdf});
        QVERIFY(p.waitForStarted());
        // Wait until it writes its temporary file (or is done), then interrupt it.
        for (int i = 0; i < 12000 && p.state() == QProcess::Running; ++i) {
            // The temporary file starts with a dot, so QDir::Hidden is needed to see it. At 12000
            // rounds of 5 ms the wait ends after about a minute, even if no such file turns up.
            if (!QDir(dir_.path()).entryList({u".big.pdf.*"_s}, QDir::Files | QDir::Hidden).isEmpty())
                break;
            // qWait() keeps the event loop going, which lets p.state() change when the program
            // ends by itself; a plain sleep would leave it at Running.
            QTest::qWait(5);
        }
        const bool interrupted = p.state() == QProcess::Running;
        if (interrupted)
            ::kill(static_cast<pid_t>(p.processId()), signal);
        QVERIFY(p.waitForFinished(120000));
        if (interrupted) {
            // A process killed by the signal itself would be reported as CrashExit. NormalExit
            // shows that the program caught the signal, cleaned up and left by its own exit, with
            // 130 for SIGINT, 143 for SIGTERM and 129 for SIGHUP.
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QCOMPARE(p.exitCode(), 128 + signal);
            QCOMPARE(leftovers(), QStringList());
        } else {
            QCOMPARE(p.exitCode(), 0); // it finished first: then the report is whole
            QVERIFY(pdfPages(pdf) > 1);
        }
    }

    void helpNamesEveryOption()
    {
        // Both ways of asking have to give the complete text; on failure the message is the option
        // that was not found.
        for (const QStringList& args : {QStringList{u"report"_s, u"--help"_s}, QStringList{u"help"_s, u"report"_s}}) {
            const Run r = run(args, Session::Console);
            QCOMPARE(r.exitCode, 0);
            for (const char* o : {"--all", "--earlier DATE", "--later DATE", "--between START END", "--sort ORDER", "-o, --output",
                                  "--force", "--print-formula", "name-desc", "born-desc"})
                QVERIFY2(r.out.contains(QLatin1String(o)), o);
        }
        QVERIFY(run({u"--help"_s}).out.contains(u"  report  write the detailed or the birthday report as a PDF"_s));
    }
};

QTEST_MAIN(TestCliReport)
#include "tst_clireport.moc"
