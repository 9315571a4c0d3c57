// The three delete commands of the main window and the member list's delete use.
#include "IndividualsFixture.h"
#include "MemberListRig.h"

#include "individuals/Deletion.h"
#include "individuals/frmListIndividual.h"
#include "platform/MsgBox.h"
#include "db/RecordStore.h"
#include "db/sqlite/SqliteStore.h"
#include "tests/robust/FaultVfs.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QFile>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <sqlite3.h>

namespace {

// Reads the bytes as UTF-8, so a literal in this file may hold any letter; the short name keeps
// the record tables below readable.
QString n(const char* s) { return QString::fromUtf8(s); }

// Five people linked in both directions, so deleting one has to touch several other records. The
// order counts too: Kid Lee stands right after Ann Lee, and Eve Lee is last. Old Lee has two
// children, so taking out the first shows what becomes of the second, and Eve Lee's Remark holds a
// name as plain text, which no deletion may touch.
QList<FixtureRecord> leeFamily()
{
    return {
        FixtureRecord{{n("Name"), n("Old Lee")}, {n("Child1"), n("Ted Lee")}, {n("Child2"), n("Eve Lee")}},
        FixtureRecord{{n("Name"), n("Ted Lee")}, {n("Father"), n("Old Lee")}, {n("Spouse1"), n("Ann Lee")}, {n("MarriageStart1"), QDate(1970, 5, 1)}, {n("Child1"), n("Kid Lee")}, {n("Sibling1"), n("Eve Lee")}},
        FixtureRecord{{n("Name"), n("Ann Lee")}, {n("Spouse1"), n("Ted Lee")}, {n("MarriageStart1"), QDate(1970, 5, 1)}, {n("Child1"), n("Kid Lee")}},
        FixtureRecord{{n("Name"), n("Kid Lee")}, {n("Father"), n("Ted Lee")}, {n("Mother"), n("Ann Lee")}},
        FixtureRecord{{n("Name"), n("Eve Lee")}, {n("Father"), n("Old Lee")}, {n("Sibling1"), n("Ted Lee")}, {n("Remark"), n("Ted Lee")}},
    };
}

// ShowRecord is given no name, only the window, so the recordset has to be moved to the person
// first; the view is cleared in between so that nothing of the former record stays on screen.
void show(MainWindowFixture& f, const QString& name)
{
    FindIndividual(f.w->rs(), name);
    ClearRecordView(*f.w);
    ShowRecord(*f.w);
}

// The state of a window whose family has nobody in it, the same that the fixture sets up for an
// empty family: a person can be added and nothing else done. It looks at a sample of the controls
// and at the two menus.
bool onlyIndividualEnabled(frmMain& w)
{
    return w.cIndividual->isEnabled() && !w.cboSex->isEnabled() && !w.cSibling->isEnabled() && !w.tNote->isEnabled()
           && !w.mnuRecord->menuAction()->isEnabled() && !w.mnuReports->menuAction()->isEnabled();
}

} // namespace

// The tests share one pattern: a family and window of their own, the answer queued before the
// command runs because the command asks while it is running, then a look at both the file and the
// window, since either could be right while the other is stale.
class tst_deletecommands : public QObject {
    Q_OBJECT
private slots:
    void deleteCurrent_data();
    void deleteCurrent();
    void deletingAFatherTakesHimOutOfEveryRecord();
    void aFailedReferenceRemovalDeletesNothing();
    void deletingTheOnlyIndividualLeavesAnEmptyFamily();
    void deleteAll_data();
    void deleteAll();
    void memberListDeleteUse();
    void memberListDeleteTakesOutThatLine_data();
    void memberListDeleteTakesOutThatLine();
    void memberListDeleteWhileTheListFills();
};

// The last column is whom the window shows afterwards. In file order the family is Old, Ted, Ann,
// Kid, Eve: with Ann gone the next is Kid, while Eve has nobody after her, so the view goes round
// to Old.
void tst_deletecommands::deleteCurrent_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<MsgResult>("answer");
    QTest::addColumn<QString>("shownAfter");

    QTest::newRow("answered No: nothing changes") << n("Ann Lee") << MsgResult::No << n("Ann Lee");
    QTest::newRow("the record after the deleted one") << n("Ann Lee") << MsgResult::Yes << n("Kid Lee");
    QTest::newRow("the last record: the first") << n("Eve Lee") << MsgResult::Yes << n("Old Lee");
}

