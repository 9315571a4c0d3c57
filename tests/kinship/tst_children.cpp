// Adding children: the single parent dialog and every record the children command writes.
#include "individuals/frmInput.h"
#include "individuals/frmSex.h"
#include "kinship/frmPaOrMa.h"
#include "tests/kinship/KinshipRig.h"

#include <QLabel>
#include <QRadioButton>

using Records = QList<FixtureRecord>;

namespace {

// The same layout as KinshipRig::brief, so a whole record can be compared as one line. "~" stands
// for Null and an empty place for an empty text, which matters for Father and Mother: a parent
// left out in the dialog is stored as empty text, not as Null.
const QString kShape = QStringLiteral("Sex=%1; Father=%2; Mother=%3; Spouses=%4; Children=%5; Siblings=%6");

// Fills the slots from..to of one group and numbers the values alike: "Child", 1, 3, "C" gives
// Child1=C1 to Child3=C3. Nested calls fill several groups of one record.
FixtureRecord withSlots(FixtureRecord r, const char* group, int from, int to, const char* prefix)
{
    for (int k = from; k <= to; ++k)
        r.insert(QStringLiteral("%1%2").arg(n(group)).arg(k), QStringLiteral("%1%2").arg(n(prefix)).arg(k));
    return r;
}

// The text brief() gives for slots filled by withSlots: "C", 1, 3 becomes "C1|C2|C3".
QString names(const char* prefix, int from, int to)
{
    QStringList out;
    for (int k = from; k <= to; ++k)
        out << QStringLiteral("%1%2").arg(n(prefix)).arg(k);
    return out.join(QLatin1Char('|'));
}

// John Smith married to Mary Jones, with their daughter Ann.
Records familyWithAnn()
{
    return {person("John Smith", "Male", {{"Spouse1", "Mary Jones"}, {"MarriageStart1", "1990-10-01"}, {"Child1", "Ann Smith"}}),
            person("Mary Jones", "Female", {{"Spouse1", "John Smith"}, {"MarriageStart1", "1990-10-01"}, {"Child1", "Ann Smith"}}),
            person("Ann Smith", "Female", {{"Father", "John Smith"}, {"Mother", "Mary Jones"}})};
}

// Notes which dialogs came up and what they asked, so that a test can check this after the command
// has ended, when the dialogs are gone.
struct Shown {
    bool paOrMa = false;
    QString request; // labParent
    QString prefill; // tName when the dialog opened
    bool sex = false;
};

} // namespace

// The tests press the main window's cChild button with the dialog steps queued beforehand, then
// compare the stored records line by line through brief() and look at the lists in the window.
// Each test has its own KinshipRig and so its own family file.
class TestChildren : public QObject {
    Q_OBJECT

