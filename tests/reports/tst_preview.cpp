// The preview window the report goes to by default: page navigation, zoom, and saving
// the report as a PDF from it.
#include "platform/CommonDialog.h"
#include "reports/engine/RangeFormula.h"
#include "reports/engine/ReportEngine.h"
#include "reports/render/PageRenderer.h"
#include "reports/render/frmReportPreview.h"
#include "platform/MsgBox.h"
#include "tests/reports/PdfFonts.h"
#include "tests/reports/ReportFixture.h"
#include "tests/support/DiskFullAt.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QPainterPath>
#include <QRawFont>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace reportfixture;
using namespace Qt::StringLiterals;

namespace {

// Plain text and no PDF, so any write to a file holding it shows in a byte comparison. It is also
// not empty, so contentOf() of a missing file can never equal it.
const QByteArray kOldContent = "the PDF saved before\n";

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeOld(const QString& path)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(kOldContent);
}

// Hidden files are listed too, so a leftover whose name starts with a dot still shows. The list is
// sorted by name, so expected lists have to be written in that order: family.mdb, new.pdf,
// old.pdf.
QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Each test writes a family file, queues the answers for the dialogs to come, registers what is to
// be done in the preview and then starts the report. The registered body runs while setAction(1)
// is still busy with the modal window, so it has to be registered first. It copies what it sees
// into locals of the test, and the checks follow once the engine has returned. Answers are queued
// before the click that opens their dialog.
class TestPreview : public QObject {
    Q_OBJECT
    QuietDialogs quiet_;
    // One folder for all the tests that use it, so they give their files different names. Tests
    // that compare a whole folder's listing make a QTemporaryDir of their own instead.
    TestProgramDir program_;

