// The report preview on a small screen: at a scale factor of 1.6 the 1280 x 1024 test
// screen has 800 x 640 logical pixels, less than a page at its opening size, and the
// preview must still open within the screen with every button on it.
#include "reports/engine/ReportEngine.h"
#include "reports/render/PageRenderer.h"
#include "reports/render/frmReportPreview.h"
#include "tests/reports/ReportFixture.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace reportfixture;
using namespace Qt::StringLiterals;

class TestPreviewScreen : public QObject {
    Q_OBJECT
    QuietDialogs quiet_;
    TestProgramDir program_;

private slots:
    void opensWithinTheAvailableArea()
    {
        const QString family = program_.file(u"family.mdb"_s);
        WriteFamilyFile(family, reportfixture::family());
        QRect available, frame;
        QList<QRect> buttons;
        whenModal<frmReportPreview>([&](frmReportPreview& p) {
            if (!QTest::qWaitForWindowExposed(&p))
                qWarning("the preview was not exposed");
            available = p.screen()->availableGeometry();
            frame = p.frameGeometry();
            for (QPushButton* b : {p.cmdFirst, p.cmdLast, p.cmdPrint, p.cmdSave, p.cmdClose})
                buttons << QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
            p.cmdClose->click();
        });
        ReportEngine engine(MakePageRenderer(nullptr));
        engine.setDestination(ReportEngine::ToWindow);
        engine.setDataFile(0, family);
        engine.setTemplateFile(u"Indlist.rpt"_s);
        engine.setAction(1);

        QVERIFY(available.height() < 1000); // the scale factor took hold
        QVERIFY2(available.contains(frame), qPrintable(u"%1,%2 %3x%4"_s.arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
        for (const QRect& b : buttons)
            QVERIFY(available.contains(b));
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_SCALE_FACTOR", "1.6");
    QApplication app(argc, argv);
    TestPreviewScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_previewscreen.moc"