    // Adds `child`: its name in the name entry dialog, `other` typed into the single parent
    // dialog (a null text cancels it) and `sex` chosen in the sex prompt.
    static std::shared_ptr<Shown> addChild(KinshipRig& rig, const QString& child, const QString& other, const QString& sex)
    {
        // Shared with the queued bodies, because a body whose dialog never opens stays queued
        // after this function has returned.
        auto shown = std::make_shared<Shown>();
        rig.on<frmInput>([child](frmInput& d) {
            d.tInputName->setText(child);
            d.cOK->click();
        });
        rig.on<frmPaOrMa>([other, shown](frmPaOrMa& d) {
            shown->paOrMa = true;
            shown->request = d.labParent->text();
            shown->prefill = d.tName->text();
            // Only a null text cancels; an empty but non-null one would be typed in and confirmed
            // with OK.
            if (other.isNull()) {
                d.cmdCancel->click();
                return;
            }
            d.tName->setText(other);
            d.cmdOK->click();
        });
        rig.on<frmSex>([sex, shown](frmSex& d) {
            shown->sex = true;
            // Any other text leaves both buttons unset, and the child's Sex is then stored as
            // Null.
            if (sex == n("Male"))
                d.optMale->setChecked(true);
            else if (sex == n("Female"))
                d.optFemale->setChecked(true);
            d.Command1->click();
        });
        // The click returns only when the command is over, so all three bodies have to be queued
        // before it and shown is complete on return.
        rig.w->cChild->click();
        return shown;
    }

private slots:
    void paOrMaShape()
    {
        // Two spouses are needed to show which one is proposed: the box opens with Mary Jones, the
        // last of them, not with Eve Old.
        KinshipRig rig({person("John Smith", "Male", {{"Spouse1", "Eve Old"}, {"Spouse2", "Mary Jones"}})}, n("John Smith"));
        bool seen = false;
        rig.on<frmInput>([](frmInput& d) {
            d.tInputName->setText(n("Ann Smith"));
            d.cOK->click();
        });
        rig.on<frmPaOrMa>([&](frmPaOrMa& d) {
            seen = true;
            QCOMPARE(d.windowTitle(), n("Enter Father or Mother's Name"));
            // John is male, so the missing parent is the mother; for a woman the dialog asks for
            // the father.
            QCOMPARE(d.labParent->text(), n("Please enter Ann Smith's mother's name"));
            QVERIFY(d.labParent->wordWrap());
            QVERIFY(d.labName->text().isEmpty());
            QCOMPARE(d.tName->text(), n("Mary Jones"));
            QCOMPARE(d.tName->toolTip(), n("Input format: FirstName LastName"));
            QCOMPARE(d.cmdSelect->text(), n("&Select"));
            QCOMPARE(d.cmdSelect->toolTip(), n("Select father/mother's name from list"));
            QCOMPARE(d.cmdCancel->text(), n("&Cancel"));
            QCOMPARE(d.cmdOK->text(), n("&OK"));
            QVERIFY(d.cmdOK->isDefault());
            QCOMPARE(d.windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
            QVERIFY(!(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            // Blanks are no name; Escape is no Cancel.
            d.tName->setText(n("   "));
            // OK on blanks must neither close the dialog nor show a message; both are checked
            // after the Escape key has been tried as well.
            d.cmdOK->click();
            QTest::keyClick(&d, Qt::Key_Escape);
            QVERIFY(d.isVisible());
            QVERIFY(msgbox_test::shown().isEmpty());
            d.close(); // as Cancel
        });
        rig.on<frmSex>([](frmSex& d) { d.Command1->click(); });
        rig.w->cChild->click();
        QVERIFY(seen);
        // Closing the frame drops the proposed Mary Jones: Mother is empty text, and Sex is Null
        // because the prompt was confirmed without a choice.
        QCOMPARE(rig.brief(n("Ann Smith")), kShape.arg(n("~"), n("John Smith"), QString(), QString(), QString(), QString()));
        QCOMPARE(linesOf(rig.w->listSpouse), (QStringList{n("Eve Old"), n("Mary Jones")}));
    }

    // Every record the command writes: the individual, the child, the other parent and the
    // other children; and the lists the main window shows afterwards.
    void newChild_data()
    {
        QTest::addColumn<Records>("family");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("child");
        QTest::addColumn<QString>("childSex");
        QTest::addColumn<QString>("other");   // null: the single parent dialog is cancelled
        QTest::addColumn<QString>("request"); // its labParent
        QTest::addColumn<QString>("prefill"); // its tName on opening
        QTest::addColumn<QStringList>("spouseList");
        QTest::addColumn<QStringList>("records");

        // The new mother gets a record of her own. Her sex follows from John's and is not asked
        // for, and the marriage is entered on both sides without dates, hence "[~ ~]".
        QTest::newRow("a man's daughter with a new mother") << Records{person("John Smith", "Male")} << n("John Smith")
                                                            << n("Ann Smith") << n("Female") << n("Mary Jones") << n("Please enter Ann Smith's mother's name") << QString()
                                                            << QStringList{n("Mary Jones")}
                                                            << QStringList{n("John Smith => ") + kShape.arg(n("Male"), n("~"), n("~"), n("Mary Jones[~ ~]"), n("Ann Smith"), QString()),
                                                                           n("Ann Smith => ") + kShape.arg(n("Female"), n("John Smith"), n("Mary Jones"), QString(), QString(), QString()),
                                                                           n("Mary Jones => ") + kShape.arg(n("Female"), n("~"), n("~"), n("John Smith[~ ~]"), n("Ann Smith"), QString())};
        // Mary Jones is already John's spouse, so neither record lists the other twice and the
        // marriage date stays. Ann and Bob are entered as siblings in both of their records.
        QTest::newRow("a second child with the same mother") << familyWithAnn() << n("John Smith")
                                                             << n("Bob Smith") << n("Male") << n("Mary Jones") << n("Please enter Bob Smith's mother's name") << n("Mary Jones")
                                                             << QStringList{n("Mary Jones")}
                                                             << QStringList{n("John Smith => ") + kShape.arg(n("Male"), n("~"), n("~"), n("Mary Jones[1990-10-01 ~]"), n("Ann Smith|Bob Smith"), QString()),
                                                                            n("Bob Smith => ") + kShape.arg(n("Male"), n("John Smith"), n("Mary Jones"), QString(), QString(), n("Ann Smith")),
                                                                            n("Mary Jones => ") + kShape.arg(n("Female"), n("~"), n("~"), n("John Smith[1990-10-01 ~]"), n("Ann Smith|Bob Smith"), QString()),
                                                                            n("Ann Smith => ") + kShape.arg(n("Female"), n("John Smith"), n("Mary Jones"), QString(), QString(), n("Bob Smith"))};
        // Mary Jones is proposed, but the dialog is cancelled: Bob's Mother is empty and Mary's
        // record does not gain him. He is still John's child, so he and Ann become siblings all
        // the same.
        QTest::newRow("the other parent not given") << familyWithAnn() << n("John Smith")
                                                    << n("Bob Smith") << n("Male") << QString() << n("Please enter Bob Smith's mother's name") << n("Mary Jones")
                                                    << QStringList{n("Mary Jones")}
                                                    << QStringList{n("John Smith => ") + kShape.arg(n("Male"), n("~"), n("~"), n("Mary Jones[1990-10-01 ~]"), n("Ann Smith|Bob Smith"), QString()),
                                                                   n("Bob Smith => ") + kShape.arg(n("Male"), n("John Smith"), QString(), QString(), QString(), n("Ann Smith")),
                                                                   n("Mary Jones => ") + kShape.arg(n("Female"), n("~"), n("~"), n("John Smith[1990-10-01 ~]"), n("Ann Smith"), QString()),
                                                                   n("Ann Smith => ") + kShape.arg(n("Female"), n("John Smith"), n("Mary Jones"), QString(), QString(), n("Bob Smith"))};
        // The mirror case: the individual becomes the child's Mother, and the father's record is
        // created as Male under the trimmed name.
        QTest::newRow("a woman's son with a new father, blanks trimmed") << Records{person("Jane Doe", "Female")} << n("Jane Doe")
                                                                         << n("Sam Smith") << n("Male") << n("  Tom Smith ") << n("Please enter Sam Smith's father's name") << QString()
                                                                         << QStringList{n("Tom Smith")}
                                                                         << QStringList{n("Jane Doe => ") + kShape.arg(n("Female"), n("~"), n("~"), n("Tom Smith[~ ~]"), n("Sam Smith"), QString()),
                                                                                        n("Sam Smith => ") + kShape.arg(n("Male"), n("Tom Smith"), n("Jane Doe"), QString(), QString(), QString()),
                                                                                        n("Tom Smith => ") + kShape.arg(n("Male"), n("~"), n("~"), n("Jane Doe[~ ~]"), n("Sam Smith"), QString())};
        // Without the individual's sex it is not known who is father and who is mother. The dialog
        // opens with no request, both parent columns of the child stay Null and Sam Roe gets no
        // sex, yet both adults list the child and each other.
        QTest::newRow("the individual's sex unknown") << Records{person("Pat Doe", "")} << n("Pat Doe")
                                                      << n("Ann Smith") << QString() << n("Sam Roe") << QString() << QString()
                                                      << QStringList{n("Sam Roe")}
                                                      << QStringList{n("Pat Doe => ") + kShape.arg(n("~"), n("~"), n("~"), n("Sam Roe[~ ~]"), n("Ann Smith"), QString()),
                                                                     n("Ann Smith => ") + kShape.arg(n("~"), n("~"), n("~"), QString(), QString(), QString()),
                                                                     n("Sam Roe => ") + kShape.arg(n("~"), n("~"), n("~"), n("Pat Doe[~ ~]"), n("Ann Smith"), QString())};
        {
            // A known other parent who already lists the child gains neither the child
            // nor the individual again; one with full slots gains nothing.
            Records f{person("John Smith", "Male"), person("Mary Jones", "Female", {{"Child1", "Ann Smith"}, {"Spouse1", "John Smith"}})};
            QTest::newRow("known mother already lists both") << f << n("John Smith")
                                                             << n("Ann Smith") << n("Female") << n("mary jones") << n("Please enter Ann Smith's mother's name") << QString()
                                                             << QStringList{n("mary jones")}
                                                             << QStringList{n("John Smith => ") + kShape.arg(n("Male"), n("~"), n("~"), n("mary jones[~ ~]"), n("Ann Smith"), QString()),
                                                                            n("Ann Smith => ") + kShape.arg(n("Female"), n("John Smith"), n("mary jones"), QString(), QString(), QString()),
                                                                            n("Mary Jones => ") + kShape.arg(n("Female"), n("~"), n("~"), n("John Smith[~ ~]"), n("Ann Smith"), QString()),
                                                                            n("mary jones => <none>")};
            // Fifteen children and five spouses fill every slot, so her record must come out
            // exactly as it went in, with nothing pushed out to make room. John's side still gains
            // her as a spouse.
            FixtureRecord full = withSlots(withSlots(person("Mary Jones", "Female"), "Child", 1, 15, "C"), "Spouse", 1, 5, "H");
            QTest::newRow("known mother with full slots") << Records{person("John Smith", "Male"), full} << n("John Smith")
                                                          << n("Ann Smith") << n("Female") << n("Mary Jones") << n("Please enter Ann Smith's mother's name") << QString()
                                                          << QStringList{n("Mary Jones")}
                                                          << QStringList{n("Mary Jones => ") + kShape.arg(n("Female"), n("~"), n("~"), n("H1[~ ~]|H2[~ ~]|H3[~ ~]|H4[~ ~]|H5[~ ~]"), names("C", 1, 15), QString())};
        }
        {
            // Five spouses already: the list and the slots take no sixth, the other
            // parent's record still names the individual.
            FixtureRecord john = withSlots(person("John Smith", "Male"), "Spouse", 1, 5, "W");
            // The link ends up one-sided: W1 to W5 stay as they are in John's record and in the
            // list, while Zoe Roe's new record names John as her spouse.
            QTest::newRow("five spouses already") << Records{john} << n("John Smith")
                                                  << n("Ann Smith") << n("Female") << n("Zoe Roe") << n("Please enter Ann Smith's mother's name") << n("W5")
                                                  << QStringList{n("W1"), n("W2"), n("W3"), n("W4"), n("W5")}
                                                  << QStringList{n("John Smith => ") + kShape.arg(n("Male"), n("~"), n("~"), n("W1[~ ~]|W2[~ ~]|W3[~ ~]|W4[~ ~]|W5[~ ~]"), n("Ann Smith"), QString()),
                                                                 n("Zoe Roe => ") + kShape.arg(n("Female"), n("~"), n("~"), n("John Smith[~ ~]"), n("Ann Smith"), QString())};
        }
        {
            // The fifteenth child is taken; another child already listing her is not
            // written twice, one with full sibling slots is passed over.
            FixtureRecord john = withSlots(person("John Smith", "Male"), "Child", 1, 14, "C");
            // C4 to C14 have no records at all. Ann still lists all fourteen as siblings, because
            // the names come from John's child slots; only C1, C2 and C3 can be checked from their
            // own side.
            Records f{john, person("C1", "", {{"Sibling1", "Ann Smith"}}), withSlots(person("C2", ""), "Sibling", 1, 15, "S"),
                      person("C3", "")};
            QTest::newRow("the fifteenth child") << f << n("John Smith")
                                                 << n("Ann Smith") << n("Female") << QString() << n("Please enter Ann Smith's mother's name") << QString()
                                                 << QStringList{}
                                                 << QStringList{n("John Smith => ") + kShape.arg(n("Male"), n("~"), n("~"), QString(), names("C", 1, 14) + n("|Ann Smith"), QString()),
                                                                n("Ann Smith => ") + kShape.arg(n("Female"), n("John Smith"), QString(), QString(), QString(), names("C", 1, 14)),
                                                                n("C1 => ") + kShape.arg(n("~"), n("~"), n("~"), QString(), QString(), n("Ann Smith")),
                                                                n("C2 => ") + kShape.arg(n("~"), n("~"), n("~"), QString(), QString(), names("S", 1, 15)),
                                                                n("C3 => ") + kShape.arg(n("~"), n("~"), n("~"), QString(), QString(), n("Ann Smith"))};
        }
    }
    // The lists are read before and after the command, and the records are read back from the
    // file, so window and store are checked separately.
    void newChild()
    {
        QFETCH(Records, family);
        QFETCH(QString, shown);
        QFETCH(QString, child);
        QFETCH(QString, childSex);
        QFETCH(QString, other);
        QFETCH(QString, request);
        QFETCH(QString, prefill);
        QFETCH(QStringList, spouseList);
        QFETCH(QStringList, records);
        KinshipRig rig(family, shown);
        const QStringList childrenBefore = linesOf(rig.w->listChild);
        const QStringList datesBefore = linesOf(rig.w->listDate);
        const auto seen = addChild(rig, child, other, childSex);
        QVERIFY(seen->paOrMa);
        QVERIFY(seen->sex);
        QCOMPARE(seen->request, request);
        QCOMPARE(seen->prefill, prefill);
        // No message may appear, not even in the rows where a full group of slots makes the
        // command leave a name out.
        QVERIFY(msgbox_test::shown().isEmpty());
        QCOMPARE(linesOf(rig.w->listChild), childrenBefore + QStringList{child});
        QCOMPARE(linesOf(rig.w->listSpouse), spouseList);
        QStringList dates = datesBefore;
        // A new spouse adds an empty line to the date list, which keeps both lists in step. John
        // without spouses goes from no dates to one empty line; with five spouses already there
        // nothing is added.
        while (dates.size() < spouseList.size())
            dates << QString();
        QCOMPARE(linesOf(rig.w->listDate), dates);
        // Each expected entry reads "name => line": the part before the arrow selects the record,
        // the rest is compared with brief().
        for (const QString& r : records)
            QCOMPARE(rig.brief(r.section(QStringLiteral(" => "), 0, 0)), r.section(QStringLiteral(" => "), 1));
        // The command visits the records of the child, the other parent and the other children,
        // and must come back to the individual.
        QCOMPARE(rig.currentName(), shown);
        QCOMPARE(rig.st.NewChildName, child);
        // The other parent's name is emptied once the command is over, while the child's name
        // stays in the state.
        QCOMPARE(rig.st.OtherParentName, QString());
        QCOMPARE(rig.st.ICFlag, QString());
    }

    // A child that has a record is only listed; Cancel and a frame close add nothing.
    void onlyListedOrNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("childrenAfter");
        QTest::newRow("name with a record") << n("existing") << QStringList{n("Ann Smith"), n("Joe Brown")};
        QTest::newRow("Cancel") << n("cancel") << QStringList{n("Ann Smith")};
        QTest::newRow("frame close") << n("close") << QStringList{n("Ann Smith")};
    }
    void onlyListedOrNothing()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, childrenAfter);
        Records family = familyWithAnn();
        // Joe already has a different father. His record must stay as it is, so listing him under
        // John must not overwrite Father.
        family << person("Joe Brown", "Male", {{"Father", "Old Brown"}});
        KinshipRig rig(family, n("John Smith"));
        // One line per record in family order; John's is entry 0 and gets its own comparison
        // below.
        QStringList before;
        for (const auto& r : family)
            before << rig.brief(r.value(n("Name")).toString());
        rig.on<frmInput>([how](frmInput& d) {
            // For Cancel and the frame close a name is typed but never confirmed, so a command
            // that used the text anyway would be noticed.
            d.tInputName->setText(how == n("existing") ? n("Joe Brown") : n("Bob Smith"));
            if (how == n("existing"))
                d.cOK->click();
            else if (how == n("cancel"))
                d.cCancel->click();
            else
                d.close();
        });
        bool other = false;
        // Neither this dialog nor the sex prompt is expected. The bodies close them if they do
        // open, so that a wrong command fails the checks instead of waiting for input.
        rig.on<frmPaOrMa>([&other](frmPaOrMa& d) {
            other = true;
            d.cmdCancel->click();
        });
        bool asked = false;
        rig.on<frmSex>([&asked](frmSex& d) {
            asked = true;
            d.Command1->click();
        });
        rig.w->cChild->click();
        QVERIFY(!other);
        QVERIFY(!asked);
        QCOMPARE(linesOf(rig.w->listChild), childrenAfter);
        // John's expected line is his old one with the children exchanged. For Joe it ends in "Ann
        // Smith|Joe Brown"; for Cancel and the frame close the text is replaced by itself.
        QCOMPARE(rig.brief(n("John Smith")),
                 QString(before[0]).replace(n("Children=Ann Smith"), n("Children=") + childrenAfter.join(QLatin1Char('|'))));
        // Starts at 1 to leave John out. Ann's line must not change either, so a child that is
        // only listed does not become her sibling.
        for (int i = 1; i < family.size(); ++i)
            QCOMPARE(rig.brief(family[i].value(n("Name")).toString()), before[i]);
        QCOMPARE(ReadNames(rig.path).size(), family.size());
        // The name dialog leaves a flag in all of these cases; the command has to empty it before
        // it ends, or the next command would find it set.
        QCOMPARE(rig.st.ICFlag, QString());
        QCOMPARE(rig.currentName(), n("John Smith"));
    }

