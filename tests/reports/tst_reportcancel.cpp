// A long report can be stopped: the Cancel button (or Escape) of its progress window stops
// it in whatever it is doing, from reading the family to the last page, and nothing of it
// is left: no PDF, no preview, no half-saved file; the user is told it was cancelled. The
// same holds for saving and printing from the preview.
#include "mainview/Module1.h"
#include "app/frmMain.h"
#include "platform/CommonDialog.h"
#include "platform/MsgBox.h"
#include "reports/engine/ReportEngine.h"
#include "reports/frmReports.h"
#include "reports/render/PageRenderer.h"
#include "reports/render/ReportProgressWindow.h"
#include "reports/render/frmReportPreview.h"
#include "tests/reports/ReportFixture.h"

#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

using namespace reportfixture;
using namespace Qt::StringLiterals;

namespace {

// Enough members for a few dozen pages, stored out of name order.
QList<FixtureRecord> largerFamily()
{
    QList<FixtureRecord> out;
    for (int i = 0; i < 100; ++i)
        out.append({{u"Name"_s, u"Member%1 Cancel"_s.arg((i * 37) % 100, 3, 10, QLatin1Char('0'))},
                    {u"BirthDay"_s, QDate(1900, 1, 1).addDays(i * 37)},
                    {u"Remark"_s, u"Two lines\nof remarks."_s}});
    return out;
}

QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name); }

bool progressWindowLeft()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QProgressDialog*>(w) && w->isVisible())
            return true;
    return false;
}

// Presses Cancel (its button, or Escape) in the report's progress window once the window
// says `label`; the progress window hands itself over at every step, after handing out the
// events, so every phase is met on the way whatever the speed or load of the machine.
class CancelPress {
public:
    struct Seen {
        bool pressed = false;
        QString title, button, label;
        bool modal = false;
    };

    CancelPress(const QString& label, bool escape) : label_(label),
                                                     escape_(escape)
    {
        reportprogress_test::everyStep([this](QProgressDialog& d) { look(d); });
    }
    ~CancelPress() { reportprogress_test::everyStep({}); }
    CancelPress(const CancelPress&) = delete;
    CancelPress& operator=(const CancelPress&) = delete;
    const Seen& seen() const { return seen_; }

private:
    void look(QProgressDialog& d)
    {
        if (seen_.pressed || QApplication::activeModalWidget() != &d || !d.isVisible() || !d.labelText().startsWith(label_))
            return;
        seen_.title = d.windowTitle();
        seen_.label = d.labelText();
        seen_.modal = d.windowModality() == Qt::ApplicationModal;
        auto* cancel = d.findChild<QPushButton*>();
        seen_.button = cancel ? cancel->text() : QString();
        if (escape_)
            QTest::keyClick(&d, Qt::Key_Escape);
        else if (cancel)
            QTest::mouseClick(cancel, Qt::LeftButton);
        seen_.pressed = true;
    }

    QString label_;
    bool escape_;
    Seen seen_;
};

} // namespace

class TestReportCancel : public QObject {
    Q_OBJECT
    QuietDialogs quiet_;
    std::unique_ptr<TestProgramDir> program_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<frmMain> main_;
    QString family_;

    // The preview of the detailed report, with `body` run in it.
    void preview(std::function<void(frmReportPreview&)> body)
    {
        whenModal<frmReportPreview>([body](frmReportPreview& p) {
            body(p);
            p.cmdClose->click();
        });
        ReportEngine engine(MakePageRenderer(nullptr));
        engine.setDestination(ReportEngine::ToWindow);
        engine.setDataFile(0, family_);
        engine.setTemplateFile(u"Indlist.rpt"_s);
        engine.setAction(1);
    }

private slots:
    void init()
    {
        program_ = std::make_unique<TestProgramDir>();
        family_ = program_->file(u"family.mdb"_s);
        WriteFamilyFile(family_, largerFamily());
        state_ = std::make_unique<AppState>();
        main_ = std::make_unique<frmMain>(*state_);
        main_->show();
        QVERIFY(main_->OpenDB(family_));
        main_->CMDialog1.FileName = family_;
        EnableRecordControls(*main_);
        msgbox_test::clear();
        commondialog_test::clear();
    }

    void cleanup()
    {
        reportengine_test::disable();
        reportengine_test::clear();
        main_.reset();
        state_.reset();
        program_.reset();
    }

