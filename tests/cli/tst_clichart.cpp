// lineary-cli chart: the file it writes is the chart the window saves for the same
// person, in each of the three formats, without a display; names without a record and
// wrong command lines are refused and write nothing.
#include "mainview/Module1.h"
#include "app/frmMain.h"
#include "chart/ChartColours.h"
#include "chart/ChartLayout.h"
#include "chart/frmChart.h"
#include "db/Database.h"
#include "platform/CommonDialog.h"
#include "tests/cli/CliRun.h"
#include "tests/reports/ReportFixture.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>
#include <unistd.h>

using namespace clirun;
using namespace Qt::StringLiterals;
using chart::BoxId;
namespace cc = chartcolour;

namespace {

// Anna Berg with relatives that have records (father, sister, husband) and some that
// have none (mother, daughter), so that the boxes differ in ink and ground.
QList<FixtureRecord> bergFamily()
{
    return {
        {{u"Name"_s, u"Anna Berg"_s}, {u"Sex"_s, u"Female"_s}, {u"Father"_s, u"Olof Berg"_s}, {u"Mother"_s, u"Maria Berg"_s}, {u"Sibling1"_s, u"Britt Berg"_s}, {u"Spouse1"_s, u"Per Nyberg"_s}, {u"Child1"_s, u"Sara Nyberg"_s}},
        {{u"Name"_s, u"Olof Berg"_s}, {u"Sex"_s, u"Male"_s}, {u"Child1"_s, u"Anna Berg"_s}},
        {{u"Name"_s, u"Britt Berg"_s}, {u"Sex"_s, u"Female"_s}},
        {{u"Name"_s, u"Per Nyberg"_s}, {u"Sex"_s, u"Male"_s}},
    };
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QRect pixelsOf(BoxId id) { return chart::toDevice(chart::layoutOf(id).twips, 300.0 / chart::TwipsPerInch); }

// How many pixels inside `r` (its edges left out) have exactly colour `c`.
int pixelsIn(const QImage& img, const QRect& r, QRgb c)
{
    int n = 0;
    for (int y = r.top() + 6; y < r.bottom() - 6; ++y)
        for (int x = r.left() + 6; x < r.right() - 6; ++x)
            n += img.pixel(x, y) == c ? 1 : 0;
    return n;
}

} // namespace

class TestCliChart : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString family_;
    QString file(const QString& n) const { return dir_.filePath(n); }
    QStringList leftovers() const
    {
        QStringList l = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
        l.removeAll(u"family.mdb"_s);
        return l;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(program()), qPrintable(program()));
        family_ = file(u"family.mdb"_s);
        WriteFamilyFile(family_, bergFamily());
    }

    void cleanup()
    {
        for (const QString& f : leftovers())
            QFile::remove(file(f));
    }

    // Drawn without a display, the PNG is the one the chart window's menu saves, pixel
    // for pixel; its boxes show the family's people in their colours.
    void pngIsTheWindowsChart()
    {
        const QString cli = file(u"cli.png"_s), window = file(u"window.png"_s);
        const Run r = run({u"chart"_s, family_, u"anna BERG"_s, u"-o"_s, cli}, Session::Console);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(r.out, u"Wrote Anna Berg's Kin Chart to %1.\n"_s.arg(cli));

        const QImage img(cli);
        QCOMPARE(img.size(), QSize(1953, 1228)); // 9375 x 5895 twips at 300 dots per inch
        const QRgb white = qRgb(255, 255, 255), grey = QColor(192, 192, 192).rgb(), blue = qRgb(0, 0, 255), red = qRgb(255, 0, 0);
        const QRgb text = cc::resolve(cc::WindowText, QGuiApplication::palette()).rgb();
        struct Box {
            BoxId id;
            QRgb ink; // 0: none
        };
        // The centre and her sister in red (women with records), father and husband in blue,
        // the daughter without a record in the text colour, the mother's box red by its place.
        for (const Box& b : {Box{BoxId::tS0, red}, Box{chart::siblingBox(0), red}, Box{BoxId::tA1, blue}, Box{chart::spouseBox(0), blue},
                             Box{chart::childBox(0), text}, Box{BoxId::tA2, red}}) {
            QVERIFY2(pixelsIn(img, pixelsOf(b.id), b.ink) > 30, chart::layoutOf(b.id).name);
            QVERIFY2(pixelsIn(img, pixelsOf(b.id), white) > 100, chart::layoutOf(b.id).name);
        }
        // No grandparents: their boxes are all grey.
        const QRect empty = pixelsOf(chart::grandparentBox(1));
        QCOMPARE(pixelsIn(img, empty, grey), (empty.width() - 13) * (empty.height() - 13));

        AppState st;
        {
            frmMain w(st);
            w.show();
            QVERIFY(w.OpenDB(family_));
            QVERIFY(FindIndividual(w.rs(), u"Anna Berg"_s));
            ClearRecordView(w);
            ShowRecord(w);
            EnableRecordControls(w);
            QuietDialogs quiet;
            frmChart c(w);
            commondialog_test::queueFile(window);
            c.mnuSavePng->trigger();
        }
        st.closeFamily();
        const QImage drawn(window);
        QCOMPARE(drawn.size(), img.size());
        QVERIFY(drawn.convertToFormat(QImage::Format_RGB32) == img.convertToFormat(QImage::Format_RGB32));
    }

    void writesEachFormat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Session>("session");
        QTest::newRow("pdf") << u"chart.pdf"_s << Session::Console;
        QTest::newRow("svg, display gone") << u"chart.svg"_s << Session::StaleDisplay;
        QTest::newRow("PNG in capitals, on the display") << u"chart.PNG"_s << Session::Desktop;
    }

    void writesEachFormat()
    {
        QFETCH(QString, name);
        QFETCH(Session, session);
        const QString out = file(name);
        const Run r = run({u"chart"_s, family_, u"Anna Berg"_s, u"--output"_s, out}, session);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(leftovers(), QStringList{name});
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        if (name.endsWith(u".pdf"_s)) {
            QCOMPARE(reportfixture::pdfPages(out), 1);
            const QString text = reportfixture::pdfText(out);
            for (const QString& n : {u"Anna Berg's Kin Chart"_s, u"Olof Berg"_s, u"Maria Berg"_s, u"Per Nyberg"_s, u"Sara Nyberg"_s})
                QVERIFY2(text.contains(n), qPrintable(text));
        } else if (name.endsWith(u".svg"_s)) {
            // At the window's design size, 15 twips to the pixel.
            QVERIFY(bytes.contains("<svg"));
            QVERIFY(bytes.contains("viewBox=\"0 0 625 393\""));
            QVERIFY(bytes.contains("<title>Anna Berg's Kin Chart</title>"));
            QVERIFY(bytes.contains("Britt Berg"));
        } else {
            QVERIFY(bytes.startsWith("\x89PNG"));
            QCOMPARE(QImage::fromData(bytes).size(), QSize(1953, 1228));
        }
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stderrHas");
        const QString fam = u"family.mdb"_s, anna = u"Anna Berg"_s, o = u"-o"_s;
        QTest::newRow("no record") << QStringList{fam, u"Maria Berg"_s, o, u"c.png"_s} << 1
                                   << u"lineary-cli: no individual named 'Maria Berg' in family.mdb."_s;
        QTest::newRow("no family file") << QStringList{u"none.mdb"_s, anna, o, u"c.png"_s} << 1 << u"lineary-cli: "_s;
        QTest::newRow("no such folder") << QStringList{fam, anna, o, u"nowhere/c.png"_s} << 1 << u"lineary-cli: the folder"_s;
        QTest::newRow("other format") << QStringList{fam, anna, o, u"c.jpg"_s} << 2 << u"written as .pdf, .png or .svg, not 'c.jpg'"_s;
        QTest::newRow("no output") << QStringList{fam, anna} << 2 << u"-o OUT.pdf, OUT.png or OUT.svg is missing"_s;
        QTest::newRow("no name") << QStringList{fam, o, u"c.png"_s} << 2 << u"it takes the family file and a name"_s;
        QTest::newRow("unknown option") << QStringList{fam, anna, o, u"c.png"_s, u"--dpi"_s, u"96"_s} << 2 << u"unknown option '--dpi'"_s;
    }

    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, stderrHas);
        QDir::setCurrent(dir_.path());
        const Run r = run(QStringList{u"chart"_s} + args, Session::Console);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(stderrHas), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(leftovers(), QStringList());
    }

    void keepsAnExistingFileUnlessForced()
    {
        const QString out = file(u"c.svg"_s);
        QFile f(out);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("mine");
        f.close();
        Run r = run({u"chart"_s, family_, u"Anna Berg"_s, u"-o"_s, out}, Session::Console);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(u"already exists. Use --force to replace it."_s), qPrintable(r.err));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("mine"));
        f.close();
        r = run({u"chart"_s, family_, u"Anna Berg"_s, u"-o"_s, out, u"--force"_s}, Session::Console);
        QCOMPARE(r.exitCode, 0);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("<svg"));
        QCOMPARE(leftovers(), QStringList{u"c.svg"_s});
    }

    // A name is words in the SVG, never markup: a script, or a picture fetched from the net,
    // in a name stays text of a well-formed file, in the title and in the boxes alike.
    void svgHoldsNamesAsText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written"); // as the file reads
        for (const QString& name : {u"Eve <script>alert(document.cookie)</script> Berg"_s, u"<image href=\"https://example.org/x.png\"/> & Berg"_s})
            QTest::newRow(qPrintable(name)) << name << name;
        // XML cannot hold these even escaped: the file marks where they were.
        QTest::newRow("control characters") << u"Eve\x01\x1b]0;owned\x07 Berg"_s << u"Eve\uFFFD\uFFFD]0;owned\uFFFD Berg"_s;
    }

    void svgHoldsNamesAsText()
    {
        QFETCH(QString, name);
        QFETCH(QString, written);
        const QString family = file(u"hostile.mdb"_s), out = file(u"hostile.svg"_s);
        WriteFamilyFile(family, {{{u"Name"_s, name}, {u"Sex"_s, u"Female"_s}, {u"Spouse1"_s, u"Per Nyberg"_s}},
                                 {{u"Name"_s, u"Per Nyberg"_s}, {u"Sex"_s, u"Male"_s}, {u"Spouse1"_s, name}}});
        const Run r = run({u"chart"_s, family, name, u"-o"_s, out}, Session::Console);
        QFile::remove(family);
        QCOMPARE(r.exitCode, 0);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(f.readAll());
        QStringList elements;
        QString titleRead, drawn;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            elements << xml.name().toString();
            if (xml.name() == u"title"_s)
                titleRead = xml.readElementText();
            else if (xml.name() == u"text"_s)
                drawn += xml.readElementText() + u"\n"_s;
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QVERIFY(!elements.contains(u"script"_s));
        QVERIFY(!elements.contains(u"image"_s));
        QCOMPARE(titleRead, written + u"'s Kin Chart"_s);
        QVERIFY2(drawn.contains(written + u"\n"_s), qPrintable(drawn));
        QVERIFY2(drawn.contains(u"Per Nyberg\n"_s), qPrintable(drawn));
    }

    // On a full disk the chart is not reported written: the run fails, says why in the
    // system's words, and leaves no file, whole or part.
    void fullDiskIsSaid_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* n : {"c.pdf", "c.png", "c.svg"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }

    void fullDiskIsSaid()
    {
        QFETCH(QString, name);
        const QString out = file(name);
        const Run r = run({u"chart"_s, family_, u"Anna Berg"_s, u"-o"_s, out}, Session::Console, fullDiskAt(4096));
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, u"lineary-cli: %1 cannot be written: File too large.\n"_s.arg(out));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(leftovers(), QStringList());
    }

    // The temporary file is made afresh under a name nobody can know: a link planted where
    // it used to be made (".OUT.PID.part") is not written through, and once its process is
    // gone the next run clears it away.
    void plantedLinkIsNotWrittenThrough()
    {
        const QString out = file(u"c.svg"_s), victim = file(u"victim.txt"_s);
        writeFile(victim, "precious");
        const QByteArray linkPrefix = QFile::encodeName(file(u".c.svg."_s)), target = QFile::encodeName(victim);
        // In the started process, before the program runs: its own number is known there.
        // It runs on a small stack of its own, so the name is put together in static memory.
        const InChild plant = [linkPrefix, target] {
            static char path[4096];
            char digits[24];
            int n = 0;
            for (long pid = ::getpid(); pid > 0; pid /= 10)
                digits[n++] = static_cast<char>('0' + pid % 10);
            size_t at = 0;
            for (qsizetype i = 0; i < linkPrefix.size() && at < sizeof path - 32; ++i)
                path[at++] = linkPrefix[i];
            while (n > 0)
                path[at++] = digits[--n];
            for (const char* t = ".part"; *t; ++t)
                path[at++] = *t;
            path[at] = '\0';
            if (::symlink(target.constData(), path) != 0)
                ::_exit(99);
        };
        Run r = run({u"chart"_s, family_, u"Anna Berg"_s, u"-o"_s, out}, Session::Console, plant);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(bytesOf(victim), QByteArray("precious"));
        QVERIFY(bytesOf(out).contains("<svg"));
        QStringList left = leftovers();
        QCOMPARE(left.size(), 3);
        const QString link = left.takeFirst();
        QVERIFY2(QRegularExpression(u"^\\.c\\.svg\\.\\d+\\.part$"_s).match(link).hasMatch(), qPrintable(link));
        QCOMPARE(QFileInfo(file(link)).symLinkTarget(), victim);
        QCOMPARE(left, (QStringList{u"c.svg"_s, u"victim.txt"_s}));

        r = run({u"chart"_s, family_, u"Anna Berg"_s, u"-o"_s, out, u"--force"_s}, Session::Console);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(leftovers(), (QStringList{u"c.svg"_s, u"victim.txt"_s}));
        QCOMPARE(bytesOf(victim), QByteArray("precious"));
    }

    // Temporary files beside OUT whose process is gone are removed by the next run; those
    // of a process still running and those of other files stay.
    void staleTemporariesAreRemoved()
    {
        QProcess ended;
        ended.start(u"true"_s);
        QVERIFY(ended.waitForStarted());
        const qint64 gone = ended.processId();
        QVERIFY(ended.waitForFinished());
        const qint64 alive = QCoreApplication::applicationPid();
        const QStringList stale{u".c.png.%1.part"_s.arg(gone), u".c.png.%1.k3J9xQ2aLm.part"_s.arg(gone)};
        const QStringList kept{u".c.png.%1.Zr8wQe1TbY.part"_s.arg(alive), u".d.png.%1.part"_s.arg(gone)};
        for (const QString& n : stale + kept)
            writeFile(file(n), "left over");
        const Run r = run({u"chart"_s, family_, u"Anna Berg"_s, u"-o"_s, file(u"c.png"_s)}, Session::Console);
        QCOMPARE(r.exitCode, 0);
        QStringList expected = kept + QStringList{u"c.png"_s};
        expected.sort();
        QCOMPARE(leftovers(), expected);
    }

    // The chart reads the family through the record store, which one program holds at a time.
    void familyOpenElsewhereIsSaid()
    {
        auto held = Database::OpenDatabase(family_);
        const Run r = run({u"chart"_s, family_, u"Anna Berg"_s, u"-o"_s, file(u"c.png"_s)}, Session::Console);
        held->Close();
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(u"it is open in another program."_s), qPrintable(r.err));
        QCOMPARE(leftovers(), QStringList());
    }
};

QTEST_MAIN(TestCliChart)
#include "tst_clichart.moc"
