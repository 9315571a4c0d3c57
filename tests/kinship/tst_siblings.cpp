// Adding brothers and sisters: every record the command writes.
#include "individuals/frmInput.h"
#include "individuals/frmSex.h"
#include "tests/kinship/KinshipRig.h"

#include <QRadioButton>

using Records = QList<FixtureRecord>;

namespace {

// John Smith with both parents and one brother, everyone's records in step.
Records johnWithParentsAndBrother()
{
    // The order matters: the tests reach Tom, Mary and Bob as elements 1, 2 and 3, and John as
    // element 0.
    return {person("John Smith", "Male", {{"Father", "Tom Smith"}, {"Mother", "Mary Jones"}, {"Sibling1", "Bob Smith"}}),
            person("Tom Smith", "Male", {{"Spouse1", "Mary Jones"}, {"Child1", "John Smith"}, {"Child2", "Bob Smith"}}),
            person("Mary Jones", "Female", {{"Spouse1", "Tom Smith"}, {"Child1", "John Smith"}, {"Child2", "Bob Smith"}}),
            person("Bob Smith", "Male", {{"Father", "Tom Smith"}, {"Mother", "Mary Jones"}, {"Sibling1", "John Smith"}})};
}

// Fills the numbered slots from..to, both ends included: group "Sibling", 1 to 14, prefix "S"
// gives Sibling1 = S1 up to Sibling14 = S14. The record is taken by value, so the caller's copy
// changes only if the result is assigned back. Start `from` after the slots in use, or their names
// are replaced.
FixtureRecord withSlots(FixtureRecord r, const char* group, int from, int to, const char* prefix)
{
    for (int k = from; k <= to; ++k)
        r.insert(QStringLiteral("%1%2").arg(n(group)).arg(k), QStringLiteral("%1%2").arg(n(prefix)).arg(k));
    return r;
}

// Builds the part of a brief that matches withSlots() with the same prefix and range: "C", 3, 5
// gives "C3|C4|C5".
QString names(const char* prefix, int from, int to)
{
    QStringList out;
    for (int k = from; k <= to; ++k)
        out << QStringLiteral("%1%2").arg(n(prefix)).arg(k);
    return out.join(QLatin1Char('|'));
}

// Here an empty argument and "~" are different expectations even for a parent: "Mother=" is an
// empty text, "Mother=~" a value that is not set.
const QString kShape = QStringLiteral("Sex=%1; Father=%2; Mother=%3; Spouses=%4; Children=%5; Siblings=%6");

} // namespace

// The tests start from John Smith as the current individual and press the sibling button. They
// then compare the list on the form with the stored records, because the command writes to
// relatives' records as well as to his.
class TestSiblings : public QObject {
    Q_OBJECT

