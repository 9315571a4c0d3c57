// The Select buttons of the relation dialogs: the family member list puts its pick into
// the dialog that opened it, and the command goes on with that name.
#include "individuals/frmInput.h"
#include "individuals/frmListIndividual.h"
#include "individuals/frmSex.h"
#include "kinship/frmInputParent.h"
#include "kinship/frmPaOrMa.h"
#include "kinship/frmSpouseInput.h"
#include "tests/kinship/KinshipRig.h"

#include <QLabel>
#include <QListView>
#include <QRadioButton>

using Records = QList<FixtureRecord>;

namespace {

// Expected text of rig.brief(). One arg() call fills all six places in a single pass, in the order
// sex, father, mother, spouses, children, siblings. In the expectations "~" marks a value that is
// not set, while a group without entries is an empty string.
const QString kShape = QStringLiteral("Sex=%1; Father=%2; Mother=%3; Spouses=%4; Children=%5; Siblings=%6");

// Highlights `name` in the list and presses OK; a null name presses Cancel.
void pick(frmListIndividual& list, const QString& name)
{
    // The test is isNull(), so an empty but non-null name would not cancel; it would go on to the
    // search and OK.
    if (name.isNull()) {
        list.cCancel->click();
        return;
    }
    // There is no break, so with duplicate names the last matching row ends up current. If nothing
    // matches, the list keeps its own selection and OK is pressed all the same.
    for (int r = 0; r < list.nameCount(); ++r)
        if (list.nameAt(r) == name)
            list.listIndividual->setCurrentIndex(list.listIndividual->model()->index(r, 0));
    list.cOK->click();
}

Records family()
{
    // None of the three has a relation yet, so whatever relation a test finds afterwards was
    // written by the command.
    return {person("John Smith", "Male"), person("Tom Smith", "Male"), person("Mary Jones", "Female")};
}

} // namespace

// QTestLib runs the private slots, and a slot named with the suffix _data supplies the rows for
// the slot it is named after. Since the Q_OBJECT class sits in a .cpp file, the moc output has to
// be included at the end.
class TestPicks : public QObject {
    Q_OBJECT

private slots:
    void parentPick_data()
    {
        // recordCount is the three family records plus one for each parent name without a record.
        // Picking Tom Smith leaves "Old Mother" to be created, 3 + 1 = 4; after a cancel both old
        // names are created, 3 + 2 = 5.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("picked"); // null: the list is cancelled
        QTest::addColumn<int>("recordCount");
        QTest::newRow("father") << n("Father") << n("Tom Smith") << 4;
        QTest::newRow("mother") << n("Mother") << n("Mary Jones") << 4;
        QTest::newRow("father, list cancelled") << n("Father") << QString() << 5;
    }
    void parentPick()
    {
        QFETCH(QString, role);
        QFETCH(QString, picked);
        QFETCH(int, recordCount);
        KinshipRig rig(family(), n("John Smith"));
        QString roleDuring, roleAfter, father, mother;
        bool okDefault = false;
        rig.on<frmInputParent>([&](frmInputParent& d) {
            // Both fields get a text first, so the test can tell which one the pick replaced and
            // that the other kept its own.
            d.tFather->setText(n("Old Father"));
            d.tMother->setText(n("Old Mother"));
            // Registered from inside the outer handler, before the Select button is clicked,
            // because that click opens the list.
            rig.on<frmListIndividual>([&](frmListIndividual& l) {
                roleDuring = rig.st.ParentRole;
                pick(l, picked);
            });
            (role == n("Father") ? d.cSelect1 : d.cSelect2)->click();
            // The click has returned and the list is closed, so this reads the role as the list
            // left it; it is expected to be empty again.
            roleAfter = rig.st.ParentRole;
            father = d.tFather->text();
            mother = d.tMother->text();
            okDefault = d.cOK->isDefault();
            d.cOK->click();
        });
        rig.w->cParents->click();
        QCOMPARE(roleDuring, role);
        QCOMPARE(roleAfter, QString());
        QVERIFY(okDefault);
        // For role Father and pick "Tom Smith" this gives "Tom Smith" here and "Old Mother" below;
        // a null pick gives both old names.
        const QString expectFather = role == n("Father") && !picked.isNull() ? picked : n("Old Father");
        const QString expectMother = role == n("Mother") && !picked.isNull() ? picked : n("Old Mother");
        QCOMPARE(father, expectFather);
        QCOMPARE(mother, expectMother);
        QCOMPARE(linesOf(rig.w->listParent), (QStringList{expectFather, expectMother}));
        // A picked parent has a record already: it is linked, not made again.
        QCOMPARE(ReadNames(rig.path).size(), recordCount);
        QCOMPARE(rig.currentName(), n("John Smith"));
    }

