// The name entry dialog in its four modes, the "In&dividual" and Find commands, and the
// sex prompt asked for every person created.
#include "IndividualsFixture.h"

#include "individuals/frmInput.h"
#include "individuals/frmListIndividual.h"
#include "individuals/frmSex.h"
#include "platform/MsgBox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>

namespace {

QString n(const char* s) { return QString::fromUtf8(s); }

QStringList lines(const QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

} // namespace

// Each test builds its own MainWindowFixture, so the family file and the state in st start fresh
// for every data row. Whole commands are started from the main window, with the dialog steps
// handed to whenModal beforehand; the narrower tests set st.InputMode and build frmInput or frmSex
// directly, and so see the flags just as the dialog leaves them.
class tst_nameentry : public QObject {
    Q_OBJECT
private slots:
    void individualShowsOrCreates_data();
    void individualShowsOrCreates();
    void findKeepsTheDialogOpenForAMissingName_data();
    void findKeepsTheDialogOpenForAMissingName();
    void relativeModes_data();
    void relativeModes();
    void cancelAndFrameClose_data();
    void cancelAndFrameClose();
    void selectPicksIntoTheNameBox();
    void addPersonGivesUpAfterThreeRetries();
    void sexPromptQuestion_data();
    void sexPromptQuestion();
    void sexPromptForARelativeLeavesTheSexBox();
};

// An existing name is matched without regard to letter case or outer blanks and comes back in its
// stored spelling, so "  jOHN smith " shows "John Smith". A new name is stored trimmed: "  Peter
// Smith  " becomes "Peter Smith".
void tst_nameentry::individualShowsOrCreates_data()
{
    QTest::addColumn<QList<FixtureRecord>>("family");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sexChoice"); // "" no choice, "-" no prompt expected
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QVariant>("storedSex");

    const QList<FixtureRecord> two{person(n("Mary Smith"), n("Female")), person(n("John Smith"), n("Male"))};
    QTest::newRow("existing name in other letter case") << two << n("  jOHN smith ") << n("-") << n("John Smith") << QVariant(n("Male"));
    QTest::newRow("new name while another is shown") << two << n("  Peter Smith  ") << n("Female") << n("Peter Smith") << QVariant(n("Female"));
    QTest::newRow("new name on an empty family") << QList<FixtureRecord>{} << n("Ann Lee") << n("Male") << n("Ann Lee") << QVariant(n("Male"));
    // The prompt is still expected here, since only "-" means none. Command1 is pressed with
    // neither button set, and the stored Sex must then be Null, not an empty text.
    QTest::newRow("no sex chosen") << two << n("Kim Lee") << QString() << n("Kim Lee") << QVariant();
}

void tst_nameentry::individualShowsOrCreates()
{
    QFETCH(QList<FixtureRecord>, family);
    QFETCH(QString, typed);
    QFETCH(QString, sexChoice);
    QFETCH(QString, shown);
    QFETCH(QVariant, storedSex);

    MainWindowFixture f;
    QVERIFY(f.open(family));
    const QStringList before = ReadNames(f.path);
    // The empty family has no Mary Smith, so this read and the later one both come back empty and
    // still compare equal; in the other rows they show that a bystander's record is left alone.
    const QList<QVariant> maryBefore = ReadRecord(f.path, n("Mary Smith"));
    bool asked = false;
    QString question;
    QString sexBoxAfterChoice;
    // The body is queued before the click further down, because the dialog is modal and the click
    // does not return until the command is over.
    whenModal<frmInput>([&](frmInput& d) {
        QCOMPARE(d.windowTitle(), n("Enter Individual's Name"));
        QCOMPARE(d.cIndividual->isEnabled(), !family.isEmpty());
        QTest::keyClicks(d.tInputName, typed);
        // Queued before Return is pressed: the sex prompt opens while that key press is still
        // being handled, so it could not be answered from any later line of this body.
        whenModal<frmSex>([&](frmSex& s) {
            asked = true;
            question = s.Label1->text();
            if (sexChoice == n("Male"))
                s.optMale->setChecked(true);
            else if (sexChoice == n("Female"))
                s.optFemale->setChecked(true);
            s.Command1->click();
            // Read while the command is still running, so the choice must have reached the main
            // window's box from the prompt itself and not only from the record being shown again.
            sexBoxAfterChoice = f.w->cboSex->currentText();
        });
        QTest::keyClick(d.tInputName, Qt::Key_Return);
    });
    f.w->cIndividual->click();

    QCOMPARE(asked, sexChoice != n("-"));
    if (asked) {
        // The question quotes the text as typed, so the blanks around "  Peter Smith  " stay in it
        // although the record is stored without them.
        QCOMPARE(question, n("Please select sex for ") + typed + n("."));
        QCOMPARE(sexBoxAfterChoice, sexChoice);
        QCOMPARE(ReadNames(f.path), before + QStringList{shown});
    } else {
        QCOMPARE(ReadNames(f.path), before);
    }
    QCOMPARE(f.stored(shown, n("Sex")), storedSex);
    QCOMPARE(f.w->tName->text(), shown);
    QCOMPARE(f.w->rs().field(schema::Name).toString(), shown);
    QCOMPARE(f.w->cboSex->currentText(), storedSex.toString());
    QCOMPARE(ReadRecord(f.path, n("Mary Smith")), maryBefore);
    QVERIFY(f.w->cSibling->isEnabled());
    QVERIFY(f.w->mnuRecord->menuAction()->isEnabled());
    QVERIFY(f.st.InputMode.isEmpty());
    QVERIFY(f.st.ICFlag.isEmpty());
    QVERIFY(msgbox_test::shown().isEmpty());
}

void tst_nameentry::findKeepsTheDialogOpenForAMissingName_data()
{
    QTest::addColumn<bool>("thenCancel");
    QTest::newRow("then a name that is there") << false;
    QTest::newRow("then Cancel") << true;
}

void tst_nameentry::findKeepsTheDialogOpenForAMissingName()
{
    QFETCH(bool, thenCancel);
    MainWindowFixture f;
    QVERIFY(f.open({person(n("John Smith")), person(n("Mary Smith"))}));
    bool stayedOpen = false;
    whenModal<frmInput>([&](frmInput& d) {
        d.tInputName->setText(n(" Jon Smith "));
        d.cOK->click();
        // The box must keep the blanks the user typed, while the message checked below names the
        // trimmed "Jon Smith".
        stayedOpen = d.isVisible() && d.tInputName->text() == n(" Jon Smith ");
        if (thenCancel) {
            d.cCancel->click();
            // Cancel has already closed the dialog, so the second attempt must not run on it.
            return;
        }
        d.tInputName->setText(n("mary smith"));
        d.cOK->click();
    });
    QTest::keyClick(f.w.get(), Qt::Key_F, Qt::ControlModifier);

    QVERIFY(stayedOpen);
    QCOMPARE(msgbox_test::shown().size(), 1);
    const auto m = msgbox_test::shown().first();
    QCOMPARE(m.prompt, n("The individual record of Jon Smith is not in the database. Make sure the spelling is correct."));
    QCOMPARE(m.title, n("Find Individual Record"));
    QCOMPARE(m.icon, MsgIcon::Information);
    // John Smith is the first record and so the one shown after opening. Cancel leaves him there,
    // and "mary smith" finds the other record in spite of its small letters.
    QCOMPARE(f.w->tName->text(), thenCancel ? n("John Smith") : n("Mary Smith"));
    QCOMPARE(f.w->rs().field(schema::Name).toString(), f.w->tName->text());
    // The Find command empties the flag its Cancel set, so the next command starts afresh.
    QVERIFY(f.st.ICFlag.isEmpty());
    // Only a successful search empties the mode; after Cancel it still reads "FindRec", although
    // the flag is already cleared.
    QCOMPARE(f.st.InputMode, thenCancel ? n("FindRec") : QString());
    QCOMPARE(ReadNames(f.path).size(), 2);
}

// An accepted name that already has a record sets the flag to "ICPressed"; one without a record
// leaves it empty. Letter case counts in the duplicate check but not in the record lookup: "anna
// smith" passes beside the listed "Anna Smith", while "bob smith" does find Bob Smith's record.
void tst_nameentry::relativeModes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // empty: accepted
    QTest::addColumn<QString>("flag");

