// Adding parents: the parent dialog and every record the parents command writes.
#include "kinship/frmInputParent.h"
#include "tests/kinship/KinshipRig.h"

#include <QLabel>

using Records = QList<FixtureRecord>;

namespace {

// John Smith with a sister who has no mother yet and a brother whose father is recorded.
Records johnWithSiblings(std::initializer_list<std::pair<const char*, const char*>> johnMore = {})
{
    // Sibling1 and Sibling2 fix the order in which the names are expected later: Ann before Bob in
    // John's siblings, and the same order in a new parent's children.
    FixtureRecord john = person("John Smith", "Male", {{"Sibling1", "Ann Smith"}, {"Sibling2", "Bob Smith"}});
    // The extra columns go on John alone. With {"Father", "Tom Smith"} he has a father while Ann's
    // record still has none, so a test can see whether the command fills hers in.
    for (const auto& [c, v] : johnMore)
        john.insert(n(c), n(v));
    // Bob's Other Dad is there to survive. A new father must not replace him, which is why
    // kBobShape leaves only the mother open.
    return {john,
            person("Ann Smith", "Female", {{"Sibling1", "John Smith"}, {"Sibling2", "Bob Smith"}}),
            person("Bob Smith", "Male", {{"Father", "Other Dad"}, {"Sibling1", "John Smith"}, {"Sibling2", "Ann Smith"}})};
}

// %1 and %2 take the father and mother expected after the command. The text distinguishes a parent
// column that was never written, shown as ~, from one written as empty text, shown as nothing
// after the equals sign.
const QString kJohnShape = QStringLiteral("Sex=Male; Father=%1; Mother=%2; Spouses=; Children=; Siblings=Ann Smith|Bob Smith");
const QString kAnnShape = QStringLiteral("Sex=Female; Father=%1; Mother=%2; Spouses=; Children=; Siblings=John Smith|Bob Smith");
const QString kBobShape = QStringLiteral("Sex=Male; Father=Other Dad; Mother=%1; Spouses=; Children=; Siblings=John Smith|Ann Smith");
// A new parent's children are expected as the individual first, then the siblings in column order.
const QString kAllThree = QStringLiteral("John Smith|Ann Smith|Bob Smith");

} // namespace