void tst_deletecommands::deleteCurrent()
{
    QFETCH(QString, shown);
    QFETCH(MsgResult, answer);
    QFETCH(QString, shownAfter);

    MainWindowFixture f;
    QVERIFY(f.open(leeFamily()));
    show(f, shown);
    // Taken from the file before the command, so the later comparison also catches a change in the
    // order of the people left. After a No the list stays whole and must match as it is.
    QStringList expectedNames = ReadNames(f.path);
    if (answer == MsgResult::Yes)
        expectedNames.removeOne(shown);
    msgbox_test::queueAnswer(answer);
    f.w->mnuDCRecord->trigger();

    QCOMPARE(msgbox_test::shown().size(), 1);
    const auto m = msgbox_test::shown().first();
    QCOMPARE(m.prompt, n("Are you sure to delete ") + shown + n("'s individual record?"));
    QCOMPARE(m.title, n("Confirmation of Deletion of Individual Record"));
    QCOMPARE(m.icon, MsgIcon::Exclamation);
    QCOMPARE(m.buttons, MsgButtons::YesNo);
    QCOMPARE(m.defaultButton, 1);
    QCOMPARE(ReadNames(f.path), expectedNames);
    QCOMPARE(f.w->tName->text(), shownAfter);
    // The text box and the recordset are checked apart: if the window showed one person while the
    // recordset stood on another, the next edit would go to the wrong record.
    QCOMPARE(f.w->rs().field(schema::Name).toString(), shownAfter);
    QVERIFY(f.w->cSibling->isEnabled());
}

// The deleted name goes from every record that names it and from nowhere else: the
// children keep their mother, the remark that happens to hold the name stays.
void tst_deletecommands::deletingAFatherTakesHimOutOfEveryRecord()
{
    MainWindowFixture f;
    QVERIFY(f.open(leeFamily()));
    // The person shown is not the one deleted, so the command has to work by the name it is given
    // and then find its way back to Kid Lee.
    show(f, n("Kid Lee"));
    msgbox_test::queueAnswer(MsgResult::Yes);
    DeleteIndividual(*f.w, n("Ted Lee"));

    // stored() gives Null for a missing record as well as for an empty column. Each of the four
    // records is therefore also asked for a value that must still be there, such as Kid Lee's
    // Mother here.
    QCOMPARE(f.stored(n("Kid Lee"), n("Father")), QVariant());
    QCOMPARE(f.stored(n("Kid Lee"), n("Mother")), QVariant(n("Ann Lee")));
    QCOMPARE(f.stored(n("Ann Lee"), n("Spouse1")), QVariant());
    // The marriage date belongs to the spouse in the same numbered place, so it has to go with
    // him; left behind, it would attach itself to whoever is entered there next.
    QCOMPARE(f.stored(n("Ann Lee"), n("MarriageStart1")), QVariant());
    QCOMPARE(f.stored(n("Ann Lee"), n("Child1")), QVariant(n("Kid Lee")));
    // The children close up: Child1 was Ted and Child2 was Eve, so with Ted gone Eve moves to
    // Child1 and Child2 becomes Null, leaving no gap.
    QCOMPARE(f.stored(n("Old Lee"), n("Child1")), QVariant(n("Eve Lee")));
    QCOMPARE(f.stored(n("Old Lee"), n("Child2")), QVariant());
    QCOMPARE(f.stored(n("Eve Lee"), n("Sibling1")), QVariant());
    QCOMPARE(f.stored(n("Eve Lee"), n("Remark")), QVariant(n("Ted Lee")));
    // The window shows the individual it showed, freshly read.
    QCOMPARE(f.w->tName->text(), n("Kid Lee"));
    QCOMPARE(f.w->listParent->item(0)->text(), QString());
    QCOMPARE(f.w->listParent->item(1)->text(), n("Ann Lee"));
}