    const QString sibDup = n("The current individual already has a brother/sister with the same name.");
    const QString childDup = n("The current individual already has a child with the same name.");
    QTest::newRow("sibling already listed") << n("Sibling") << n("Anna Smith") << sibDup << QString();
    QTest::newRow("sibling in other letter case") << n("Sibling") << n("anna smith") << QString() << QString();
    QTest::newRow("sibling with a record") << n("Sibling") << n("  Bob Smith ") << QString() << n("ICPressed");
    QTest::newRow("child already listed") << n("Child") << n("Tom Smith") << childDup << QString();
    QTest::newRow("child with a record") << n("Child") << n("bob smith") << QString() << n("ICPressed");
    QTest::newRow("new child") << n("Child") << n("Amy Smith") << QString() << QString();
    // The duplicate check looks at the names already listed, not at the individual himself, so he
    // is accepted, and the flag follows from his own record.
    QTest::newRow("own name is not refused") << n("Child") << n("John Smith") << QString() << n("ICPressed");
}

void tst_nameentry::relativeModes()
{
    QFETCH(QString, mode);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, flag);

    MainWindowFixture f;
    FixtureRecord john = person(n("John Smith"));
    john.insert(n("Sibling1"), n("Anna Smith"));
    john.insert(n("Child1"), n("Tom Smith"));
    QVERIFY(f.open({person(n("Bob Smith")), john}));
    FindIndividual(f.w->rs(), n("John Smith"));
    ClearRecordView(*f.w);
    ShowRecord(*f.w);
    const bool sibling = mode == n("Sibling");
    // Slot 1 is taken by Anna or Tom in the fixture, so slot 2 is the first free one.
    const QString column = sibling ? n("Sibling2") : n("Child2");
    QListWidget* list = sibling ? f.w->listSibling : f.w->listChild;
    const QStringList listBefore = lines(list);

    // The mode has to be in place before the dialog is built and shown, since its title and the
    // prefilled surname depend on it.
    f.st.InputMode = mode;
    frmInput d(*f.w);
    d.show();
    QCOMPARE(d.windowTitle(), sibling ? n("Add John Smith's Brother/Sister") : n("Add John Smith's Child"));
    QCOMPARE(d.tInputName->text(), n(" Smith"));
    // With the cursor in front of the blank, typing "Amy" gives "Amy Smith". Selected text would
    // be replaced by the first key, so nothing may be selected.
    QCOMPARE(d.tInputName->cursorPosition(), 0);
    QVERIFY(!d.tInputName->hasSelectedText());
    d.tInputName->setText(typed);
    d.cOK_Click();

    QCOMPARE(f.st.ICFlag, flag);
    // Checking whether the typed name has a record must not leave the recordset on that record,
    // because the slot belongs to the individual shown.
    QCOMPARE(f.w->rs().field(schema::Name).toString(), n("John Smith"));
    if (!refusal.isEmpty()) {
        QVERIFY(d.isVisible());
        QCOMPARE(msgbox_test::shown().size(), 1);
        QCOMPARE(msgbox_test::shown().first().prompt, refusal);
        QCOMPARE(msgbox_test::shown().first().title, sibling ? n("Add a Brother/Sister") : n("Add a Child"));
        QCOMPARE(lines(list), listBefore);
        QCOMPARE(f.stored(n("John Smith"), column), QVariant());
    } else {
        QVERIFY(!d.isVisible());
        // The name is listed and stored trimmed but in the typed letter case, so "bob smith" keeps
        // its small letters even though the record it matches is spelled "Bob Smith".
        QCOMPARE(lines(list), listBefore + QStringList{typed.trimmed()});
        QCOMPARE(f.stored(n("John Smith"), column), QVariant(typed.trimmed()));
    }
}

