// Editing the individual's own fields in the main window's boxes.
#include "IndividualsFixture.h"

#include "app/frmAbout.h"
#include "individuals/frmInput.h"
#include "platform/CommonDialog.h"
#include "platform/Help.h"
#include "platform/MsgBox.h"
#include "db/RecordStore.h"
#include "db/sqlite/SqliteStore.h"
#include "tests/robust/FaultVfs.h"

#include <QAccessible>
#include <QComboBox>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <sqlite3.h>

namespace {

QString n(const char* s) { return QString::fromUtf8(s); }

// The record the tests start from. He died in January, before that year's birthday, yet his age is
// expected as " 50": 2000 - 1950, the difference of the years, not the 49 full years he lived.
FixtureRecord john()
{
    return FixtureRecord{{n("Name"), n("John Smith")}, {n("Sex"), n("Male")}, {n("BirthDay"), QDate(1950, 6, 15)}, {n("BornPlace"), n("Leeds")}, {n("DeathDay"), QDate(2000, 1, 2)}, {n("DeadPlace"), n("York")}, {n("Remark"), n("Farmer")}};
}

// Looks a box up by its object name, so that the test tables can name boxes as text. findChild
// gives null for an unknown name and the callers use the result unchecked, so a name in a table
// must match a box of the window.
QWidget* box(frmMain& w, const QString& name) { return w.findChild<QWidget*>(name); }

// Replaces the box's text from the keyboard, as the user would.
void typeInto(QWidget* b, const QString& text)
{
    b->setFocus(Qt::MouseFocusReason);
    // Ctrl+A is the About command in this window, so the selection is made directly.
    if (auto* e = qobject_cast<QLineEdit*>(b))
        e->selectAll();
    else if (auto* c = qobject_cast<QComboBox*>(b))
        c->lineEdit()->selectAll();
    else if (auto* t = qobject_cast<QPlainTextEdit*>(b))
        t->selectAll();
    // Delete on the selection empties the box by a key press, so an empty text stands for a user
    // who clears the box and types nothing more.
    QTest::keyClick(b, Qt::Key_Delete);
    if (!text.isEmpty())
        QTest::keyClicks(b, text);
}

// The expected label for somebody without a death date: a space, then this year less the year of
// birth, whatever the birthday. The clock is read when the table of rows is built.
QString age(int fromYear) { return n(" ") + QString::number(QDate::currentDate().year() - fromYear); }

} // namespace

// Checks what becomes of an edit in the main window when the user leaves the box or gives a
// command. Each test opens its own family through a MainWindowFixture, so nothing carries over
// between rows. An edit is judged on up to four sides: the value in the family file, the value in
// the open recordset, the text left in the box and the messages shown. They are compared
// separately because a refused edit keeps the typed text while the stored value stays as it was.
class tst_editinplace : public QObject {
    Q_OBJECT
private slots:
    void leavingABoxStoresIt_data();
    void leavingABoxStoresIt();
    void refusedDateKeepsTheRecord_data();
    void refusedDateKeepsTheRecord();
    void noCurrentRecordStoresNothing();
    void refusedWriteShowsTheStoresText();
    void pendingEditIsStoredBeforeAShortcut_data();
    void pendingEditIsStoredBeforeAShortcut();
    void sexChosenFromTheListIsStoredBeforeAMenuCommand();
    void screenReadersGetNameAndValue();
    void refusedDateHoldsUpOnlyRecordCommands_data();
    void refusedDateHoldsUpOnlyRecordCommands();
};

