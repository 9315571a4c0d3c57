// The preview window the report goes to by default: page navigation, zoom, and saving
// the report as a PDF from it.
#include "platform/CommonDialog.h"
#include "reports/engine/RangeFormula.h"
#include "reports/engine/ReportEngine.h"
#include "reports/render/PageRenderer.h"
#include "reports/render/frmReportPreview.h"
#include "tests/reports/ReportFixture.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace reportfixture;
using namespace Qt::StringLiterals;

class TestPreview : public QObject {
    Q_OBJECT
    QuietDialogs quiet_;
    TestProgramDir program_;

    // Shows the report `templ` of `family` in the preview and runs `body` there; returns the
    // pages the engine produced.
    int preview(const QString& family, const QString& templ, std::function<void(frmReportPreview&)> body)
    {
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
        for (int i = 0; i < 60; ++i) {
            names << u"Member%1 Preview"_s.arg(i, 2, 10, QLatin1Char('0'));
            many.append({{u"Name"_s, names.last()}, {u"BirthDay"_s, QDate(1930, 1, 1).addDays(i)}, {u"Remark"_s, u"A line of remarks."_s}});
        }
        const QString family = program_.file(u"many.mdb"_s);
        const QString saved = program_.file(u"saved.pdf"_s);
        WriteFamilyFile(family, many);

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
            QTest::keyClick(p.windowHandle(), Qt::Key_PageDown);
            seen.visited << p.currentPage();
            p.cmdLast->click();
            seen.visited << p.currentPage();
            seen.forwardDisabledAtLast = !p.cmdNext->isEnabled() && !p.cmdLast->isEnabled();
            QTest::keyClick(p.windowHandle(), Qt::Key_PageDown);
            seen.visited << p.currentPage();
            p.txtPage->setValue(2);
            seen.visited << p.currentPage();
            p.cmdFirst->click();
            seen.visited << p.currentPage();
            seen.width100 = p.pageView->pixmap().width();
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
        engine.setSortField(0, rangeformula::sortField(rangeformula::Order::NameAscending));
        engine.setAction(1);

        QVERIFY(seen.pages >= 3);
        QCOMPARE(engine.pagesProduced(), seen.pages);
        QCOMPARE(seen.ofPages, u"of %1"_s.arg(seen.pages));
        QCOMPARE(seen.visited, (QList<int>{1, 2, 3, seen.pages, seen.pages, 2, 1}));
        QVERIFY(seen.backDisabledAtFirst);
        QVERIFY(seen.forwardDisabledAtLast);
        QVERIFY(seen.active);
        QVERIFY(qAbs(seen.width200 - 2 * seen.width100) <= 1);
        QVERIFY(qAbs(seen.width150 - 1.5 * seen.width100) <= 1);
        QCOMPARE(commondialog_test::shown().size(), 1);
        QVERIFY(commondialog_test::shown().first().save);
        QCOMPARE(pdfPages(saved), seen.pages);
        QCOMPARE(namesInOrder(pdfText(saved), names), names);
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
        commondialog_test::clear();
        bool shown = false;
        const int pages = preview(family, templ, [&](frmReportPreview& p) {
            shown = !p.pageView->pixmap().isNull();
            commondialog_test::queueFile(saved);
            p.cmdSave->click();
        });
        QVERIFY(shown);
        QCOMPARE(pdfPages(saved), pages);
        const QString text = pdfText(saved);
        for (const QString& name : scriptNames())
            QVERIFY2(readsBack(text, name), qPrintable(name));
    }
};

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