// Each test builds its own KinshipRig, registers a handler for the dialog, and only then clicks
// cParents. The handler plays the user and must close the dialog. What the command wrote is
// checked after the click returns.
class TestParents : public QObject {
    Q_OBJECT

private slots:
    void dialogShape_data()
    {
        QTest::addColumn<Records>("family");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("father");
        QTest::addColumn<QString>("mother");
        // With neither parent recorded, both boxes start with the name from its blank onward:
        // "John Smith" gives " Smith". The kept blank lets a first name be typed straight in
        // front.
        QTest::newRow("no parents: surname pre-fill")
            << Records{person("John Smith", "Male")} << n("Add John Smith's Parents") << n(" Smith") << n(" Smith");
        // A name without a blank has no surname to cut off, so the whole of "Plato" is offered.
        QTest::newRow("one-word name") << Records{person("Plato", "Male")} << n("Add Plato's Parents") << n("Plato") << n("Plato");
        // Once one parent is recorded, the caption changes and the other box stays empty. The
        // surname is offered only when both are missing.
        QTest::newRow("father known") << Records{person("John Smith", "Male", {{"Father", "Tom Smith"}})}
                                      << n("Enter Parent's names") << n("Tom Smith") << QString();
        // A Father column holding empty text counts as unknown, so the dialog still opens. The
        // recorded mother is enough to suppress the surname in the father's box.
        QTest::newRow("mother known, father empty text")
            << Records{person("John Smith", "Male", {{"Father", ""}, {"Mother", "Mary Jones"}})} << n("Enter Parent's names")
            << QString() << n("Mary Jones");
    }
    void dialogShape()
    {
        QFETCH(Records, family);
        QFETCH(QString, caption);
        QFETCH(QString, father);
        QFETCH(QString, mother);
        // The rows use different people, so the individual to open is taken from the first record
        // of the family.
        KinshipRig rig(family, family.first().value(QStringLiteral("Name")).toString());
        // The checks below run only if the dialog opens. Without this flag the test would pass
        // when it never did.
        bool seen = false;
        rig.on<frmInputParent>([&](frmInputParent& d) {
            seen = true;
            QCOMPARE(d.windowTitle(), caption);
            QCOMPARE(d.tFather->text(), father);
            QCOMPARE(d.tMother->text(), mother);
            QCOMPARE(d.Label1->text(), n("Enter a new name or select from list"));
            QCOMPARE(d.Label2->text(), n("Father"));
            QCOMPARE(d.Label3->text(), n("Mother"));
            QCOMPARE(d.tFather->toolTip(), n("Input format: FirstName LastName"));
            QCOMPARE(d.tMother->toolTip(), n("Input format: FirstName LastName"));
            QCOMPARE(d.cSelect1->text(), n("Select"));
            QCOMPARE(d.cSelect1->toolTip(), n("Select father's name from list"));
            QCOMPARE(d.cSelect2->toolTip(), n("Select mother's name from list"));
            QCOMPARE(d.Command3->text(), n("&Cancel"));
            QCOMPARE(d.cOK->text(), n("&OK"));
            QVERIFY(d.cOK->isDefault());
            QVERIFY(!(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            // windowFlags() mixes the window type with hint bits, so the type is masked out before
            // it is compared.
            QCOMPARE(d.windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
            QCOMPARE(d.tFather->accessibleName(), n("Father"));
            if (caption.startsWith(n("Add "))) { // the surname waits for the first name in front
                // With the cursor at 0, typing "Tom" before " Smith" gives "Tom Smith".
                QCOMPARE(d.tFather->cursorPosition(), 0);
                // A selection would make the first key typed replace the surname.
                QVERIFY(!d.tFather->hasSelectedText());
            }
            QCOMPARE(d.focusWidget(), d.tFather);
            // Cancel stands left of OK, and Tab takes them in that order.
            QVERIFY(d.Command3->x() < d.cOK->x());
            // The focus chain is followed from the last Select button, so a widget inserted
            // between these three would fail here.
            QCOMPARE(nextTabStop(d.cSelect2), d.Command3);
            QCOMPARE(nextTabStop(d.Command3), d.cOK);
            // The dialog has to be closed from inside the handler so that the click on cParents
            // can return.
            d.Command3->click();
        });
        rig.w->cParents->click();
        QVERIFY(seen);
    }

    void bothParentsKnownOpensNoDialog()
    {
        KinshipRig rig({person("John Smith", "Male", {{"Father", "Tom Smith"}, {"Mother", "Mary Jones"}})}, n("John Smith"));
        bool opened = false;
        // The dialog is not expected here. The handler records it if it does open and cancels it,
        // so the test fails on the flag instead of waiting on an open dialog.
        rig.on<frmInputParent>([&](frmInputParent& d) {
            opened = true;
            d.Command3->click();
        });
        rig.w->cParents->click();
        QVERIFY(!opened);
        // This is checked first because the lines below dereference the result.
        QVERIFY(lastMessage());
        QCOMPARE(lastMessage()->prompt, n("A person cannot have more than two parents"));
        QCOMPARE(lastMessage()->title, n("Addtion of Parents"));
        QCOMPARE(lastMessage()->icon, MsgIcon::Information);
        QCOMPARE(lastMessage()->buttons, MsgButtons::OK);
    }

    // OK refuses two names that are one, and no name at all; the dialog stays open with
    // the text as entered, and nothing is written.
    void okRefuses_data()
    {
        QTest::addColumn<QString>("father");
        QTest::addColumn<QString>("mother");
        QTest::addColumn<QString>("prompt");
        // The icon is stored as an int, so okRefuses casts the shown icon the same way before
        // comparing.
        QTest::addColumn<int>("icon");
        const int info = int(MsgIcon::Information), excl = int(MsgIcon::Exclamation);
        // Three blanks count as no name, so the names are judged without their outer blanks.
        QTest::newRow("both empty") << QString() << n("   ") << n("Enter father's and/or mother's name(s), please") << info;
        QTest::newRow("same name") << n("Tom Smith") << n("Tom Smith") << n("Duplacte names!") << excl;
        // " Tom Smith" and "Tom Smith  " both come down to "Tom Smith", so they are one name.
        QTest::newRow("same name but blanks") << n(" Tom Smith") << n("Tom Smith  ") << n("Duplacte names!") << excl;
        // Pressing OK on a freshly opened dialog compares "Smith" with "Smith" and is refused as a
        // duplicate, not as missing input.
        QTest::newRow("untouched surname pre-fill") << n(" Smith") << n(" Smith") << n("Duplacte names!") << excl;
    }
    void okRefuses()
    {
        QFETCH(QString, father);
        QFETCH(QString, mother);
        QFETCH(QString, prompt);
        QFETCH(int, icon);
        // John has no siblings here, so his is the only record and the count of 1 below proves
        // that no parent was added.
        KinshipRig rig({person("John Smith", "Male")}, n("John Smith"));
        const QString before = rig.brief(n("John Smith"));
        bool stayedOpen = false;
        rig.on<frmInputParent>([&](frmInputParent& d) {
            d.tFather->setText(father);
            d.tMother->setText(mother);
            d.cOK->click();
            // The comparison is with the exact input, outer blanks included: the check may trim
            // for itself but must not write the trimmed text back into the boxes.
            stayedOpen = d.isVisible() && d.tFather->text() == father && d.tMother->text() == mother;
            QVERIFY(lastMessage());
            QCOMPARE(lastMessage()->prompt, prompt);
            QCOMPARE(lastMessage()->title, n("Enter Parents"));
            QCOMPARE(int(lastMessage()->icon), icon);
            QCOMPARE(d.focusWidget(), d.tFather);
            // The refusal left the dialog open, so Cancel ends the command.
            d.Command3->click();
        });
        rig.w->cParents->click();
        QVERIFY(stayedOpen);
        QCOMPARE(rig.brief(n("John Smith")), before);
        QCOMPARE(ReadNames(rig.path).size(), 1);
        QVERIFY(linesOf(rig.w->listParent).isEmpty());
    }

    // Cancel, or closing from the frame, writes nothing; Escape does not cancel.
    void cancelWritesNothing_data()
    {
        QTest::addColumn<bool>("fromFrame");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("frame close") << true;
    }
    void cancelWritesNothing()
    {
        QFETCH(bool, fromFrame);
        // John's father is recorded by name only. The dialog therefore opens for the missing
        // mother, and Tom Smith has no record of his own.
        KinshipRig rig(johnWithSiblings({{"Father", "Tom Smith"}}), n("John Smith"));
        const QString before = rig.brief(n("John Smith"));
        bool escapeIgnored = false;
        rig.on<frmInputParent>([&](frmInputParent& d) {
            // A name is entered first, so that a wrongly accepted close would leave a Mary Jones
            // record behind.
            d.tMother->setText(n("Mary Jones"));
            // A plain QDialog closes on Escape. Visibility is read straight after the key, before
            // the handler closes the dialog itself.
            QTest::keyClick(&d, Qt::Key_Escape);
            escapeIgnored = d.isVisible();
            if (fromFrame)
                d.close();
            else
                d.Command3->click();
        });
        rig.w->cParents->click();
        QVERIFY(escapeIgnored);
        // The list keeps two lines, father then mother. An unknown mother is an empty second line,
        // not a missing one.
        QCOMPARE(linesOf(rig.w->listParent), (QStringList{n("Tom Smith"), QString()}));
        QCOMPARE(rig.brief(n("John Smith")), before);
        QCOMPARE(rig.brief(n("Mary Jones")), n("<none>"));
        QCOMPARE(rig.st.PCFlag, QString());
        // InputMode stays empty after a cancel, whereas writesRecords expects "Parent" after OK.
        QCOMPARE(rig.st.InputMode, QString());
    }

    // Every record the command writes, for the individual, each parent and each brother
    // and sister. A null father or mother column leaves that box as the dialog filled it.
    void writesRecords_data()
    {
        QTest::addColumn<Records>("family");
        QTest::addColumn<QString>("father");
        QTest::addColumn<QString>("mother");
        QTest::addColumn<QStringList>("listParent");
        QTest::addColumn<QStringList>("records"); // "Name => brief"
        // The total catches records that no row names: one extra person written by mistake changes
        // it.
        QTest::addColumn<int>("recordCount");

        const QString ann = kAnnShape, bob = kBobShape, john = kJohnShape;
        // The mother here is empty but not null, so the handler clears the pre-filled " Smith"
        // from her box. John and Ann then get an empty mother, Bob keeps Other Dad yet still
        // appears among Tom's children, and the three records become four.
        QTest::newRow("only a new father") << johnWithSiblings() << n("Tom Smith") << n("")
                                           << QStringList{n("Tom Smith"), QString()}
                                           << QStringList{n("John Smith => ") + john.arg(n("Tom Smith"), QString()),
                                                          n("Tom Smith => Sex=Male; Father=~; Mother=~; Spouses=; Children=") + kAllThree + n("; Siblings="),
                                                          n("Ann Smith => ") + ann.arg(n("Tom Smith"), QString()),
                                                          n("Bob Smith => ") + bob.arg(QString())}
                                           << 4;
        // Two new parents are entered as each other's spouse, with no marriage dates, and both
        // receive all three children. Bob gains the mother only.
        QTest::newRow("both parents new") << johnWithSiblings() << n("Tom Smith") << n("Mary Jones")
                                          << QStringList{n("Tom Smith"), n("Mary Jones")}
                                          << QStringList{n("John Smith => ") + john.arg(n("Tom Smith"), n("Mary Jones")),
                                                         n("Tom Smith => Sex=Male; Father=~; Mother=~; Spouses=Mary Jones[~ ~]; Children=") + kAllThree + n("; Siblings="),
                                                         n("Mary Jones => Sex=Female; Father=~; Mother=~; Spouses=Tom Smith[~ ~]; Children=") + kAllThree + n("; Siblings="),
                                                         n("Ann Smith => ") + ann.arg(n("Tom Smith"), n("Mary Jones")),
                                                         n("Bob Smith => ") + bob.arg(n("Mary Jones"))}
                                          << 5;
        {
            // Tom already has a record, so it is extended, not rebuilt. Mary takes the next spouse
            // place after Eve Old, whose date stays, and Zed Smith remains the only child. The new
            // Mary gets all three children, and Ann gains both parents.
            Records f = johnWithSiblings({{"Father", "Tom Smith"}});
            f << person("Tom Smith", "Male", {{"Spouse1", "Eve Old"}, {"MarriageStart1", "1960-05-01"}, {"Child1", "Zed Smith"}});
            QTest::newRow("known father gains the new mother, no child") << f << QString() << n("Mary Jones")
                                                                         << QStringList{n("Tom Smith"), n("Mary Jones")}
                                                                         << QStringList{n("John Smith => ") + john.arg(n("Tom Smith"), n("Mary Jones")),
                                                                                        n("Tom Smith => Sex=Male; Father=~; Mother=~; Spouses=Eve Old[1960-05-01 ~]|Mary Jones[~ ~]; Children=Zed Smith; Siblings="),
                                                                                        n("Mary Jones => Sex=Female; Father=~; Mother=~; Spouses=Tom Smith[~ ~]; Children=") + kAllThree + n("; Siblings="),
                                                                                        n("Ann Smith => ") + ann.arg(n("Tom Smith"), n("Mary Jones")),
                                                                                        n("Bob Smith => ") + bob.arg(n("Mary Jones"))}
                                                                         << 5;
        }
        {
            // Mary's record already names Tom, so he is not added a second time, and being a known
            // parent she gains no children. Tom is new and gets both the spouse and the children.
            Records f = johnWithSiblings();
            f << person("Mary Jones", "Female", {{"Spouse1", "Tom Smith"}});
            QTest::newRow("known mother already lists the father") << f << n("Tom Smith") << n("Mary Jones")
                                                                   << QStringList{n("Tom Smith"), n("Mary Jones")}
                                                                   << QStringList{n("Tom Smith => Sex=Male; Father=~; Mother=~; Spouses=Mary Jones[~ ~]; Children=") + kAllThree + n("; Siblings="),
                                                                                  n("Mary Jones => Sex=Female; Father=~; Mother=~; Spouses=Tom Smith[~ ~]; Children=; Siblings=")}
                                                                   << 5;
        }
        {
            // All five spouse places are taken, so Tom's record must stay as it was. The link is
            // then one-sided: Mary, being new, still lists Tom.
            Records f = johnWithSiblings();
            f << person("Tom Smith", "Male", {{"Spouse1", "A"}, {"Spouse2", "B"}, {"Spouse3", "C"}, {"Spouse4", "D"}, {"Spouse5", "E"}});
            QTest::newRow("known father with five spouses is not linked") << f << n("Tom Smith") << n("Mary Jones")
                                                                          << QStringList{n("Tom Smith"), n("Mary Jones")}
                                                                          << QStringList{n("Tom Smith => Sex=Male; Father=~; Mother=~; Spouses=A[~ ~]|B[~ ~]|C[~ ~]|D[~ ~]|E[~ ~]; Children=; Siblings="),
                                                                                         n("Mary Jones => Sex=Female; Father=~; Mother=~; Spouses=Tom Smith[~ ~]; Children=") + kAllThree + n("; Siblings=")}
                                                                          << 5;
        }
        {
            // The record is found without regard to case, so no second Mary is created: three
            // siblings, Mary and Tom make five. John's mother and Tom's spouse keep the spelling
            // as typed, while brief looks names up by exact case and finds no "mary jones".
            Records f = johnWithSiblings();
            f << person("Mary Jones", "Female");
            QTest::newRow("mother found in other letter case") << f << n("Tom Smith") << n("mary jones")
                                                               << QStringList{n("Tom Smith"), n("mary jones")}
                                                               << QStringList{n("John Smith => ") + john.arg(n("Tom Smith"), n("mary jones")),
                                                                              n("Tom Smith => Sex=Male; Father=~; Mother=~; Spouses=mary jones[~ ~]; Children=") + kAllThree + n("; Siblings="),
                                                                              n("Mary Jones => Sex=Female; Father=~; Mother=~; Spouses=Tom Smith[~ ~]; Children=; Siblings="),
                                                                              n("mary jones => <none>")}
                                                               << 5;
        }
        // The null father leaves " Smith" in the box. Because the mother's name differs, OK
        // accepts it, and it is stored without the blank as a person named "Smith".
        QTest::newRow("the bare surname pre-fill is a name") << johnWithSiblings() << QString() << n("Mary Jones")
                                                             << QStringList{n("Smith"), n("Mary Jones")}
                                                             << QStringList{n("Smith => Sex=Male; Father=~; Mother=~; Spouses=Mary Jones[~ ~]; Children=") + kAllThree + n("; Siblings="),
                                                                            n("Mary Jones => Sex=Female; Father=~; Mother=~; Spouses=Smith[~ ~]; Children=") + kAllThree + n("; Siblings=")}
                                                             << 5;
        {
            FixtureRecord john = person("John Smith", "Male");
            QStringList kids{n("John Smith")};
            // John has siblings S1 to S15, but the expected children stop at S14: John himself
            // takes the first of fifteen places, so S15 is left out.
            for (int i = 1; i <= 15; ++i) {
                john.insert(QStringLiteral("Sibling%1").arg(i), QStringLiteral("S%1").arg(i));
                if (i <= 14)
                    kids << QStringLiteral("S%1").arg(i);
            }
            // Siblings who exist only as names in John's record are listed as Mary's children but
            // get no records of their own. Only John and Mary are counted.
            QTest::newRow("fifteen siblings without records") << Records{john} << n("") << n("Mary Jones")
                                                              << QStringList{QString(), n("Mary Jones")}
                                                              << QStringList{n("Mary Jones => Sex=Female; Father=~; Mother=~; Spouses=; Children=") + kids.join(QLatin1Char('|')) + n("; Siblings="),
                                                                             n("S1 => <none>")}
                                                              << 2;
        }
    }
    void writesRecords()
    {
        QFETCH(Records, family);
        QFETCH(QString, father);
        QFETCH(QString, mother);
        QFETCH(QStringList, listParent);
        QFETCH(QStringList, records);
        QFETCH(int, recordCount);
        KinshipRig rig(family, n("John Smith"));
        rig.on<frmInputParent>([&](frmInputParent& d) {
            // The test is for null, not for empty: an empty text must still be set, because it
            // clears what the dialog filled in.
            if (!father.isNull())
                d.tFather->setText(father);
            if (!mother.isNull())
                d.tMother->setText(mother);
            d.cOK->click();
        });
        rig.w->cParents->click();
        // A successful run shows no message at all.
        QVERIFY(msgbox_test::shown().isEmpty());
        QCOMPARE(linesOf(rig.w->listParent), listParent);
        for (const QString& r : records) {
            // The part before " => " is the name to look up, and everything after it is the
            // expected brief.
            const auto name = r.section(QStringLiteral(" => "), 0, 0);
            QCOMPARE(rig.brief(name), r.section(QStringLiteral(" => "), 1));
        }
        QCOMPARE(ReadNames(rig.path).size(), recordCount);
        // The command writes to several other people's records, yet John must still be the current
        // one at the end.
        QCOMPARE(rig.currentName(), n("John Smith"));
        QCOMPARE(rig.st.PCFlag, QString());
        QCOMPARE(rig.st.InputMode, n("Parent"));
    }

    // The father's record is refused: the command stops with the error's text and is undone
    // as a whole, the individual's own parents included; it is current and shown again.
    void storeErrorStopsTheCommand()
    {
        KinshipRig rig(johnWithSiblings(), n("John Smith"));
        // Only Tom's record is made to fail. John, Ann and Mary could each be written, so their
        // unchanged state below shows an undo and not merely a write that was refused.
        rig.refuseRecord(n("Tom Smith"));
        rig.on<frmInputParent>([&](frmInputParent& d) {
            d.tFather->setText(n("Tom Smith"));
            d.tMother->setText(n("Mary Jones"));
            d.cOK->click();
        });
        rig.w->cParents->click();
        QVERIFY(lastMessage());
        // The prompt may hold more than the error's text, so only that part is looked for, and the
        // whole prompt is printed on failure.
        QVERIFY2(lastMessage()->prompt.contains(n("Database or disk is full.")), qPrintable(lastMessage()->prompt));
        QCOMPARE(lastMessage()->title, n("Lineary"));
        QCOMPARE(lastMessage()->icon, MsgIcon::None);
        // Both parents must be back to ~, never written. Empty text would mean that the undo had
        // left a trace.
        QCOMPARE(rig.brief(n("John Smith")), kJohnShape.arg(n("~"), n("~")));
        QCOMPARE(rig.brief(n("Mary Jones")), n("<none>"));
        QCOMPARE(rig.brief(n("Ann Smith")), kAnnShape.arg(n("~"), n("~")));
        QCOMPARE(rig.currentName(), n("John Smith"));
        QCOMPARE(rig.w->tName->text(), n("John Smith"));
        // The form has to match the undone record: no parents are listed, while the siblings,
        // which were there before, are.
        QVERIFY(linesOf(rig.w->listParent).isEmpty());
        QCOMPARE(linesOf(rig.w->listSibling), (QStringList{n("Ann Smith"), n("Bob Smith")}));
    }
};

// QTEST_MAIN supplies main() and runs the private slots, using each _data slot to feed the test of
// the same name. The moc include below is needed because the Q_OBJECT class is defined in this
// .cpp and not in a header.
QTEST_MAIN(TestParents)
#include "tst_parents.moc"