void tst_editinplace::leavingABoxStoresIt_data()
{
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("ageShown");

    // A variant without a value stands for Null in the rows below. It differs from the empty text
    // that an emptied birth place stores, so the two must not be swapped.
    const QVariant null;
    QTest::newRow("sex: any text") << n("cboSex") << n("Unknown") << n("Sex") << QVariant(n("Unknown")) << n(" 50");
    // One letter is enough: "m" is completed to the choice "Male" and takes the spelling of the
    // list. "male" typed in full leaves nothing to complete, so the small letter stays.
    QTest::newRow("sex completed: the choice's own text") << n("cboSex") << n("m") << n("Sex") << QVariant(n("Male")) << n(" 50");
    QTest::newRow("sex completed from capitals") << n("cboSex") << n("FE") << n("Sex") << QVariant(n("Female")) << n(" 50");
    QTest::newRow("sex typed in full: as typed") << n("cboSex") << n("male") << n("Sex") << QVariant(n("male")) << n(" 50");
    QTest::newRow("sex matching no choice: as typed") << n("cboSex") << n("mx") << n("Sex") << QVariant(n("mx")) << n(" 50");
    QTest::newRow("sex emptied: Null") << n("cboSex") << QString() << n("Sex") << null << n(" 50");
    // The month comes first, so 6/5/1951 is 5 June. The age follows the new date at once: 2000 -
    // 1951 = 49.
    QTest::newRow("birth date, short form") << n("tBornDate") << n("6/5/1951") << n("BirthDay") << QVariant(n("1951-06-05")) << n(" 49");
    // With no birth date the label is wholly empty, without even the leading space.
    QTest::newRow("birth date emptied: Null, no age") << n("tBornDate") << QString() << n("BirthDay") << null << QString();
    QTest::newRow("death date emptied: age to this year") << n("tDeadDate") << QString() << n("DeathDay") << null << age(1950);
    QTest::newRow("death date") << n("tDeadDate") << n("03/04/2010") << n("DeathDay") << QVariant(n("2010-03-04")) << n(" 60");
    QTest::newRow("birth place emptied: empty text") << n("tBornPlace") << QString() << n("BornPlace") << QVariant(n("")) << n(" 50");
    QTest::newRow("death place") << n("tDeadPlace") << n("Paris") << n("DeadPlace") << QVariant(n("Paris")) << n(" 50");
    QTest::newRow("remarks emptied: Null") << n("tNote") << QString() << n("Remark") << null << n(" 50");
}

void tst_editinplace::leavingABoxStoresIt()
{
    QFETCH(QString, boxName);
    QFETCH(QString, typed);
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QFETCH(QString, ageShown);

    MainWindowFixture f;
    QVERIFY(f.open({john()}));
    typeInto(box(*f.w, boxName), typed);
    // Tab takes the focus out of the box, and that is what sets off the storing; typing alone is
    // not the step under test here.
    QTest::keyClick(box(*f.w, boxName), Qt::Key_Tab);

    QCOMPARE(f.stored(n("John Smith"), column), stored);
    QCOMPARE(f.w->labAge->text(), ageShown);
    QVERIFY(msgbox_test::shown().isEmpty());
}

void tst_editinplace::refusedDateKeepsTheRecord_data()
{
    // The rows fail in different ways: a month and a day out of range, a well-formed date that the
    // calendar lacks (February 2000 had 29 days), and text that is no date at all.
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::newRow("birth date 13/45/2000") << n("tBornDate") << n("BirthDay") << n("13/45/2000");
    QTest::newRow("death date 02/30/2000") << n("tDeadDate") << n("DeathDay") << n("02/30/2000");
    QTest::newRow("birth date as words") << n("tBornDate") << n("BirthDay") << n("June 1950");
}

void tst_editinplace::refusedDateKeepsTheRecord()
{
    QFETCH(QString, boxName);
    QFETCH(QString, column);
    QFETCH(QString, typed);

    MainWindowFixture f;
    QVERIFY(f.open({john()}));
    // Read before anything is typed, so that the comparison at the end is with what the file
    // really held.
    const QVariant before = f.stored(n("John Smith"), column);
    auto* b = qobject_cast<QLineEdit*>(box(*f.w, boxName));
    typeInto(b, typed);
    QTest::keyClick(b, Qt::Key_Tab);

    QCOMPARE(msgbox_test::shown().size(), 1);
    const auto shown = msgbox_test::shown().first();
    QCOMPARE(shown.prompt, n("The date format is mm/dd/yyyy."));
    QCOMPARE(shown.title, n("Date Input"));
    QCOMPARE(shown.icon, MsgIcon::Information);
    QCOMPARE(shown.buttons, MsgButtons::OK);
    // The focus may come back only once the event loop runs, so this waits for it instead of
    // asking once.
    QTRY_VERIFY(b->hasFocus());
    QCOMPARE(b->text(), typed);
    QCOMPARE(f.stored(n("John Smith"), column), before);
    // The file gives the date as ISO text while the recordset gives a QDate, so the text is
    // converted before the two are compared.
    QCOMPARE(f.w->rs().field(column), QVariant(QDate::fromString(before.toString(), Qt::ISODate)));
}