    // Shows the report `templ` of `family` in the preview and runs `body` there; returns the
    // pages the engine produced.
    int preview(const QString& family, const QString& templ, std::function<void(frmReportPreview&)> body)
    {
        // Registered before the engine starts, because setAction(1) does not return while the
        // modal preview is open. The click on Close after the body ends that wait, so a body
        // passed to preview() must not close the window itself.
        whenModal<frmReportPreview>([body](frmReportPreview& p) {
            body(p);
            p.cmdClose->click();
        });
        ReportEngine engine(MakePageRenderer(nullptr));
        engine.setDestination(ReportEngine::ToWindow);
        engine.setDataFile(0, family);
        engine.setTemplateFile(templ);
        engine.setAction(1);
        return engine.pagesProduced();
    }

private slots:
    void navigateZoomAndSave()
    {
        QList<FixtureRecord> many;
        QStringList names;
        // The number is padded to two digits so that sorting by name gives the order of creation:
        // Member00, Member01, up to Member59. Unpadded, Member10 would sort before Member2 and
        // `names` could not serve as the expected order.
        for (int i = 0; i < 60; ++i) {
            names << u"Member%1 Preview"_s.arg(i, 2, 10, QLatin1Char('0'));
            many.append({{u"Name"_s, names.last()}, {u"BirthDay"_s, QDate(1930, 1, 1).addDays(i)}, {u"Remark"_s, u"A line of remarks."_s}});
        }
        const QString family = program_.file(u"many.mdb"_s);
        const QString saved = program_.file(u"saved.pdf"_s);
        WriteFamilyFile(family, many);

        // Filled inside the preview and checked after it has closed. A failing QCOMPARE only
        // returns from the function it stands in, so inside the lambda it would skip the click on
        // Close and leave the modal window open.
        struct Seen {
            int pages = 0;
            QList<int> visited;
            QString ofPages;
            bool active = false;
            bool backDisabledAtFirst = false, forwardDisabledAtLast = false;
            int width100 = 0, width200 = 0, width150 = 0;
        } seen;
        whenModal<frmReportPreview>([&](frmReportPreview& p) {
            p.activateWindow();
            seen.active = QTest::qWaitForWindowActive(&p); // shortcuts reach the active window only
            seen.pages = p.pageCount();
            seen.ofPages = p.labPages->text();
            seen.visited << p.currentPage();
            seen.backDisabledAtFirst = !p.cmdFirst->isEnabled() && !p.cmdPrevious->isEnabled();
            p.cmdNext->click();
            seen.visited << p.currentPage();
            // Sent to the window and not to a widget, so the key arrives as a shortcut whichever
            // control has the focus.
            QTest::keyClick(p.windowHandle(), Qt::Key_PageDown);
            seen.visited << p.currentPage();
            p.cmdLast->click();
            seen.visited << p.currentPage();
            seen.forwardDisabledAtLast = !p.cmdNext->isEnabled() && !p.cmdLast->isEnabled();
            // Already on the last page: Page Down must stay there, which is why the page count
            // appears twice in the expected list.
            QTest::keyClick(p.windowHandle(), Qt::Key_PageDown);
            seen.visited << p.currentPage();
            p.txtPage->setValue(2);
            seen.visited << p.currentPage();
            p.cmdFirst->click();
            seen.visited << p.currentPage();
            seen.width100 = p.pageView->pixmap().width();
            // From 2.0 a single zoomOut() is expected to land on 1.5. With a pixmap 800 wide at
            // first, the widths would be 1600 and then 1200.
            p.setZoom(2.0);
            seen.width200 = p.pageView->pixmap().width();
            p.zoomOut();
            seen.width150 = p.pageView->pixmap().width();
            commondialog_test::queueFile(saved);
            p.cmdSave->click();
            p.cmdClose->click();
        });
        ReportEngine engine(MakePageRenderer(nullptr));
        engine.setDestination(ReportEngine::ToWindow);
        engine.setDataFile(0, family);
        engine.setTemplateFile(u"Indlist.rpt"_s);
        // Sorted by name so that the order of the names in the saved PDF can be compared with
        // `names`.
        engine.setSortField(0, rangeformula::sortField(rangeformula::Order::NameAscending));
        engine.setAction(1);

        // The walk goes to pages 1, 2 and 3 before it jumps to the last one, so with fewer than
        // three pages the expected list below could not hold.
        QVERIFY(seen.pages >= 3);
        QCOMPARE(engine.pagesProduced(), seen.pages);
        QCOMPARE(seen.ofPages, u"of %1"_s.arg(seen.pages));
        QCOMPARE(seen.visited, (QList<int>{1, 2, 3, seen.pages, seen.pages, 2, 1}));
        QVERIFY(seen.backDisabledAtFirst);
        QVERIFY(seen.forwardDisabledAtLast);
        QVERIFY(seen.active);
        // One pixel of slack, since a pixmap's width is a whole number and the scaled width may
        // have been rounded.
        QVERIFY(qAbs(seen.width200 - 2 * seen.width100) <= 1);
        QVERIFY(qAbs(seen.width150 - 1.5 * seen.width100) <= 1);
        QCOMPARE(commondialog_test::shown().size(), 1);
        QVERIFY(commondialog_test::shown().first().save);
        QCOMPARE(pdfPages(saved), seen.pages);
        QCOMPARE(namesInOrder(pdfText(saved), names), names);
    }

    // Printing from the preview to a file, the one printer every machine has: the job and
    // the PDF carry the report's name.
    void printedJobIsNamedAfterTheReport()
    {
        const QString family = program_.file(u"family.mdb"_s);
        const QString printed = program_.file(u"printed.pdf"_s);
        WriteFamilyFile(family, reportfixture::family());
        QString jobName;
        bool printDialogSeen = false;
        preview(family, u"Indlist.rpt"_s, [&](frmReportPreview& p) {
            // Registered inside the preview's body, since the print dialog opens on top of the
            // preview, during the click on Print below.
            whenModal<QPrintDialog>([&](QPrintDialog& d) {
                printDialogSeen = true;
                d.printer()->setOutputFormat(QPrinter::PdfFormat);
                d.printer()->setOutputFileName(printed);
                // Where the dialog has a field for the file name, it gets the same path as the
                // printer, so that accepting the dialog cannot bring in a different file. A dialog
                // without the field is accepted as it is.
                if (auto* name = d.findChild<QLineEdit*>(u"filename"_s))
                    name->setText(printed);
                d.accept();
                // Copied out here because the printer is reached through the dialog, which is not
                // available once the preview has closed.
                jobName = d.printer()->docName();
            });
            p.cmdPrint->click();
        });
        QVERIFY(printDialogSeen);
        QCOMPARE(jobName, u"Detailed Report of Family Members"_s);
        QCOMPARE(pdfTitle(printed), u"Detailed Report of Family Members"_s);
    }

