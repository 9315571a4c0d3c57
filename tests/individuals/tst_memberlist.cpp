// The family member list in its pick use: what it shows and where a picked name goes.
#include "IndividualsFixture.h"

#include "individuals/frmListIndividual.h"

#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>

namespace {

// The literals hold Greek, Cyrillic and accented letters, so they are read as UTF-8.
QString n(const char* s) { return QString::fromUtf8(s); }

// The plain click makes the line current before the double click arrives. The point is in viewport
// coordinates and the events go to the viewport, so the row has to be in view already.
void doubleClickRow(frmListIndividual& l, int row)
{
    const QModelIndex i = l.listIndividual->model()->index(row, 0);
    const QPoint at = l.listIndividual->visualRect(i).center();
    QTest::mouseClick(l.listIndividual->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(l.listIndividual->viewport(), Qt::LeftButton, {}, at);
}

// Five open name dialogs, as far as the list can see them: a name box and an OK button each.
struct Destinations {
    // Must stay the first member. Members are destroyed in reverse order, so the boxes and buttons
    // leave their parent before it goes; a host destroyed first would try to delete its children,
    // which are array elements and not heap objects.
    QDialog host;
    QLineEdit boxes[5];
    QPushButton oks[5];
    explicit Destinations(AppState& st)
    {
        // The order here gives the destination numbers used in the test table, 0 for input up to 4
        // for spouseInput. The state then points into this object, so picks may be made only while
        // it lives.
        NameTargets& t = st.nameTargets;
        NameTarget* all[5] = {&t.input, &t.parentFather, &t.parentMother, &t.paOrMa, &t.spouseInput};
        for (int i = 0; i < 5; ++i) {
            boxes[i].setParent(&host);
            oks[i].setParent(&host);
            boxes[i].setText(n("before"));
            *all[i] = NameTarget{&boxes[i], &oks[i]};
        }
    }
};

// More names than the list reads at once, with the letters of several alphabets.
QStringList longFamily()
{
    // The number after the given name makes each name unique: 4321 % 7 is 2, so names[4321] is
    // "Øyvind Person4321".
    const QStringList given{n("Anna"), n("bengt"), n("Øyvind"), n("Дмитрий"), n("Νικόλαος"), n("Zoë"), n("O'Neil")};
    QStringList names;
    for (int i = 0; i < 7000; ++i)
        names << given[i % given.size()] + n(" Person%1").arg(i);
    return names;
}

} // namespace

// Drives the list window as a user would and checks which names it holds, which line is
// highlighted and which name box receives a pick. Short families are complete as soon as the
// window is built; the 7000 names of longFamily are not, so tests that need a late line wait for
// namesComplete first. Several tests also compare the recordset's bookmark before and after, since
// reading names must not move the record the main window stands on.
class tst_memberlist : public QObject {
    Q_OBJECT
private slots:
    void pickGoesToTheDestination_data();
    void pickGoesToTheDestination();
    void showsEveryNameInStoreOrder();
    void nothingHighlightedPicksNothing_data();
    void nothingHighlightedPicksNothing();
    void fillsWhileTheLoopRuns();
    void typeToFindLandsAsAPlainList_data();
    void typeToFindLandsAsAPlainList();
    void keysWalkTheList_data();
    void keysWalkTheList();
};

void tst_memberlist::pickGoesToTheDestination_data()
{
    QTest::addColumn<QString>("inputMode");
    QTest::addColumn<QString>("parentRole");
    QTest::addColumn<int>("destination"); // 0 frmInput, 1 father, 2 mother, 3 frmPaOrMa, 4 frmSpouseInput

    // The input mode is looked at before the parent role here: the role "Father" is set, yet the
    // pick goes to the spouse dialog.
    QTest::newRow("spouse dialog, whatever the parent role") << n("Spouse") << n("Father") << 4;
    QTest::newRow("spouse period edit") << n("SpouseEdit") << QString() << 4;
    QTest::newRow("father box") << n("Parent") << n("Father") << 1;
    QTest::newRow("mother box") << n("Parent") << n("Mother") << 2;
    // Within the same mode a role decides: with "Mother" the pick goes to box 2, and only without
    // a role to the single parent dialog, box 3.
    QTest::newRow("parent role before single parent") << n("AddPaOrMa") << n("Mother") << 2;
    QTest::newRow("single parent dialog") << n("AddPaOrMa") << QString() << 3;
    QTest::newRow("name entry, finding") << n("FindRec") << QString() << 0;
    QTest::newRow("name entry, any other mode") << n("Child") << QString() << 0;
}

void tst_memberlist::pickGoesToTheDestination()
{
    QFETCH(QString, inputMode);
    QFETCH(QString, parentRole);
    QFETCH(int, destination);

    MainWindowFixture f;
    QVERIFY(f.open({person(n("John Smith")), person(n("Mary Smith")), person(n("O'Neil Smith"))}));
    Destinations d(f.st);
    f.st.InputMode = inputMode;
    f.st.ParentRole = parentRole;
    frmListIndividual l(*f.w, &d.host);
    l.show();
    QVERIFY(QTest::qWaitForWindowExposed(&l));
    QVERIFY(l.cOK->isEnabled() && l.cOK->isDefault() && !l.cDelete->isEnabled());
    doubleClickRow(l, 2);

    QVERIFY(!l.isVisible());
    // Both the text and the default button are checked on all five, so a pick that also reached a
    // second dialog would be noticed.
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(d.boxes[i].text(), i == destination ? n("O'Neil Smith") : n("before"));
        QCOMPARE(d.oks[i].isDefault(), i == destination);
    }
    // The role is used up by the pick. If it stayed, the next pick in the mode "AddPaOrMa" would
    // go to the mother box instead of the single parent dialog. The input mode is left alone.
    QVERIFY(f.st.ParentRole.isEmpty());
    QCOMPARE(f.st.InputMode, inputMode);
}