// A write refused half-way (here the disk refuses the change of a Father) must not leave
// the family naming somebody who is gone: the record and every reference stay, and the
// recordset still counts them.
void tst_deletecommands::aFailedReferenceRemovalDeletesNothing()
{
    MainWindowFixture f;
    // Opened empty only to get a window and a path. The family is then closed and written anew,
    // because the means of refusing a change must be in place before the connection under test is
    // opened.
    QVERIFY(f.open({}));
    f.st.closeFamily();
    WriteFamilyFile(f.path, leeFamily());
    const bool onServer = TestsOnPostgres();
    if (onServer)
        RefuseChanges(f.path, n("OLD.\"Father\" IS DISTINCT FROM NEW.\"Father\""));
    else
        Database::setVfsName(faultvfs::name());
    // The VFS name is set just for this opening and emptied right after it, so that the fault
    // stays with the window's own connection.
    QVERIFY(f.w->OpenDB(f.path));
    Database::setVfsName({});
    // A failed QCOMPARE returns from the test at once, so the clean-up hangs on the scope. The
    // guard is declared after the fixture and thus runs before it is destroyed, while the handle
    // can still be used; the family may be closed by then, hence the check.
    const auto noRefusals = qScopeGuard([&] {
        if (f.st.dbFamily && !onServer)
            faultvfs::refuseChange(sqliteHandle(*f.st.dbFamily), nullptr);
        faultvfs::reset();
    });
    // Only an update that changes a Father is refused, and in this family deleting Ted causes just
    // one, in Kid Lee's record. Other updates and the deletion itself pass, so whatever was
    // written before the refusal has to be undone.
    if (!onServer)
        faultvfs::refuseChange(sqliteHandle(*f.st.dbFamily), [](int op, const faultvfs::ColumnValue& before, const faultvfs::ColumnValue& after) {
            return op == SQLITE_UPDATE && before(schema::Father) != after(schema::Father);
        });
    show(f, n("Ann Lee"));
    // The fixture opened an empty family and left the record controls disabled, so they are
    // enabled by hand now that there are people.
    EnableRecordControls(*f.w);
    // Whole records are kept, not names alone: a reference removed from Ann or Old Lee before the
    // refusal would show up as a difference.
    QList<QList<QVariant>> before;
    for (const QString& name : ReadNames(f.path))
        before << ReadRecord(f.path, name);

    msgbox_test::queueAnswer(MsgResult::Yes);
    // Run through runCommand, not called directly: the refusal then ends as a message box, the
    // second after the question.
    f.w->runCommand([&] { DeleteIndividual(*f.w, n("Ted Lee")); });

    QCOMPARE(msgbox_test::shown().size(), 2);
    // The server's texts name the server they come from.
    const QString refusal = onServer ? n("Database or disk is full. (server: %1)").arg(recordstore::shown(f.path))
                                     : n("Database or disk is full.");
    QCOMPARE(msgbox_test::shown().last().prompt, refusal);
    QList<QList<QVariant>> after;
    for (const QString& name : ReadNames(f.path))
        after << ReadRecord(f.path, name);
    QCOMPARE(after, before);
    QCOMPARE(f.w->tName->text(), n("Ann Lee"));
    QCOMPARE(f.w->listSpouse->item(0)->text(), n("Ted Lee"));
    QCOMPARE(f.w->rs().RecordCount(), qint64(5));
}

void tst_deletecommands::deletingTheOnlyIndividualLeavesAnEmptyFamily()
{
    MainWindowFixture f;
    QVERIFY(f.open({person(n("John Smith"))}));
    const QString caption = f.w->windowTitle();
    // One answer for two boxes: the question takes it, and the notice that follows needs none.
    msgbox_test::queueAnswer(MsgResult::Yes);
    QTest::keyClick(f.w.get(), Qt::Key_C, Qt::ControlModifier);

    QCOMPARE(msgbox_test::shown().size(), 2);
    const auto m = msgbox_test::shown().last();
    QCOMPARE(m.prompt, n("There are no more records in the database"));
    QCOMPARE(m.title, n("Database information"));
    QCOMPARE(m.icon, MsgIcon::Information);
    QCOMPARE(ReadNames(f.path), QStringList{});
    QVERIFY(f.st.familyOpen());
    QCOMPARE(f.w->windowTitle(), caption);
    QVERIFY(f.w->tName->text().isEmpty());
    QVERIFY(onlyIndividualEnabled(*f.w));
}

void tst_deletecommands::deleteAll_data()
{
    QTest::addColumn<MsgResult>("answer");
    QTest::newRow("Yes") << MsgResult::Yes;
    QTest::newRow("No") << MsgResult::No;
}