void tst_editinplace::noCurrentRecordStoresNothing()
{
    MainWindowFixture f;
    QVERIFY(f.open({john()}));
    f.w->rs().MoveNext(); // past the only record
    QVERIFY(!f.w->rs().hasCurrent());
    // The typed text is no valid date, so a date box that went on to check it would show the date
    // message. That no message appears shows that leaving a box without a current record ends
    // before the check.
    for (const char* name : {"cboSex", "tBornDate", "tBornPlace", "tDeadDate", "tDeadPlace", "tNote"}) {
        typeInto(box(*f.w, n(name)), n("13/45/2000"));
        QTest::keyClick(box(*f.w, n(name)), Qt::Key_Tab);
    }
    // The expected record comes from a second family file freshly written from the same john(), so
    // all of the record's fields are compared, not just the ones behind the boxes.
    QCOMPARE(ReadRecord(f.path, n("John Smith")), [&] {
        const QString other = TestFamilyLocation(f.dir.path(), n("same.mdb"));
        WriteFamilyFile(other, {john()});
        return ReadRecord(other, n("John Smith"));
    }());
    QVERIFY(msgbox_test::shown().isEmpty());
    QCOMPARE(f.w->tBornDate->text(), n("13/45/2000"));
}

// A store that refuses the write (here the disk refuses every change of a record) is
// reported with its own text, and the record keeps what it held, in the file and in the
// recordset.
void tst_editinplace::refusedWriteShowsTheStoresText()
{
    MainWindowFixture f;
    QVERIFY(f.open({}));
    // The family is closed and written again first, because the refusing file layer has to be
    // chosen before the file is opened, and the record itself must be written without refusals.
    f.st.closeFamily();
    WriteFamilyFile(f.path, {john()});
    const bool onServer = TestsOnPostgres();
    if (onServer)
        RefuseChanges(f.path, n("true"));
    else
        Database::setVfsName(faultvfs::name());
    QVERIFY(f.w->OpenDB(f.path));
    // Set back right after the open, so that only connections opened in between are asked to use
    // the refusing layer.
    Database::setVfsName({});
    // Declared after the fixture, so it runs before the fixture is destroyed, while the family's
    // handle can still be used. It also runs when a check below fails and returns early, which
    // keeps the refusal out of later tests.
    const auto noRefusals = qScopeGuard([&] {
        if (f.st.dbFamily && !onServer)
            faultvfs::refuseChange(sqliteHandle(*f.st.dbFamily), nullptr);
        faultvfs::reset();
    });
    // Only updates are refused; the callback answers false for inserts and deletes.
    if (!onServer)
        faultvfs::refuseChange(sqliteHandle(*f.st.dbFamily), [](int op, const faultvfs::ColumnValue&, const faultvfs::ColumnValue&) {
            return op == SQLITE_UPDATE;
        });
    // The family was opened by a direct call to OpenDB, so the test itself brings the record into
    // the boxes before typing.
    ClearRecordView(*f.w);
    ShowRecord(*f.w);
    EnableRecordControls(*f.w);

    typeInto(f.w->tBornPlace, n("Hull"));
    QTest::keyClick(f.w->tBornPlace, Qt::Key_Tab);

    QCOMPARE(msgbox_test::shown().size(), 1);
    // The server's texts name the server they come from.
    const QString refusal = onServer ? n("Database or disk is full. (server: %1)").arg(recordstore::shown(f.path))
                                     : n("Database or disk is full.");
    QCOMPARE(msgbox_test::shown().first().prompt, refusal);
    QCOMPARE(msgbox_test::shown().first().icon, MsgIcon::None);
    QCOMPARE(f.stored(n("John Smith"), n("BornPlace")), QVariant(n("Leeds")));
    QCOMPARE(f.w->rs().field(schema::BornPlace), QVariant(n("Leeds")));
    // The typed text is not thrown away, and a command does not run over it.
    QCOMPARE(f.w->tBornPlace->text(), n("Hull"));
    // The refused edit is still pending, so asking again to store it reports failure, which is the
    // caller's sign not to go on.
    QVERIFY(!f.w->StorePendingEdit());
}