void tst_memberlist::showsEveryNameInStoreOrder()
{
    MainWindowFixture f;
    QVERIFY(f.open({person(n("Zoe Brown")), person(n("Adam Brown")), person(n("Müller Brown")), person(n("adam brown jr"))}));
    // Stands on the third record, neither first nor last, so that a list which left the recordset
    // at either end would be found out by its bookmark.
    FindIndividual(f.w->rs(), n("Müller Brown"));
    const QVariant current = f.w->rs().Bookmark();
    frmListIndividual l(*f.w, f.w.get());
    QStringList shown;
    for (int i = 0; i < l.nameCount(); ++i)
        shown << l.nameAt(i);
    QCOMPARE(shown, ReadNames(f.path));
    QCOMPARE(l.windowTitle(), n("List of Family Members"));
    QCOMPARE(l.cOK->toolTip(), n("Select the highli"));
    l.cCancel->click();
    QCOMPARE(f.w->rs().Bookmark(), current);
}

void tst_memberlist::nothingHighlightedPicksNothing_data()
{
    QTest::addColumn<QList<FixtureRecord>>("family");
    QTest::newRow("no individuals") << QList<FixtureRecord>{};
    QTest::newRow("no line highlighted") << QList<FixtureRecord>{person(n("John Smith"))};
}

void tst_memberlist::nothingHighlightedPicksNothing()
{
    QFETCH(QList<FixtureRecord>, family);
    MainWindowFixture f;
    QVERIFY(f.open(family));
    Destinations d(f.st);
    f.st.InputMode = n("Individual");
    frmListIndividual l(*f.w, &d.host);
    l.show();
    QVERIFY(QTest::qWaitForWindowExposed(&l));
    QCOMPARE(l.nameCount(), family.size());
    l.cOK->click();
    // Five pixels above the lower edge lies below the last line, as the family has one name at
    // most, so the double click meets no name.
    QTest::mouseDClick(l.listIndividual->viewport(), Qt::LeftButton, {}, QPoint(5, l.listIndividual->viewport()->height() - 5));
    QTest::keyClick(l.listIndividual, Qt::Key_Return);
    QVERIFY(l.isVisible());
    QCOMPARE(d.boxes[0].text(), n("before"));
}

// A long family: the window opens with the first names and the rest come in while the
// event loop runs, until every name stands in store order; the current record stays.
void tst_memberlist::fillsWhileTheLoopRuns()
{
    MainWindowFixture f;
    const QStringList names = longFamily();
    QVERIFY(f.openNames(names));
    FindIndividual(f.w->rs(), names[4321]);
    const QVariant current = f.w->rs().Bookmark();
    frmListIndividual l(*f.w, f.w.get());
    l.show();
    // These checks come before the event loop is given time again, while only the first names are
    // in. Waiting before them would let the rest arrive.
    QVERIFY(l.nameCount() > 0);
    QVERIFY(l.nameCount() < names.size());
    QVERIFY(!l.namesComplete());
    QCOMPARE(l.nameAt(0), names[0]);
    QTRY_VERIFY(l.namesComplete());
    QStringList shown;
    for (int i = 0; i < l.nameCount(); ++i)
        shown << l.nameAt(i);
    QCOMPARE(shown, ReadNames(f.path));
    QCOMPARE(shown, names);
    // The last line can be reached and picked like the first.
    const QModelIndex last = l.listIndividual->model()->index(names.size() - 1, 0);
    l.listIndividual->scrollTo(last);
    // A round trip from line to position and back, which shows that the last of 7000 lines can
    // really be hit with the mouse after scrolling.
    QCOMPARE(l.listIndividual->indexAt(l.listIndividual->visualRect(last).center()), last);
    QCOMPARE(f.w->rs().Bookmark(), current);
}