    // The limit is checked before any name is asked for, so the name dialog must not open at all.
    void sixteenthRefused()
    {
        KinshipRig rig({withSlots(person("John Smith", "Male"), "Child", 1, 15, "C")}, n("John Smith"));
        bool opened = false;
        // Cancels the dialog should it open after all, so that the test can go on and fail on the
        // flag.
        rig.on<frmInput>([&](frmInput& d) {
            opened = true;
            d.cCancel->click();
        });
        rig.w->cChild->click();
        QVERIFY(!opened);
        QVERIFY(lastMessage());
        // The whole text is compared character by character, so a change to the message has to be
        // made here as well.
        QCOMPARE(lastMessage()->prompt, n("There are already 15 children. This is the maxmum the program can handle for each record"));
        QCOMPARE(lastMessage()->title, n("Addition of Children"));
        QCOMPARE(lastMessage()->icon, MsgIcon::Information);
        QCOMPARE(linesOf(rig.w->listChild).size(), 15);
    }

    // The child's record is refused: the error is told and the whole command is undone (a
    // child listed by the individual without a record of its own would be a relation
    // written on one side only); the individual is current and shown as stored.
    void storeErrorStopsTheCommand()
    {
        KinshipRig rig({person("John Smith", "Male")}, n("John Smith"));
        // Set up after the rig has opened the family, because the refusal is tied to the open
        // database. It concerns only the new record named Ann Smith; other writes go through.
        rig.refuseRecord(n("Ann Smith"));
        addChild(rig, n("Ann Smith"), n("Mary Jones"), n("Female"));
        QVERIFY(lastMessage());
        // Only part of the prompt is compared, which leaves room for further text around the error
        // itself.
        QVERIFY2(lastMessage()->prompt.contains(n("Database or disk is full.")), qPrintable(lastMessage()->prompt));
        QCOMPARE(lastMessage()->title, n("Lineary"));
        QCOMPARE(lastMessage()->icon, MsgIcon::None);
        QCOMPARE(rig.brief(n("John Smith")), kShape.arg(n("Male"), n("~"), n("~"), QString(), QString(), QString()));
        QCOMPARE(rig.brief(n("Ann Smith")), n("<none>"));
        QCOMPARE(rig.brief(n("Mary Jones")), n("<none>"));
        QCOMPARE(rig.currentName(), n("John Smith"));
        // Both lists must be empty again, so nothing of the undone command may remain on the
        // screen either.
        QVERIFY(linesOf(rig.w->listChild).isEmpty());
        QVERIFY(linesOf(rig.w->listSpouse).isEmpty());
    }