void tst_editinplace::pendingEditIsStoredBeforeAShortcut_data()
{
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<MsgResult>("answer");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("remarks, Ctrl+C answered No") << n("tNote") << n("Miller") << n("Remark") << QVariant(n("Miller"))
                                                 << MsgResult::No << false;
    // The record is gone after Yes, so there is no value to look up: the column and the stored
    // value stay empty and the test skips that comparison.
    QTest::newRow("birth place, Ctrl+C answered Yes") << n("tBornPlace") << n("Hull") << QString() << QVariant()
                                                      << MsgResult::Yes << true;
    QTest::newRow("sex, Ctrl+C answered No") << n("cboSex") << n("Female") << n("Sex") << QVariant(n("Female"))
                                             << MsgResult::No << false;
}

// Ctrl+C belongs to deleting the current individual even while a text box has the focus;
// what was typed in the box is stored before the command looks at the record.
void tst_editinplace::pendingEditIsStoredBeforeAShortcut()
{
    QFETCH(QString, boxName);
    QFETCH(QString, typed);
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QFETCH(MsgResult, answer);
    QFETCH(bool, deleted);

    MainWindowFixture f;
    // The second individual is there to be shown once John is deleted.
    QVERIFY(f.open({john(), person(n("Mary Smith"))}));
    QWidget* b = box(*f.w, boxName);
    typeInto(b, typed);
    // An editable combo box may hold the focus itself or leave it to its inner line edit; both
    // count.
    QVERIFY(b->hasFocus() || b->isAncestorOf(QApplication::focusWidget()));
    // The answer has to be waiting before the key press, because the question comes up while the
    // key is being handled.
    msgbox_test::queueAnswer(answer);
    // The key goes to the focused widget, not to the window, since a text box has a use of its own
    // for Ctrl+C (copying) and could keep it from the command.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);

    QCOMPARE(msgbox_test::shown().size(), 1);
    QCOMPARE(msgbox_test::shown().first().prompt, n("Are you sure to delete John Smith's individual record?"));
    QCOMPARE(ReadNames(f.path).contains(n("John Smith")), !deleted);
    if (!deleted)
        QCOMPARE(f.stored(n("John Smith"), column), stored);
    QCOMPARE(f.w->tName->text(), deleted ? n("Mary Smith") : n("John Smith"));
}

void tst_editinplace::sexChosenFromTheListIsStoredBeforeAMenuCommand()
{
    MainWindowFixture f;
    QVERIFY(f.open({john(), person(n("Mary Smith"))}));
    f.w->cboSex->setFocus(Qt::MouseFocusReason);
    f.w->cboSex->setCurrentIndex(1); // "Female", picked from the list, not typed
    // Set up before the key press, because the command opens a modal dialog and the key press does
    // not return until that is closed. Cancel ends the command, so any change to the record comes
    // from the pending edit.
    whenModal<frmInput>([](frmInput& d) { d.cCancel->click(); });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(f.stored(n("John Smith"), n("Sex")), QVariant(n("Female")));
}

void tst_editinplace::screenReadersGetNameAndValue()
{
    MainWindowFixture f;
    QVERIFY(f.open({john()}));
    typeInto(f.w->cboSex, n("Female"));
    QTest::keyClick(f.w->cboSex, Qt::Key_Tab);

    QAccessibleInterface* sex = QAccessible::queryAccessibleInterface(f.w->cboSex);
    QVERIFY(sex);
    QCOMPARE(sex->text(QAccessible::Name), n("Sex"));
    QCOMPARE(sex->text(QAccessible::Value), n("Female"));
    QCOMPARE(sex->role(), QAccessible::ComboBox);

    // A plain label offers its text as its accessible name. Here the name must stay "Age" and the
    // number must come as the value, or a listener would hear a number without its meaning.
    QAccessibleInterface* age = QAccessible::queryAccessibleInterface(f.w->labAge);
    QVERIFY(age);
    QCOMPARE(age->text(QAccessible::Name), n("Age"));
    QCOMPARE(age->text(QAccessible::Value), n(" 50"));
    QAccessibleTextInterface* shown = age->textInterface();
    QVERIFY(shown);
    QCOMPARE(shown->text(0, shown->characterCount()), n(" 50"));
}