void tst_memberlist::typeToFindLandsAsAPlainList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("from");        // the current line before; -1 for none
    QTest::addColumn<QString>("landsOn"); // empty: on no name

    QTest::newRow("first match, no line current") << n("a") << -1 << n("adam Smith");
    // The search starts after the current line, so from "adam Smith" it goes on to "Adam Brown" in
    // the last line. "Ädam Ek" in between is passed over, because Ä does not count as A.
    QTest::newRow("capital finds small") << n("A") << 1 << n("Adam Brown");
    QTest::newRow("after the current line") << n("MÜ") << 3 << n("müller Ann");
    QTest::newRow("round to the top") << n("mü") << 4 << n("Müller Jo");
    QTest::newRow("Greek capital") << n("σο") << 0 << n("Σοφία Λ");
    QTest::newRow("letters with marks are letters of their own") << n("ä") << 0 << n("Ädam Ek");
    QTest::newRow("a letter that starts no name") << n("q") << 2 << QString();
    QTest::newRow("nothing current, nothing found") << n("q") << -1 << QString();
    QTest::newRow("a first letter with no second") << n("zx") << 0 << QString();
    // Ignoring case does not turn ß into ss, so "STRASSE" misses "Straße X", while the next row
    // finds it with the ß typed.
    QTest::newRow("sharp s is not ss") << n("STRASSE") << 0 << QString();
    QTest::newRow("whole name, other case") << n("STRAßE X") << 0 << n("Straße X");
}

// Typing in the list goes to the first name from the current line on (round to the top)
// that starts with the letters typed, letter case ignored, as a plain list does it.
void tst_memberlist::typeToFindLandsAsAPlainList()
{
    QFETCH(QString, typed);
    QFETCH(int, from);
    QFETCH(QString, landsOn);
    const QStringList names{n("Zoe Brown"), n("adam Smith"), n("Ädam Ek"), n("Müller Jo"),
                            n("müller Ann"), n("Σοφία Λ"), n("Straße X"), n("Adam Brown")};
    MainWindowFixture f;
    QVERIFY(f.openNames(names));
    frmListIndividual l(*f.w, f.w.get());
    l.show();
    QVERIFY(QTest::qWaitForWindowExposed(&l));
    // An ordinary QListView over the same names serves as the yardstick: both lists start on the
    // same line, get the same letters and must land on the same row.
    QStringListModel plainNames(names);
    QListView plain;
    plain.setModel(&plainNames);
    // For -1 the model gives an invalid index, which leaves no line current; its row reads as -1
    // again, so the comparison with "from" below also holds for that case.
    for (QListView* v : {l.listIndividual, &plain})
        v->setCurrentIndex(v->model()->index(from, 0));

    l.listIndividual->keyboardSearch(typed);
    plain.keyboardSearch(typed);

    QCOMPARE(l.listIndividual->currentIndex().row(), plain.currentIndex().row());
    if (landsOn.isEmpty())
        QCOMPARE(l.listIndividual->currentIndex().row(), from);
    else
        QCOMPARE(l.nameAt(l.listIndividual->currentIndex().row()), landsOn);
}

void tst_memberlist::keysWalkTheList_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("from");
    // The family has 7000 names, so the last line is 6999. How far a page goes depends on the
    // window's height, so Page Down has no fixed row.
    QTest::addColumn<int>("to"); // -2: a page further on

    QTest::newRow("Down") << int(Qt::Key_Down) << 5 << 6;
    QTest::newRow("Up") << int(Qt::Key_Up) << 5 << 4;
    QTest::newRow("Up on the first line") << int(Qt::Key_Up) << 0 << 0;
    QTest::newRow("Down on the last line") << int(Qt::Key_Down) << 6999 << 6999;
    QTest::newRow("End") << int(Qt::Key_End) << 5 << 6999;
    QTest::newRow("Home") << int(Qt::Key_Home) << 6000 << 0;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0 << -2;
    QTest::newRow("Right stays") << int(Qt::Key_Right) << 5 << 5;
}

// The arrows, Page Down, Home and End move the highlight as in any list box, and the line
// they reach is in view.
void tst_memberlist::keysWalkTheList()
{
    QFETCH(int, key);
    QFETCH(int, from);
    QFETCH(int, to);
    MainWindowFixture f;
    QVERIFY(f.openNames(longFamily()));
    frmListIndividual l(*f.w, f.w.get());
    l.show();
    QVERIFY(QTest::qWaitForWindowActive(&l));
    QTRY_VERIFY(l.namesComplete());
    QListView* v = l.listIndividual;
    v->setCurrentIndex(v->model()->index(from, 0));
    QTest::keyClick(v, Qt::Key(key));

    const int row = v->currentIndex().row();
    // More than one line further on, which tells a page from a plain Down.
    if (to == -2)
        QVERIFY(row > from + 1);
    else
        QCOMPARE(row, to);
    QCOMPARE(l.highlightedRow(), row);
    QVERIFY(v->viewport()->rect().contains(v->visualRect(v->currentIndex())));
}

QTEST_MAIN(tst_memberlist)
#include "tst_memberlist.moc"