void tst_deletecommands::deleteAll()
{
    QFETCH(MsgResult, answer);
    MainWindowFixture f;
    QVERIFY(f.open(leeFamily()));
    // A second family with the same people, beside the open one: if the command reached beyond the
    // open family, these names would go too.
    const QString other = TestFamilyLocation(f.dir.path(), n("other.mdb"));
    WriteFamilyFile(other, leeFamily());
    const QStringList before = ReadNames(f.path);
    msgbox_test::queueAnswer(answer);
    // The key goes to the note box, so the shortcut has to work from within a text field as well.
    QTest::keyClick(f.w->tNote, Qt::Key_L, Qt::ControlModifier);

    QCOMPARE(msgbox_test::shown().size(), 1);
    const auto m = msgbox_test::shown().first();
    QCOMPARE(m.prompt, n("Are you sure to delete all individual records in this family database?"));
    QCOMPARE(m.title, n("Delete Individual Records"));
    QCOMPARE(m.icon, MsgIcon::Exclamation);
    QCOMPARE(m.defaultButton, 1);
    const bool yes = answer == MsgResult::Yes;
    QCOMPARE(ReadNames(f.path), yes ? QStringList{} : before);
    QCOMPARE(ReadNames(other), before);
    QCOMPARE(f.w->tName->text().isEmpty(), yes);
    QCOMPARE(onlyIndividualEnabled(*f.w), yes);
    QVERIFY(f.st.familyOpen());
}

