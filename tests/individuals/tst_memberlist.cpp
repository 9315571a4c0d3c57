// The family member list in its pick use: what it shows and where a picked name goes.
#include "IndividualsFixture.h"

#include "individuals/frmListIndividual.h"

#include <QDialog>
#include <QLineEdit>
#include <QListView>

namespace {

QString n(const char* s) { return QString::fromUtf8(s); }

void doubleClickRow(frmListIndividual& l, int row)
{
    const QModelIndex i = l.listIndividual->model()->index(row, 0);
    const QPoint at = l.listIndividual->visualRect(i).center();
    QTest::mouseClick(l.listIndividual->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(l.listIndividual->viewport(), Qt::LeftButton, {}, at);
}

// Five open name dialogs, as far as the list can see them: a name box and an OK button each.
struct Destinations {
    QDialog host;
    QLineEdit boxes[5];
    QPushButton oks[5];
    explicit Destinations(AppState& st)
    {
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

} // namespace

class tst_memberlist : public QObject {
    Q_OBJECT
private slots:
    void pickGoesToTheDestination_data();
    void pickGoesToTheDestination();
    void showsEveryNameInStoreOrder();
    void nothingHighlightedPicksNothing_data();
    void nothingHighlightedPicksNothing();
};

void tst_memberlist::pickGoesToTheDestination_data()
{
    QTest::addColumn<QString>("inputMode");
    QTest::addColumn<QString>("parentRole");
    QTest::addColumn<int>("destination"); // 0 frmInput, 1 father, 2 mother, 3 frmPaOrMa, 4 frmSpouseInput

    QTest::newRow("spouse dialog, whatever the parent role") << n("Spouse") << n("Father") << 4;
    QTest::newRow("spouse period edit") << n("SpouseEdit") << QString() << 4;
    QTest::newRow("father box") << n("Parent") << n("Father") << 1;
    QTest::newRow("mother box") << n("Parent") << n("Mother") << 2;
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
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(d.boxes[i].text(), i == destination ? n("O'Neil Smith") : n("before"));
        QCOMPARE(d.oks[i].isDefault(), i == destination);
    }
    QVERIFY(f.st.ParentRole.isEmpty());
    QCOMPARE(f.st.InputMode, inputMode);
}

void tst_memberlist::showsEveryNameInStoreOrder()
{
    MainWindowFixture f;
    QVERIFY(f.open({person(n("Zoe Brown")), person(n("Adam Brown")), person(n("Müller Brown")), person(n("adam brown jr"))}));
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
    QTest::mouseDClick(l.listIndividual->viewport(), Qt::LeftButton, {}, QPoint(5, l.listIndividual->viewport()->height() - 5));
    QTest::keyClick(l.listIndividual, Qt::Key_Return);
    QVERIFY(l.isVisible());
    QCOMPARE(d.boxes[0].text(), n("before"));
}

QTEST_MAIN(tst_memberlist)
#include "tst_memberlist.moc"