void tst_nameentry::cancelAndFrameClose_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << n("cancel");
    QTest::newRow("window frame") << n("frame");
}

void tst_nameentry::cancelAndFrameClose()
{
    QFETCH(QString, how);
    MainWindowFixture f;
    QVERIFY(f.open({person(n("John Smith"))}));
    f.st.InputMode = n("Sibling");
    frmInput d(*f.w);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTest::keyClick(d.tInputName, Qt::Key_Escape); // Escape is no Cancel here
    QVERIFY(d.isVisible());
    QVERIFY(f.st.ICFlag.isEmpty());
    if (how == n("cancel"))
        d.cCancel->click();
    else
        d.close();
    QVERIFY(!d.isVisible());
    QCOMPARE(f.st.ICFlag, n("ICPressed"));
    // In this mode the box was prefilled with the surname, so an empty text shows that leaving the
    // dialog clears it.
    QVERIFY(d.tInputName->text().isEmpty());
    QCOMPARE(lines(f.w->listSibling), QStringList{});
    QCOMPARE(f.stored(n("John Smith"), n("Sibling1")), QVariant());
}

// "&Select" opens the member list; the pick becomes the whole text of the name box and
// OK the default button.
void tst_nameentry::selectPicksIntoTheNameBox()
{
    MainWindowFixture f;
    QVERIFY(f.open({person(n("John Smith")), person(n("Mary Smith")), person(n("Bob Smith"))}));
    f.st.InputMode = n("Child");
    frmInput d(*f.w);
    d.show();
    // Cancel is made the default first, so that the check of cOK below proves the pick moved it.
    d.cCancel->setDefault(true);
    QCOMPARE(f.st.nameTargets.input.box.data(), d.tInputName);
    whenModal<frmListIndividual>([](frmListIndividual& l) {
        QCOMPARE(l.nameCount(), 3);
        // Row 2, counted from 0, is Bob Smith only because the list keeps the order of the file;
        // sorted by name he would be in row 0.
        l.listIndividual->setCurrentIndex(l.listIndividual->model()->index(2, 0));
        l.cOK->click();
    });
    d.cIndividual->click();
    QCOMPARE(d.tInputName->text(), n("Bob Smith"));
    QVERIFY(d.cOK->isDefault());
    QVERIFY(d.isVisible());
    QCOMPARE(f.w->rs().field(schema::Name).toString(), n("John Smith"));
}