// Opened by "Selected individ&ual": a double-click only highlights, Delete asks and the
// list is read again whatever the answer, and it stays open until the last one is gone.
void tst_deletecommands::memberListDeleteUse()
{
    MainWindowFixture f;
    QVERIFY(f.open({person(n("Ann Lee")), person(n("Bob Lee"))}));
    QLineEdit nameBox;
    QPushButton ok;
    // A name picked in the list would land in this box, so its staying empty shows that the
    // double-click picked nothing.
    f.st.nameTargets.input = NameTarget{&nameBox, &ok};
    QStringList afterNo, afterYes, afterLast;
    bool ruleOk = false, dblClickPickedNothing = false, stillOpen = false;
    QString shownAfterYes;
    // Set up before the menu command, which does not return until the dialog closes. Results are
    // kept in variables and checked afterwards, because a QVERIFY failing in here would leave only
    // this function and the dialog would stay open.
    whenModal<frmListIndividual>([&](frmListIndividual& l) {
        ruleOk = l.deleteUse() && !l.cOK->isEnabled() && l.cDelete->isEnabled() && l.cDelete->isDefault()
                 && f.st.DeleteMode.isEmpty();
        l.cDelete->click(); // nothing highlighted: nothing happens
        const QPoint at = l.listIndividual->visualRect(l.listIndividual->model()->index(0, 0)).center();
        QTest::mouseClick(l.listIndividual->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(l.listIndividual->viewport(), Qt::LeftButton, {}, at);
        dblClickPickedNothing = l.isVisible() && nameBox.text().isEmpty() && msgbox_test::shown().isEmpty()
                                && l.highlightedRow() == 0;
        msgbox_test::queueAnswer(MsgResult::No);
        l.cDelete->click();
        afterNo = listed(l);
        clickRow(l, 0);
        msgbox_test::queueAnswer(MsgResult::Yes);
        QTest::keyClick(l.listIndividual, Qt::Key_Return); // Delete is the default button
        afterYes = listed(l);
        shownAfterYes = f.w->tName->text();
        clickRow(l, 0);
        msgbox_test::queueAnswer(MsgResult::Yes);
        l.cDelete->click();
        afterLast = listed(l);
        stillOpen = l.isVisible();
        // The number of boxes is compared rather than expected to be zero, as the earlier
        // deletions have already shown some.
        const int shownBefore = static_cast<int>(msgbox_test::shown().size());
        l.cDelete->click(); // empty list: nothing happens
        stillOpen = stillOpen && msgbox_test::shown().size() == shownBefore;
        l.cCancel->click();
    });
    f.w->mnuDSRecord->trigger();

    QVERIFY(ruleOk);
    QVERIFY(dblClickPickedNothing);
    QCOMPARE(afterNo, (QStringList{n("Ann Lee"), n("Bob Lee")}));
    QCOMPARE(afterYes, QStringList{n("Bob Lee")});
    QCOMPARE(shownAfterYes, n("Bob Lee"));
    QCOMPARE(afterLast, QStringList{});
    QVERIFY(stillOpen);
    QStringList prompts;
    for (const auto& m : msgbox_test::shown())
        prompts << m.prompt;
    // Ann is asked about twice, for the No and then the Yes; the notice comes once, after Bob, the
    // last one. The clicks with nothing highlighted add no prompt.
    QCOMPARE(prompts, (QStringList{n("Are you sure to delete Ann Lee's individual record?"),
                                   n("Are you sure to delete Ann Lee's individual record?"),
                                   n("Are you sure to delete Bob Lee's individual record?"),
                                   n("There are no more records in the database")}));
    QCOMPARE(ReadNames(f.path), QStringList{});
    QVERIFY(f.w->tName->text().isEmpty());
    QVERIFY(onlyIndividualEnabled(*f.w));
}

void tst_deletecommands::memberListDeleteTakesOutThatLine_data()
{
    QTest::addColumn<QStringList>("family");
    QTest::addColumn<int>("row");
    QTest::addColumn<MsgResult>("answer");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("current"); // the line current afterwards, none highlighted

    const QStringList lees{n("Ann Lee"), n("Bob Lee"), n("Cy Lee"), n("Dee Lee")};
    QTest::newRow("first line") << lees << 0 << MsgResult::Yes << QStringList{n("Bob Lee"), n("Cy Lee"), n("Dee Lee")} << 0;
    QTest::newRow("a middle line") << lees << 1 << MsgResult::Yes << QStringList{n("Ann Lee"), n("Cy Lee"), n("Dee Lee")} << 1;
    QTest::newRow("last line") << lees << 3 << MsgResult::Yes << QStringList{n("Ann Lee"), n("Bob Lee"), n("Cy Lee")} << 2;
    QTest::newRow("answered No") << lees << 2 << MsgResult::No << lees << 2;
    // The line's own record goes, not the first whose name equals it letter case aside.
    QTest::newRow("letter-case twin")
        << QStringList{n("Ann Lee"), n("Bob Lee"), n("ANN LEE")} << 2 << MsgResult::Yes << QStringList{n("Ann Lee"), n("Bob Lee")} << 1;
}

// A deletion takes out exactly the line of the record deleted and reads nothing again; the
// list keeps its place with nothing highlighted, and shows what the family file holds.
void tst_deletecommands::memberListDeleteTakesOutThatLine()
{
    QFETCH(QStringList, family);
    QFETCH(int, row);
    QFETCH(MsgResult, answer);
    QFETCH(QStringList, after);
    QFETCH(int, current);
    MainWindowFixture f;
    QVERIFY(f.openNames(family));
    // The dialog is built directly here, without the menu command, so the mode that gives it its
    // delete use must be set before the constructor runs.
    f.st.DeleteMode = n("DeleteRec");
    frmListIndividual l(*f.w, f.w.get());
    l.show();
    QVERIFY(QTest::qWaitForWindowExposed(&l));
    clickRow(l, row);
    QCOMPARE(l.highlightedRow(), row);
    msgbox_test::queueAnswer(answer);
    l.cDelete->click();

    QCOMPARE(listed(l), after);
    QCOMPARE(ReadNames(f.path), after);
    QCOMPARE(l.highlightedRow(), -1);
    // Current and highlighted are separate things in a list view: the current line keeps the
    // user's place for the keyboard, while no line is selected for a second Delete to act on.
    QCOMPARE(l.listIndividual->currentIndex().row(), current);
    QVERIFY(l.isVisible());
}

// Deleting a line of a long list before the rest of it has come in: the list ends with
// every other name, in order, the deleted one not among them.
void tst_deletecommands::memberListDeleteWhileTheListFills()
{
    // Enough names that the list cannot be complete on showing, and all different, so removing one
    // by name below takes out just the one deleted.
    QStringList family;
    for (int i = 0; i < 6000; ++i)
        family << n("Person %1 Lee").arg(i);
    MainWindowFixture f;
    QVERIFY(f.openNames(family));
    f.st.DeleteMode = n("DeleteRec");
    frmListIndividual l(*f.w, f.w.get());
    l.show();
    // There is no wait for the window here, unlike in the test above: waiting runs the event loop,
    // in which the rest of the names could come in.
    QVERIFY(!l.namesComplete());
    // The last line read so far, where the reading goes on from.
    const int row = l.nameCount() - 1;
    const QString name = l.nameAt(row);
    // Chosen through the model and not by a click, since a line this far down may lie outside the
    // visible part of the list.
    l.listIndividual->setCurrentIndex(l.listIndividual->model()->index(row, 0));
    msgbox_test::queueAnswer(MsgResult::Yes);
    l.cDelete->click();
    // Runs the event loop until the rest has been read, so the reading has to go on although the
    // line it had reached is gone.
    QTRY_VERIFY(l.namesComplete());

    family.removeOne(name);
    QCOMPARE(listed(l), family);
    QCOMPARE(ReadNames(f.path), family);
}

QTEST_MAIN(tst_deletecommands)
#include "tst_deletecommands.moc"