    // Types `name` into the name entry dialog and answers the sex prompt with `sex`
    // ("" chooses nothing). Returns whether the sex prompt was shown.
    static std::shared_ptr<bool> addSibling(KinshipRig& rig, const QString& name, const QString& sex)
    {
        // Shared ownership, because the sex handler may still be registered with the rig after
        // this function has returned; a reference to a local flag would then dangle. The handlers
        // copy `name` and `sex` for the same reason.
        auto asked = std::make_shared<bool>(false);
        rig.on<frmInput>([name](frmInput& d) {
            d.tInputName->setText(name);
            d.cOK->click();
        });
        rig.on<frmSex>([sex, asked](frmSex& d) {
            *asked = true;
            // With any other text neither button is checked, and the prompt is confirmed as it
            // stands.
            if (sex == n("Male"))
                d.optMale->setChecked(true);
            else if (sex == n("Female"))
                d.optFemale->setChecked(true);
            d.Command1->click();
        });
        // The handlers must be in place before this click, since the dialogs open and close within
        // it. When it returns, the flag has its final value.
        rig.w->cSibling->click();
        return asked;
    }

private slots:
    void newSibling_data()
    {
        QTest::addColumn<Records>("family");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QStringList>("records"); // "Name => brief"

        // Ann takes over John's parents, and her siblings are John first, then the ones he already
        // had. John, Bob and both parents each get her appended after their existing entries.
        QTest::newRow("sister with both parents and a brother") << johnWithParentsAndBrother() << n("Female")
                                                                << QStringList{n("Ann Smith => ") + kShape.arg(n("Female"), n("Tom Smith"), n("Mary Jones"), QString(), QString(), n("John Smith|Bob Smith")),
                                                                               n("John Smith => ") + kShape.arg(n("Male"), n("Tom Smith"), n("Mary Jones"), QString(), QString(), n("Bob Smith|Ann Smith")),
                                                                               n("Tom Smith => ") + kShape.arg(n("Male"), n("~"), n("~"), n("Mary Jones[~ ~]"), n("John Smith|Bob Smith|Ann Smith"), QString()),
                                                                               n("Mary Jones => ") + kShape.arg(n("Female"), n("~"), n("~"), n("Tom Smith[~ ~]"), n("John Smith|Bob Smith|Ann Smith"), QString()),
                                                                               n("Bob Smith => ") + kShape.arg(n("Male"), n("Tom Smith"), n("Mary Jones"), QString(), QString(), n("John Smith|Ann Smith"))};
        // Confirming the prompt without a choice still creates the record, with the sex left
        // unset.
        QTest::newRow("no parents, no sex chosen") << Records{person("John Smith", "Male")} << QString()
                                                   << QStringList{n("Ann Smith => ") + kShape.arg(n("~"), n("~"), n("~"), QString(), QString(), n("John Smith")),
                                                                  n("John Smith => ") + kShape.arg(n("Male"), n("~"), n("~"), QString(), QString(), n("Ann Smith"))};
        // John has no Mother slot, yet Ann's mother is expected as an empty text and not as "~".
        // Tom, the one parent known, gains her as his second child.
        QTest::newRow("only the father recorded")
            << Records{person("John Smith", "Male", {{"Father", "Tom Smith"}}), person("Tom Smith", "Male", {{"Child1", "John Smith"}})}
            << n("Male")
            << QStringList{n("Ann Smith => ") + kShape.arg(n("Male"), n("Tom Smith"), QString(), QString(), QString(), n("John Smith")),
                           n("Tom Smith => ") + kShape.arg(n("Male"), n("~"), n("~"), QString(), n("John Smith|Ann Smith"), QString())};
        {
            // The parents' child slots are not searched for the name before it is added.
            Records f = johnWithParentsAndBrother();
            // Tom names Ann before the command runs, so she ends up in his third and fourth child
            // slots.
            f[1].insert(n("Child3"), n("Ann Smith"));
            // Children 1 and 2 are there already, so 3 to 15 fill the last of Mary's 15 slots. She
            // is expected unchanged: a full relative is passed over without a message.
            f[2] = withSlots(f[2], "Child", 3, 15, "C");
            // Bob's 15 sibling slots are filled in the same way, and his record is also expected
            // unchanged.
            f[3] = withSlots(f[3], "Sibling", 2, 15, "S");
            QTest::newRow("parent already listing her, full mother and brother") << f << n("Female")
                                                                                 << QStringList{n("Tom Smith => ") + kShape.arg(n("Male"), n("~"), n("~"), n("Mary Jones[~ ~]"), n("John Smith|Bob Smith|Ann Smith|Ann Smith"), QString()),
                                                                                                n("Mary Jones => ") + kShape.arg(n("Female"), n("~"), n("~"), n("Tom Smith[~ ~]"), n("John Smith|Bob Smith|") + names("C", 3, 15), QString()),
                                                                                                n("Bob Smith => ") + kShape.arg(n("Male"), n("Tom Smith"), n("Mary Jones"), QString(), QString(), n("John Smith|") + names("S", 2, 15))};
        }
        {
            // Fourteen siblings leave John one free slot, which Ann takes. Her own list is then
            // exactly full too: John plus S1 to S14 makes 15. S1 to S14 have no records, and the
            // record count in the test shows that none are created for them.
            FixtureRecord john = withSlots(person("John Smith", "Male"), "Sibling", 1, 14, "S");
            QTest::newRow("the fifteenth brother or sister") << Records{john} << n("Female")
                                                             << QStringList{n("Ann Smith => ") + kShape.arg(n("Female"), n("~"), n("~"), QString(), QString(), n("John Smith|") + names("S", 1, 14)),
                                                                            n("John Smith => ") + kShape.arg(n("Male"), n("~"), n("~"), QString(), QString(), names("S", 1, 14) + n("|Ann Smith"))};
        }
    }
    void newSibling()
    {
        QFETCH(Records, family);
        QFETCH(QString, sex);
        QFETCH(QStringList, records);
        KinshipRig rig(family, n("John Smith"));
        // Taken before the command, so the check below proves that Ann was appended and the
        // earlier lines kept their order.
        const QStringList before = linesOf(rig.w->listSibling);
        const auto asked = addSibling(rig, n("Ann Smith"), sex);
        QVERIFY(*asked);
        QVERIFY(msgbox_test::shown().isEmpty());
        QCOMPARE(linesOf(rig.w->listSibling), before + QStringList{n("Ann Smith")});
        // The part before " => " names the record to read and the rest is its expected brief. A
        // row may list just some of the relatives.
        for (const QString& r : records)
            QCOMPARE(rig.brief(r.section(QStringLiteral(" => "), 0, 0)), r.section(QStringLiteral(" => "), 1));
        // Exactly one record is added, Ann's, whatever names the relatives' slots contain.
        QCOMPARE(ReadNames(rig.path).size(), family.size() + 1);
        QCOMPARE(rig.currentName(), n("John Smith"));
        QCOMPARE(rig.st.NewSiblingName, n("Ann Smith"));
        QCOMPARE(rig.st.ICFlag, QString());
    }