    void saveScriptsWithoutAFont_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::newRow("detailed report") << u"Indlist.rpt"_s;
        QTest::newRow("birthday report") << u"birthday.rpt"_s;
    }

    // Letters no installed font may have: shown on every page and saved as a valid PDF
    // whose text reads back.
    void saveScriptsWithoutAFont()
    {
        QFETCH(QString, templ);
        const QString family = program_.file(u"scripts.mdb"_s);
        const QString saved = program_.file(u"scripts.pdf"_s);
        WriteFamilyFile(family, scriptFamily());
        // The queued answers and the record of shown dialogs are shared by all tests, so what
        // earlier ones left is dropped first.
        commondialog_test::clear();
        bool shown = false;
        const int pages = preview(family, templ, [&](frmReportPreview& p) {
            shown = !p.pageView->pixmap().isNull();
            commondialog_test::queueFile(saved);
            p.cmdSave->click();
        });
        // Starts out false, so this also fails when the body never ran.
        QVERIFY(shown);
        QCOMPARE(pdfPages(saved), pages);
        const QString text = pdfText(saved);
        for (const QString& name : scriptNames())
            QVERIFY2(readsBack(text, name), qPrintable(name));
    }

    // A one-page report saved from the preview embeds its fonts cut down to the glyphs it
    // draws: a small file whose text still reads back, and whose glyphs are the installed
    // fonts' own outlines under their own ids (accented letters built of other glyphs, and
    // the missing-glyph box where no installed font has the letters), drawn by poppler
    // without complaint.
    void savedPdfEmbedsOnlyTheGlyphsItDraws()
    {
        // The added people bring in the hard cases: accented Latin letters, Greek, and a name in a
        // script that may have no installed font.
        QList<FixtureRecord> people = family();
        people.append({{u"Name"_s, u"Åsa Ström"_s}, {u"BornPlace"_s, u"Łódź"_s}, {u"Remark"_s, u"Ελένη, naïve café"_s}});
        people.append({{u"Name"_s, scriptNames().last()}});
        const QString fam = program_.file(u"glyphs.mdb"_s);
        const QString saved = program_.file(u"glyphs.pdf"_s);
        WriteFamilyFile(fam, people);
        commondialog_test::clear();
        const int pages = preview(fam, u"Indlist.rpt"_s, [&](frmReportPreview& p) {
            commondialog_test::queueFile(saved);
            p.cmdSave->click();
        });
        QCOMPARE(pages, 1);
        QVERIFY2(QFileInfo(saved).size() < 60000, qPrintable(QString::number(QFileInfo(saved).size())));

        const QString text = pdfText(saved);
        for (const QString& s : familyNames() + QStringList{u"Åsa Ström"_s, u"Łódź"_s, u"Ελένη, naïve café"_s, scriptNames().last(), u"Detailed Report of Family Members"_s})
            QVERIFY2(readsBack(text, s), qPrintable(s));

        const QStringList fonts = pdffonts::fontLines(saved);
        QVERIFY(!fonts.isEmpty());
        // Matches a row of the font list: six capitals and a plus sign before the name, the mark
        // of a subset in PDF, then yes for embedded, subset and Unicode map, then the two numbers
        // of the object. A row ending in "yes yes yes 12 0" fits; a single "no" among the three
        // fails.
        static const QRegularExpression subsetEmbeddedWithMap(QStringLiteral("^[A-Z]{6}\\+\\S+ .* yes\\s+yes\\s+yes\\s+\\d+\\s+\\d+\\s*$"));
        for (const QString& line : fonts)
            QVERIFY2(subsetEmbeddedWithMap.match(line).hasMatch(), qPrintable(line));

        const QList<pdffonts::EmbeddedFont> embedded = pdffonts::embeddedFonts(contentOf(saved));
        QCOMPARE(embedded.size(), fonts.size());
        for (const pdffonts::EmbeddedFont& e : embedded) {
            // Loaded at 100 pixels, the size set for the installed font below, so that the
            // outlines of both can be compared exactly.
            const QRawFont cut(e.program, 100);
            QVERIFY(cut.isValid());
            QFont want(cut.familyName());
            want.setStyleName(cut.styleName());
            QRawFont installed = QRawFont::fromFont(want);
            installed.setPixelSize(100);
            // Asking for a font by name can silently yield a substitute. This makes sure the
            // installed font found is the one the subset was cut from before any glyph is
            // compared.
            QCOMPARE(installed.familyName() + u' ' + installed.styleName(), cut.familyName() + u' ' + cut.styleName());
            // Without this, a font with no drawn glyphs would pass the loop below unchecked.
            QVERIFY(!e.drawn.isEmpty());
            for (quint32 g : e.drawn)
                QVERIFY2(cut.pathForGlyph(g) == installed.pathForGlyph(g), qPrintable(QString::number(g)));
            // Letters the report does not have are not in the file.
            for (const quint32 g : installed.glyphIndexesForString(u"@Ж"_s)) {
                // The three checks belong together: the glyph is not drawn, its outline is empty
                // in the embedded font, and the installed font does have one. The last shows that
                // the outline was cut out and was not blank from the start.
                QVERIFY(!e.drawn.contains(g));
                QVERIFY(cut.pathForGlyph(g).isEmpty());
                QVERIFY(!installed.pathForGlyph(g).isEmpty());
            }
        }

        const pdffonts::Rendered drawn = pdffonts::renderFirstPage(saved, 50);
        QVERIFY(!drawn.page.isNull());
        QCOMPARE(drawn.complaints, QString());
        // Counts the dark pixels: each comparison adds 1 or 0, so grey 127 counts and 128 does
        // not. It catches a page that renders without complaint but is nearly blank.
        int ink = 0;
        for (int y = 0; y < drawn.page.height(); ++y)
            for (int x = 0; x < drawn.page.width(); ++x)
                ink += qGray(drawn.page.pixel(x, y)) < 128;
        QVERIFY2(ink > 1000, qPrintable(QString::number(ink)));
    }

    // In "No, then another name" the first dialog answers old.pdf, the replace question gets No,
    // and the second dialog answers new.pdf. Only new.pdf then holds the report, and old.pdf is
    // still in the folder with its old bytes. Rows that end in Cancel list no PDF.
    void saveAsksBeforeReplacing_data()
    {
        QTest::addColumn<QStringList>("chosen"); // the file dialog's answers in turn; empty: Cancel
        QTest::addColumn<QString>("answer");     // to the replace question, when it is asked
        QTest::addColumn<QStringList>("pdfs");   // the files that end up holding the report
        QTest::addColumn<QStringList>("files");  // every file of the folder afterwards
        const QString fam = u"family.mdb"_s, old = u"old.pdf"_s, fresh = u"new.pdf"_s;
        QTest::newRow("a new name is written at once") << QStringList{fresh} << QString() << QStringList{fresh} << QStringList{fam, fresh, old};
        QTest::newRow("Yes replaces") << QStringList{old} << u"Yes"_s << QStringList{old} << QStringList{fam, old};
        QTest::newRow("No, then Cancel keeps it") << QStringList{old, QString()} << u"No"_s << QStringList{} << QStringList{fam, old};
        QTest::newRow("No, then another name") << QStringList{old, fresh} << u"No"_s << QStringList{fresh} << QStringList{fam, fresh, old};
        QTest::newRow("the family file is refused") << QStringList{fam, QString()} << QString() << QStringList{} << QStringList{fam, old};
    }

    // Save PDF over a file that exists asks first, as Save as does, and No brings the file
    // dialog back at the name it started from; the family the report reads is never replaced.
    void saveAsksBeforeReplacing()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QString, answer);
        QFETCH(QStringList, pdfs);
        QFETCH(QStringList, files);
        // A fresh folder for each row, so the listing at the end holds nothing from another row.
        QTemporaryDir dir;
        const QString family = dir.filePath(u"family.mdb"_s);
        WriteFamilyFile(family, reportfixture::family());
        const QByteArray familyBefore = contentOf(family);
        writeOld(dir.filePath(u"old.pdf"_s));
        // Never created; it is only the name the file dialog is to start from.
        const QString start = dir.filePath(u"start.pdf"_s);
        commondialog_test::clear();
        msgbox_test::clear();
        for (const QString& c : chosen) {
            if (c.isEmpty())
                commondialog_test::queueCancel();
            else
                commondialog_test::queueFile(dir.filePath(c));
        }
        // Queued only in the rows that expect the question; in the others a message box log
        // without it is part of the check.
        if (!answer.isEmpty())
            msgbox_test::queueAnswer(answer == u"Yes"_s ? MsgResult::Yes : MsgResult::No);

        const int pages = preview(family, u"Indlist.rpt"_s, [&](frmReportPreview& p) {
            p.saveDialog.FileName = start;
            p.cmdSave->click();
        });

        const auto& dialogs = commondialog_test::shown();
        // As many dialogs as queued answers: a No or a refusal must bring the dialog back, and a
        // finished save must not.
        QCOMPARE(dialogs.size(), chosen.size());
        for (const auto& d : dialogs) {
            // Holds for the second dialog too: it starts from the first name again and not from
            // the one just turned down.
            QCOMPARE(d.startName, start);
            QCOMPARE(d.title, u"Save Report as PDF"_s);
        }
        const auto& boxes = msgbox_test::shown();
        if (!answer.isEmpty()) {
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].prompt, dir.filePath(u"old.pdf"_s) + u" already exists, replace it?"_s);
            QCOMPARE(boxes[0].title, u"Save File"_s);
            QCOMPARE(boxes[0].buttons, MsgButtons::YesNo);
            QCOMPARE(boxes[0].icon, MsgIcon::Exclamation);
            // The second button of Yes and No, so pressing Enter without reading keeps the old
            // file.
            QCOMPARE(boxes[0].defaultButton, 2);
        } else if (chosen.first() == u"family.mdb"_s) {
            // Just the refusal, with OK alone: the family file never gets as far as the replace
            // question, so there is no Yes that could overwrite it.
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].prompt, QDir::toNativeSeparators(family) + u" is the family file the report reads; choose another name for the PDF."_s);
            QCOMPARE(boxes[0].buttons, MsgButtons::OK);
        } else {
            QVERIFY(boxes.isEmpty());
        }
        QCOMPARE(filesIn(dir.path()), files);
        QCOMPARE(contentOf(family), familyBefore);
        // Listing the folder shows only that old.pdf exists; comparing its bytes shows that No or
        // Cancel left it untouched.
        if (!pdfs.contains(u"old.pdf"_s))
            QCOMPARE(contentOf(dir.filePath(u"old.pdf"_s)), kOldContent);
        for (const QString& pdf : pdfs)
            QCOMPARE(pdfPages(dir.filePath(pdf)), pages);
    }

    // The disk fills up while the PDF is written over a file that was there: the user is
    // told which file and why, that file is as it was, and nothing else is left beside it.
    void saveCutShortKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString family = dir.filePath(u"family.mdb"_s);
        const QString target = dir.filePath(u"old.pdf"_s);
        WriteFamilyFile(family, reportfixture::family());
        writeOld(target);
        commondialog_test::clear();
        msgbox_test::clear();
        commondialog_test::queueFile(target);
        msgbox_test::queueAnswer(MsgResult::Yes);
        bool limited = false;
        preview(family, u"Indlist.rpt"_s, [&](frmReportPreview& p) {
            // Set up only now, after the family and the old PDF have been written, and in force
            // until the body ends, so it covers the whole save. The limit is 4096 bytes.
            DiskFullAt full(4 * 1024);
            limited = full.ok();
            p.cmdSave->click();
        });
        // If the limit could not be set, the save would succeed and the checks below would say
        // nothing about a full disk.
        QVERIFY(limited);
        const auto& boxes = msgbox_test::shown();
        // First the replace question, answered Yes, then the report of the failure. Only the start
        // of that text is compared, as the reason after the colon can vary.
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes[1].prompt.startsWith(u"Cannot write the file \""_s + target + u"\": "_s), qPrintable(boxes[1].prompt));
        QCOMPARE(boxes[1].buttons, MsgButtons::OK);
        QCOMPARE(boxes[1].icon, MsgIcon::None);
        QCOMPARE(contentOf(target), kOldContent);
        // A partly written file under any other name, hidden or not, would show up here.
        QCOMPARE(filesIn(dir.path()), (QStringList{u"family.mdb"_s, u"old.pdf"_s}));
    }
};

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
