// "Check and repair..." at the window: the findings shown after the progress, Repair
// mending both sides and saying what it did, and the shown individual shown afresh.
#include "mainview/Module1.h"
#include "app/frmCheck.h"
#include "app/frmMain.h"
#include "db/NameLookups.h"
#include "platform/MsgBox.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

QStringList linesOf(const QListWidget* l)
{
    // The texts are copied out, so they can still be compared after the dialog that owns the list
    // has gone.
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

} // namespace

class TestCheckCommand : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QuietDialogs quiet_;

    std::unique_ptr<frmMain> window(AppState& st, const QString& path)
    {
        // The window is built on st by reference, so each test declares its AppState first and it
        // is destroyed last.
        auto w = std::make_unique<frmMain>(st);
        w->show();
        w->activateWindow();
        // Failures here only warn, because QVERIFY returns without a value and cannot be used in a
        // function that returns one. The wait matters for the Ctrl+R test, since shortcuts go to
        // the active window.
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("main window did not become active");
        if (!w->OpenDB(path))
            qWarning("fixture family did not open");
        EnableRecordControls(*w);
        // The record set is moved to Bob Lee first; the view is then cleared and filled from that
        // position.
        FindIndividual(w->rs(), QStringLiteral("Bob Lee"));
        ClearRecordView(*w);
        ShowRecord(*w);
        return w;
    }

private slots:
    void disabledWithoutAFamily()
    {
        AppState st;
        frmMain w(st);
        // Sent by hand, as opening the File menu would, so that whatever is tied to it has run
        // before the action is looked at.
        emit w.mnuFile->aboutToShow();
        QVERIFY(!w.mnuCheck->isEnabled());
        QCOMPARE(w.mnuCheck->text(), u("&Check and repair..."));
    }

    // Ctrl+R checks; Repair fills in the missing side and the list says what it did.
    void repairMendsAndShowsWhatItDid()
    {
        const QString path = dir_.filePath(QStringLiteral("family.mdb"));
        // Ann lists Bob as her child but Bob names no parent, which makes exactly one one-sided
        // link. Ann is female, so the repair has to enter her as the mother.
        WriteFamilyFile(path, {FixtureRecord{{u("Name"), u("Bob Lee")}, {u("Sex"), u("Male")}},
                               FixtureRecord{{u("Name"), u("Ann Lee")}, {u("Sex"), u("Female")}, {u("Child1"), u("Bob Lee")}}});
        AppState st;
        auto w = window(st, path);
        QCOMPARE(w->tName->text(), u("Bob Lee"));
        QStringList before, after;
        QString summary;
        bool repairEnabledAfter = true;
        // Set up before the key press, because the press opens a modal dialog and does not return
        // until it is closed. Everything to be compared is copied into the outer variables while
        // the dialog exists.
        whenModal<frmCheck>([&](frmCheck& d) {
            before = linesOf(d.listFindings);
            QVERIFY(d.cRepair->isEnabled());
            QTest::mouseClick(d.cRepair, Qt::LeftButton);
            after = linesOf(d.listFindings);
            summary = d.labSummary->text();
            repairEnabledAfter = d.cRepair->isEnabled();
            QTest::mouseClick(d.cClose, Qt::LeftButton);
        });
        QTest::keyClick(w.get(), Qt::Key_R, Qt::ControlModifier);
        const QString line = u("one-sided: 'Ann Lee' lists 'Bob Lee' as a child, but 'Bob Lee' names 'Ann Lee' neither as father nor as mother.");
        QCOMPARE(before, QStringList{line});
        // The finding stays in the list after the repair, with the outcome added to the same line.
        QCOMPARE(after, QStringList{line + u(" => mended: Mother of 'Bob Lee' set to 'Ann Lee'")});
        const QString copy = dir_.filePath(QStringLiteral("family.before-repair-1.mdb"));
        QCOMPARE(summary, u("1 mended, 0 left as they were. The family as it was before the repair is kept in ") + copy);
        QVERIFY(!repairEnabledAfter);
        QVERIFY(QFileInfo::exists(copy));
        // Read back from the file rather than from the window: field 8 of Bob's record now holds
        // his mother's name.
        QCOMPARE(ReadRecord(path, u("Bob Lee"))[8].toString(), u("Ann Lee"));
        // The shown individual's record was one the repair wrote.
        QCOMPARE(w->tName->text(), u("Bob Lee"));
        // The list has two rows although only one parent is known, and the mother is in the
        // second.
        QCOMPARE(w->listParent->count(), 2);
        QCOMPARE(w->listParent->item(1)->text(), u("Ann Lee"));
    }

    void soundFamilyHasNothingToRepair()
    {
        const QString path = dir_.filePath(QStringLiteral("sound.mdb"));
        // Two people without any links between them, so there is nothing that could be one-sided.
        WriteFamilyFile(path, {FixtureRecord{{u("Name"), u("Al Lee")}}, FixtureRecord{{u("Name"), u("Bo Lee")}}});
        AppState st;
        auto w = window(st, path);
        QString summary;
        // The starting values are ones the checks below reject, so the test fails if the dialog
        // never appears.
        int lines = -1;
        bool repairEnabled = true;
        whenModal<frmCheck>([&](frmCheck& d) {
            summary = d.labSummary->text();
            lines = d.listFindings->count();
            repairEnabled = d.cRepair->isEnabled();
            d.accept();
        });
        w->mnuCheck->trigger();
        QCOMPARE(summary, u("The family of 2 people is sound: nothing was found."));
        QCOMPARE(lines, 0);
        QVERIFY(!repairEnabled);
        // No copy of the family may be left behind when nothing was repaired.
        QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("sound.before-repair-1.mdb"))));
    }
};

QTEST_MAIN(TestCheckCommand)
#include "tst_checkcommand.moc"