    void spousePick()
    {
        KinshipRig rig(family(), n("John Smith"));
        rig.st.ParentRole = n("Father"); // a pick into the marriage dialog goes there regardless
        rig.on<frmSpouseInput>([&](frmSpouseInput& d) {
            rig.on<frmListIndividual>([](frmListIndividual& l) { pick(l, n("Mary Jones")); });
            d.cIndividual->click();
            QCOMPARE(d.tInputName->text(), n("Mary Jones"));
            QVERIFY(d.cOK->isDefault());
            d.cOK->click();
        });
        rig.w->cSpouse->click();
        QCOMPARE(linesOf(rig.w->listSpouse), QStringList{n("Mary Jones")});
        // No dates were typed, so the marriage slot has neither start nor end and reads "Mary
        // Jones[~ ~]".
        QCOMPARE(rig.brief(n("John Smith")), kShape.arg(n("Male"), n("~"), n("~"), n("Mary Jones[~ ~]"), QString(), QString()));
        QCOMPARE(ReadNames(rig.path).size(), 3);
    }

    // The single parent dialog's list runs in its own mode; the sex prompt that follows
    // still names the child.
    void otherParentPick()
    {
        // One click on cChild leads through name entry, parent dialog and sex prompt, so all three
        // handlers are registered before it.
        KinshipRig rig(family(), n("John Smith"));
        QString modeDuring, modeAfter, question;
        rig.on<frmInput>([](frmInput& d) {
            d.tInputName->setText(n("Ann Smith"));
            d.cOK->click();
        });
        rig.on<frmPaOrMa>([&](frmPaOrMa& d) {
            rig.on<frmListIndividual>([&](frmListIndividual& l) {
                // Sampled while the list is open; modeAfter is sampled once it has closed, to show
                // that the mode goes back to "Child".
                modeDuring = rig.st.InputMode;
                pick(l, n("Mary Jones"));
            });
            d.cmdSelect->click();
            modeAfter = rig.st.InputMode;
            QCOMPARE(d.tName->text(), n("Mary Jones"));
            QVERIFY(d.cmdOK->isDefault());
            d.cmdOK->click();
        });
        rig.on<frmSex>([&](frmSex& d) {
            question = d.Label1->text();
            d.optFemale->setChecked(true);
            d.Command1->click();
        });
        rig.w->cChild->click();
        QCOMPARE(modeDuring, n("AddPaOrMa"));
        QCOMPARE(modeAfter, n("Child"));
        QCOMPARE(question, n("Please select sex for Ann Smith."));
        // Mary started without relations. The pick makes her John's spouse without dates and the
        // mother of Ann, and John, being the current individual, becomes the father.
        QCOMPARE(rig.brief(n("Mary Jones")), kShape.arg(n("Female"), n("~"), n("~"), n("John Smith[~ ~]"), n("Ann Smith"), QString()));
        QCOMPARE(rig.brief(n("Ann Smith")), kShape.arg(n("Female"), n("John Smith"), n("Mary Jones"), QString(), QString(), QString()));
        QCOMPARE(linesOf(rig.w->listSpouse), QStringList{n("Mary Jones")});
    }
};

QTEST_MAIN(TestPicks)
#include "tst_picks.moc"