// A failure while the dialog opens is shown and the dialog tried again, but not for ever.
void tst_nameentry::addPersonGivesUpAfterThreeRetries()
{
    MainWindowFixture f;
    QVERIFY(f.open({person(n("John Smith"))}));
    f.st.closeFamily();
    f.w->mnuFind_Click();
    // The first attempt and its three retries each show one message, which makes four.
    QCOMPARE(msgbox_test::shown().size(), 4);
    for (const auto& m : msgbox_test::shown()) {
        QCOMPARE(m.prompt, n("The family database is closed."));
        QCOMPARE(m.title, n("Lineary"));
        QCOMPARE(m.icon, MsgIcon::None);
    }
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void tst_nameentry::sexPromptQuestion_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("question");
    QTest::newRow("individual, blanks kept") << n("Individual") << n("Please select sex for  Ann Lee .");
    QTest::newRow("brother or sister") << n("Sibling") << n("Please select sex for Mary Smith.");
    QTest::newRow("child") << n("Child") << n("Please select sex for Peter Smith.");
    // An unknown mode gives neither a name nor the closing period.
    QTest::newRow("any other mode") << n("Parent") << n("Please select sex for ");
}

void tst_nameentry::sexPromptQuestion()
{
    QFETCH(QString, mode);
    QFETCH(QString, question);
    MainWindowFixture f;
    QVERIFY(f.open({person(n("John Smith"))}));
    f.st.NewSiblingName = n("Mary Smith");
    f.st.NewChildName = n("Peter Smith");
    f.st.InputMode = n("Individual");
    frmInput input(*f.w);
    input.tInputName->setText(n(" Ann Lee "));
    // The mode is switched only after the input dialog is built: the prompt takes its question
    // from the mode at its own construction, and the individual's name from the dialog passed to
    // it.
    f.st.InputMode = mode;
    frmSex s(*f.w, &input);
    QCOMPARE(s.Label1->text(), question);
    QCOMPARE(s.windowTitle(), n("Select Sex "));
    QVERIFY(!s.optMale->isChecked() && !s.optFemale->isChecked());
    QVERIFY(s.Command1->isDefault());
}

// For a brother, sister or child the answer goes into the new record only; closing the
// prompt from its frame writes nothing and ends the task.
void tst_nameentry::sexPromptForARelativeLeavesTheSexBox()
{
    MainWindowFixture f;
    QVERIFY(f.open({person(n("John Smith"), n("Male"))}));
    Recordset& rs = f.w->rs();
    for (const char* name : {"Mary Smith", "Tom Smith"}) {
        f.st.InputMode = n("Sibling");
        f.st.NewSiblingName = n(name);
        // The prompt writes the answer into the record being added, so AddNew has to come before
        // it and Update after it.
        rs.AddNew();
        rs.setField(schema::Name, n(name));
        frmSex s(*f.w, f.w.get());
        s.show();
        if (QByteArray(name) == "Mary Smith") {
            s.optFemale->setChecked(true);
            s.Command1->click();
        } else {
            // A button is set before the frame is closed, so the Null checked at the end proves
            // that an unconfirmed choice is dropped.
            s.optMale->setChecked(true);
            s.close();
        }
        rs.Update();
        QVERIFY(f.st.InputMode.isEmpty());
        // Mary's answer is Female, so an answer that leaked into the main window would change
        // John's "Male" here.
        QCOMPARE(f.w->cboSex->currentText(), n("Male"));
    }
    QCOMPARE(f.stored(n("Mary Smith"), n("Sex")), QVariant(n("Female")));
    QCOMPARE(f.stored(n("Tom Smith"), n("Sex")), QVariant());
}

QTEST_MAIN(tst_nameentry)
#include "tst_nameentry.moc"