void tst_editinplace::refusedDateHoldsUpOnlyRecordCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("prompts"); // every message shown, in order
    QTest::addColumn<bool>("wentOn");         // the command got to its own work

    const QString date = n("The date format is mm/dd/yyyy.");
    const QString exit = n("Are you sure to exit Lineary?");
    QTest::newRow("Help: boxes untouched") << n("Help") << QStringList{} << true;
    QTest::newRow("About: boxes untouched") << n("About") << QStringList{} << true;
    // Exit and the close box show the date message and then still ask their own question, so a
    // refused date cannot trap the user in the program.
    QTest::newRow("Exit") << n("Exit") << QStringList{date, exit} << true;
    QTest::newRow("close box") << n("close") << QStringList{date, exit} << true;
    QTest::newRow("Open") << n("Open") << QStringList{date} << true;
    QTest::newRow("New") << n("New") << QStringList{date} << true;
    QTest::newRow("deleting the record stops")
        << n("Delete") << QStringList{date} << false;
}

// A birth date the box refuses is not stored; it stops the commands that work on the
// record, and no other.
void tst_editinplace::refusedDateHoldsUpOnlyRecordCommands()
{
    QFETCH(QString, command);
    QFETCH(QStringList, prompts);
    QFETCH(bool, wentOn);

    MainWindowFixture f;
    QVERIFY(f.open({john()}));
    // Day first, so the month would be 31 and the box refuses it.
    typeInto(f.w->tBornDate, n("31/12/1950"));
    QVERIFY(f.w->tBornDate->hasFocus());
    // Cleared after the typing, so that the lists hold only what the command itself brings up.
    msgbox_test::clear();
    commondialog_test::clear();
    bool went = false;
    if (command == n("Help")) {
        f.w->mnuHelp1->trigger();
        went = help_test::window() && help_test::window()->isVisible();
        if (help_test::window())
            help_test::window()->close();
    } else if (command == n("About")) {
        whenModal<frmAbout>([&](frmAbout& a) {
            went = true;
            a.close();
        });
        f.w->mnuAbout->trigger();
    } else if (command == n("Exit") || command == n("close")) {
        // Answers are taken in the order queued: OK for the date message, then No for the exit
        // question. The No keeps the window and the family open, which is what the check after the
        // command looks for.
        msgbox_test::queueAnswer(MsgResult::OK); // the date message
        msgbox_test::queueAnswer(MsgResult::No);
        if (command == n("Exit"))
            f.w->mnuExit->trigger();
        else
            f.w->close();
        went = f.w->isVisible() && f.st.familyOpen();
    } else if (command == n("Open")) {
        // The file dialog is cancelled, so having been shown once is the proof that Open went on,
        // and the family stays as it was.
        commondialog_test::queueCancel();
        f.w->mnuOpen->trigger();
        went = commondialog_test::shown().size() == 1;
    } else if (command == n("New")) {
        f.w->mnuClear->trigger();
        went = f.w->tName->text().isEmpty() && f.w->windowTitle().endsWith(n("Untitled.mdb"));
    } else {
        msgbox_test::queueAnswer(MsgResult::Yes);
        f.w->mnuDCRecord->trigger();
        went = !ReadNames(f.path).contains(n("John Smith"));
    }
    QStringList shown;
    for (const auto& m : msgbox_test::shown())
        shown << m.prompt;
    QCOMPARE(shown, prompts);
    QCOMPARE(went, wentOn);
    // Whether the command went on or stopped, the file must still hold the old birth date.
    QCOMPARE(f.stored(n("John Smith"), n("BirthDay")), QVariant(n("1950-06-15")));
}

QTEST_MAIN(tst_editinplace)
#include "tst_editinplace.moc"
