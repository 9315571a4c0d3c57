// The test rig's whenModal watchdog: a watch acts only on its own case's dialogs, and a
// dialog nobody closes still ends its case, with a failure that says which dialog it was.
// Each scenario runs in a child process of this same program, so that a scenario meant to
// fail can fail there and be judged here.
#include "tests/support/TestSupport.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QProgressDialog>
#include <QTest>

namespace {

// A short timeout: the watch's deadline is then the watchdog's own grace on top of it.
constexpr int kShort = 10;
// Comfortably past a kShort watch's deadline, however late a loaded machine fires it.
constexpr int kPastShortDeadline = kShort + 2000 + 1500;

// Opens a modal dialog that only its own timer closes (accepted) once `clock` has run
// `waitMs`; what it returns says whether anyone else closed it first.
int execUntil(QDialog& d, const QElapsedTimer& clock, qint64 waitMs)
{
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &d, [&] {
        if (clock.elapsed() >= waitMs)
            d.accept();
    });
    tick.start(20);
    return d.exec();
}

class OuterDialog : public QDialog {
    Q_OBJECT
};
class InnerDialog : public QDialog {
    Q_OBJECT

public:
    using QDialog::QDialog;
};

QString n(const char* s) { return QString::fromUtf8(s); }

} // namespace

// The scenarios, run in the child. Test functions share what they need through members:
// the rig's faults show only across cases.
class ModalWatchScenarios : public QObject {
    Q_OBJECT
    QElapsedTimer armed_;
    bool strayBodyRan_ = false;

private slots:
    void dialogHandled()
    {
        armed_.start();
        whenModal<QDialog>([](QDialog& d) { d.accept(); }, kShort);
        QDialog d;
        QCOMPARE(d.exec(), int(QDialog::Accepted));
    }
    // Runs after dialogHandled: its watch's deadline passes while this dialog is open.
    void laterCaseDialogKept()
    {
        QDialog d;
        QCOMPARE(execUntil(d, armed_, kPastShortDeadline), int(QDialog::Accepted));
    }

    void dialogNeverOpened()
    {
        whenModal<QDialog>([this](QDialog& d) {
            strayBodyRan_ = true;
            d.reject();
        });
    }
    // Runs after dialogNeverOpened, whose poll would still be looking for a QDialog.
    void laterCaseDialogNotDriven()
    {
        QDialog d;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(execUntil(d, clock, 300), int(QDialog::Accepted));
        QVERIFY(!strayBodyRan_);
    }

    void secondDialogOutlivesFirstWatch()
    {
        QElapsedTimer clock;
        clock.start();
        whenModal<QDialog>([](QDialog& d) { d.accept(); }, kShort);
        QDialog first;
        QCOMPARE(first.exec(), int(QDialog::Accepted));
        QDialog second;
        QCOMPARE(execUntil(second, clock, kPastShortDeadline), int(QDialog::Accepted));
    }

    // The outer dialog's body waits inside the inner dialog, which has a watch of its own.
    void innerDialogOutlivesOuterDeadline()
    {
        QElapsedTimer clock;
        clock.start();
        int inner = -1;
        whenModal<OuterDialog>(
            [&](OuterDialog& outer) {
                InnerDialog d(&outer);
                whenModal<InnerDialog>([](InnerDialog&) {});
                inner = execUntil(d, clock, kPastShortDeadline);
                outer.accept();
            },
            kShort);
        OuterDialog outer;
        QCOMPARE(outer.exec(), int(QDialog::Accepted));
        QCOMPARE(inner, int(QDialog::Accepted));
    }

    // Meant to fail: nothing closes the dialog but the watchdog.
    void dialogLeftOpen()
    {
        whenModal<QDialog>([](QDialog&) {}, kShort);
        QDialog d;
        d.exec();
    }
    // Meant to fail: the dialog waited for never comes, another one stays open instead.
    void otherDialogLeftOpen()
    {
        whenModal<QProgressDialog>([](QProgressDialog& d) { d.cancel(); }, kShort);
        QDialog d;
        d.setObjectName(QStringLiteral("unexpected"));
        d.exec();
    }
};

class TestModalWatch : public QObject {
    Q_OBJECT

    struct Run {
        bool finished = false;
        int exitCode = -1;
        QString output;
    };
    static Run runScenarios(const QStringList& functions)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LINEARY_MODALWATCH_SCENARIOS"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), functions);
        Run run;
        // Generous: what is checked is that it ends at all, not how soon.
        run.finished = child.waitForFinished(120000);
        if (!run.finished)
            child.kill(), child.waitForFinished();
        run.exitCode = child.exitCode();
        run.output = QString::fromUtf8(child.readAll());
        return run;
    }

private slots:
    void watchesKeepToTheirOwnDialogs_data()
    {
        QTest::addColumn<QStringList>("functions");
        QTest::newRow("an earlier case's watch") << QStringList{n("dialogHandled"), n("laterCaseDialogKept")};
        QTest::newRow("an earlier case's poll") << QStringList{n("dialogNeverOpened"), n("laterCaseDialogNotDriven")};
        QTest::newRow("a handled watch in the same case") << QStringList{n("secondDialogOutlivesFirstWatch")};
        QTest::newRow("an outer dialog's watch") << QStringList{n("innerDialogOutlivesOuterDeadline")};
    }
    void watchesKeepToTheirOwnDialogs()
    {
        QFETCH(QStringList, functions);
        const Run run = runScenarios(functions);
        QVERIFY2(run.finished, qPrintable(run.output));
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        QVERIFY2(!run.output.contains(QLatin1String("watchdog"), Qt::CaseInsensitive), qPrintable(run.output));
    }

    void dialogLeftOpenFailsItsCase_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("told");
        QTest::newRow("its own dialog") << n("dialogLeftOpen") << n("watchdog: QDialog was still open");
        QTest::newRow("another dialog") << n("otherDialogLeftOpen")
                                        << n("watchdog: no QProgressDialog opened; QDialog \"unexpected\" was open instead");
    }
    void dialogLeftOpenFailsItsCase()
    {
        QFETCH(QString, function);
        QFETCH(QString, told);
        const Run run = runScenarios({function});
        QVERIFY2(run.finished, qPrintable(run.output));
        QVERIFY2(run.exitCode == 1, qPrintable(run.output));
        QVERIFY2(run.output.contains(QLatin1String("FAIL!  : ModalWatchScenarios::") + function), qPrintable(run.output));
        QVERIFY2(run.output.contains(told), qPrintable(run.output));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("LINEARY_MODALWATCH_SCENARIOS")) {
        ModalWatchScenarios scenarios;
        return QTest::qExec(&scenarios, argc, argv);
    }
    TestModalWatch test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_modalwatch.moc"