    // From the report dialog's OK: the report stops in the phase it is in when Cancel is
    // pressed; there is neither a preview nor a PDF, the dialog stays open, and the user
    // reads why nothing came.
    void cancelStopsTheReport_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("toPreview");
        QTest::newRow("reading the family") << u"Reading the family..."_s << false << false;
        QTest::newRow("sorting, by Escape") << u"Sorting the records..."_s << true << false;
        QTest::newRow("laying out, before the preview") << u"Laying out the report..."_s << false << true;
        QTest::newRow("writing the pages") << u"Writing page 3 of "_s << false << false;
    }

    void cancelStopsTheReport()
    {
        QFETCH(QString, label);
        QFETCH(bool, escape);
        QFETCH(bool, toPreview);
        const QString pdf = program_->file(u"report.pdf"_s);
        // Under test the preview is written to a PDF instead; without that the real preview
        // would come.
        reportengine_test::enable(toPreview ? QString() : pdf);
        bool previewShown = false;
        // The preview never comes, so this watch outlives the case: once the case is over
        // it must leave alone the preview of the next case (and this case's stack).
        QObject thisCase;
        if (toPreview)
            whenModal<frmReportPreview>([&previewShown, alive = QPointer<QObject>(&thisCase)](frmReportPreview& p) {
                if (!alive)
                    return;
                previewShown = true;
                p.cmdClose->click();
            });
        const QStringList before = filesIn(program_->path());
        frmReports dialog(*main_);
        dialog.show();
        CancelPress press(label, escape);
        dialog.cmdOK->click();

        QVERIFY(press.seen().pressed);
        QCOMPARE(press.seen().title, u"Lineary"_s);
        QCOMPARE(press.seen().button, u"&Cancel"_s);
        QVERIFY(press.seen().modal);
        QVERIFY(!previewShown);
        QVERIFY(!progressWindowLeft());
        QCOMPARE(filesIn(program_->path()), before);
        QCOMPARE(msgbox_test::shown().size(), 1);
        const auto& m = msgbox_test::shown().first();
        QCOMPARE(m.prompt, u"The report was cancelled."_s);
        QCOMPARE(m.title, u"Lineary"_s);
        QCOMPARE(m.icon, MsgIcon::None);
        QCOMPARE(m.buttons, MsgButtons::OK);
        QVERIFY(dialog.isVisible());

        // Nothing of the stopped run is left in the way of the next.
        msgbox_test::clear();
        reportengine_test::enable(pdf);
        dialog.cmdOK->click();
        QVERIFY(msgbox_test::shown().isEmpty());
        QCOMPARE(pdfPages(pdf), dialog.Report1.pagesProduced());
    }

    // Saving from the preview: a file that was there stays as it was, a new name is never
    // made, and no temporary file is left beside it.
    void cancelSavingFromThePreview_data()
    {
        QTest::addColumn<bool>("replacing");
        QTest::newRow("a new file") << false;
        QTest::newRow("over a file that was there") << true;
    }

    void cancelSavingFromThePreview()
    {
        QFETCH(bool, replacing);
        QTemporaryDir dir;
        const QString target = dir.filePath(u"saved.pdf"_s);
        if (replacing) {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the PDF saved before\n");
            msgbox_test::queueAnswer(MsgResult::Yes); // replace it
        }
        bool pressed = false;
        preview([&](frmReportPreview& p) {
            commondialog_test::queueFile(target);
            CancelPress press(u"Writing page 2 of "_s, false);
            p.cmdSave->click();
            pressed = press.seen().pressed;
        });
        QVERIFY(pressed);
        QVERIFY(!progressWindowLeft());
        QCOMPARE(msgbox_test::shown().last().prompt, u"Saving was cancelled; no file was written."_s);
        QCOMPARE(filesIn(dir.path()), replacing ? QStringList{u"saved.pdf"_s} : QStringList());
        if (replacing) {
            QFile old(target);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("the PDF saved before\n"));
        }
    }

    // Printing from the preview stops between two pages; a print into a file leaves none.
    void cancelPrintingFromThePreview()
    {
        QTemporaryDir dir;
        const QString printed = dir.filePath(u"printed.pdf"_s);
        bool pressed = false;
        preview([&](frmReportPreview& p) {
            whenModal<QPrintDialog>([&](QPrintDialog& d) {
                d.printer()->setOutputFormat(QPrinter::PdfFormat);
                d.printer()->setOutputFileName(printed);
                if (auto* name = d.findChild<QLineEdit*>(u"filename"_s))
                    name->setText(printed);
                d.accept();
            });
            CancelPress press(u"Printing page 2 of "_s, false);
            p.cmdPrint->click();
            pressed = press.seen().pressed;
        });
        QVERIFY(pressed);
        QVERIFY(!progressWindowLeft());
        QCOMPARE(msgbox_test::shown().last().prompt, u"Printing was cancelled."_s);
        QCOMPARE(filesIn(dir.path()), QStringList());
    }
};

QTEST_MAIN(TestReportCancel)
#include "tst_reportcancel.moc"