    // A name that has a record is only listed; Cancel and a frame close add nothing.
    void onlyListedOrNothing_data()
    {
        // siblingsAfter is what the list must show at the end; Bob is there from the start, so
        // ["Bob Smith"] means that nothing was added.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("siblingsAfter");
        QTest::newRow("name with a record, other letter case") << n("existing") << QStringList{n("Bob Smith"), n("joe brown")};
        QTest::newRow("Cancel") << n("cancel") << QStringList{n("Bob Smith")};
        QTest::newRow("frame close") << n("close") << QStringList{n("Bob Smith")};
    }
    void onlyListedOrNothing()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, siblingsAfter);
        Records family = johnWithParentsAndBrother();
        // Joe has a father of his own, so a link to John's parents or siblings would show as a
        // change in his brief.
        family << person("Joe Brown", "Male", {{"Father", "Old Brown"}});
        KinshipRig rig(family, n("John Smith"));
        QStringList before;
        // The briefs are stored in the order of `family`, so before[i] belongs to family[i] in the
        // checks below.
        for (const auto& r : family)
            before << rig.brief(r.value(n("Name")).toString());
        bool asked = false;
        rig.on<frmInput>([how](frmInput& d) {
            if (how == n("existing")) {
                // Typed in lower case although the record says "Joe Brown": the record is found,
                // and the list and John's slot keep the spelling as typed.
                d.tInputName->setText(n("joe brown"));
                d.cOK->click();
            } else if (how == n("cancel")) {
                d.tInputName->setText(n("Ann Smith"));
                d.cCancel->click();
            } else {
                d.tInputName->setText(n("Ann Smith"));
                d.close();
            }
        });
        // Answers the prompt in case it opens, so the test can go on and report it through
        // `asked`.
        rig.on<frmSex>([&asked](frmSex& d) {
            asked = true;
            d.Command1->click();
        });
        rig.w->cSibling->click();
        QVERIFY(!asked);
        QCOMPARE(linesOf(rig.w->listSibling), siblingsAfter);
        // For "existing" this turns "Siblings=Bob Smith" into "Siblings=Bob Smith|joe brown"; for
        // the other two rows the text stays the same. replace() edits before[0] in place, so that
        // entry no longer holds the old brief.
        const QString john = before[0].replace(n("Siblings=Bob Smith"), n("Siblings=") + siblingsAfter.join(QLatin1Char('|')));
        QCOMPARE(rig.brief(n("John Smith")), john);
        // Starts at 1 because John, at 0, was compared above with his expected new brief; the
        // others must be exactly as they were.
        for (int i = 1; i < family.size(); ++i)
            QCOMPARE(rig.brief(family[i].value(n("Name")).toString()), before[i]);
        QCOMPARE(ReadNames(rig.path).size(), family.size());
        QCOMPARE(rig.st.ICFlag, QString());
        QCOMPARE(rig.currentName(), n("John Smith"));
    }

    void sixteenthRefused()
    {
        // All 15 sibling slots are taken, one more than in the row that still accepts a sibling.
        KinshipRig rig({withSlots(person("John Smith", "Male"), "Sibling", 1, 15, "S")}, n("John Smith"));
        bool opened = false;
        // The name dialog must not open. If it does, this handler records that and cancels it, so
        // the click can return.
        rig.on<frmInput>([&](frmInput& d) {
            opened = true;
            d.cCancel->click();
        });
        rig.w->cSibling->click();
        QVERIFY(!opened);
        // Checked first because the lines below dereference the pointer.
        QVERIFY(lastMessage());
        QCOMPARE(lastMessage()->prompt, n("There are already 15 brothers/sisters. You cannot add more."));
        QCOMPARE(lastMessage()->title, n("Addition of Brothers/Sisters"));
        QCOMPARE(lastMessage()->icon, MsgIcon::Information);
        QCOMPARE(linesOf(rig.w->listSibling).size(), 15);
    }

    // The new record is refused: the error is told, the whole command is undone (the
    // individual's sibling slots too) and the individual is current and shown as stored.
    void storeErrorStopsTheCommand()
    {
        KinshipRig rig(johnWithParentsAndBrother(), n("John Smith"));
        // Set after the family has been stored and before the command starts, so the error meets
        // Ann's new record and not the fixtures.
        rig.refuseRecord(n("Ann Smith"));
        addSibling(rig, n("Ann Smith"), n("Female"));
        QVERIFY(lastMessage());
        // Looks for the error text anywhere in the prompt, so wording around it does not matter.
        // On failure qPrintable shows the prompt that did appear.
        QVERIFY2(lastMessage()->prompt.contains(n("Database or disk is full.")), qPrintable(lastMessage()->prompt));
        QCOMPARE(lastMessage()->title, n("Lineary"));
        QCOMPARE(lastMessage()->icon, MsgIcon::None);
        // John, Tom and the list are compared with the state of the fixture, which shows that
        // slots written before the error were taken back.
        QCOMPARE(rig.brief(n("John Smith")),
                 kShape.arg(n("Male"), n("Tom Smith"), n("Mary Jones"), QString(), QString(), n("Bob Smith")));
        QCOMPARE(rig.brief(n("Tom Smith")), kShape.arg(n("Male"), n("~"), n("~"), n("Mary Jones[~ ~]"), n("John Smith|Bob Smith"), QString()));
        QCOMPARE(rig.brief(n("Ann Smith")), n("<none>"));
        QCOMPARE(rig.currentName(), n("John Smith"));
        QCOMPARE(linesOf(rig.w->listSibling), QStringList{n("Bob Smith")});
    }
};

QTEST_MAIN(TestSiblings)
#include "tst_siblings.moc"