    // The other parent's new record is refused after the individual's child slot and the
    // child's own record were written: none of it is kept, so no record names a child or a
    // parent that does not exist.
    void laterRefusalUndoesTheWholeCommand()
    {
        // The family already has one child, so the test can tell undoing the new entries from
        // clearing the whole group: Ann must stay while Tom goes.
        KinshipRig rig({person("John Smith", "Male", {{"Child1", "Ann Smith"}}),
                        person("Ann Smith", "Female", {{"Father", "John Smith"}})},
                       n("John Smith"));
        rig.refuseRecord(n("Mary Jones"));
        addChild(rig, n("Tom Smith"), n("Mary Jones"), n("Male"));
        QVERIFY(lastMessage());
        QVERIFY2(lastMessage()->prompt.contains(n("Database or disk is full.")), qPrintable(lastMessage()->prompt));
        QCOMPARE(rig.brief(n("John Smith")), kShape.arg(n("Male"), n("~"), n("~"), QString(), n("Ann Smith"), QString()));
        // Ann's line shows that her record was not left with Tom as a sibling. Her Mother is "~"
        // because the fixture never set it, not an empty text as after a cancelled parent dialog.
        QCOMPARE(rig.brief(n("Ann Smith")), kShape.arg(n("Female"), n("John Smith"), n("~"), QString(), QString(), QString()));
        QCOMPARE(rig.brief(n("Tom Smith")), n("<none>"));
        QCOMPARE(rig.brief(n("Mary Jones")), n("<none>"));
        QCOMPARE(rig.currentName(), n("John Smith"));
        QCOMPARE(linesOf(rig.w->listChild), QStringList{n("Ann Smith")});
        QVERIFY(linesOf(rig.w->listSpouse).isEmpty());
    }
};

QTEST_MAIN(TestChildren)
#include "tst_children.moc"
