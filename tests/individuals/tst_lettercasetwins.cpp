// A family written by another tool may hold two records whose names differ only in letter
// case. Where the user acts on a line that stands for one record (a line of the member list,
// the individual shown), that record is the one acted on, not the first whose name equals
// the line's letter case aside.
#include "IndividualsFixture.h"
#include "MemberListRig.h"

#include "individuals/frmInput.h"
#include "platform/MsgBox.h"
#include "tests/support/HostileFamilies.h"

#include <QLineEdit>

namespace {

QString n(const char* s) { return QString::fromUtf8(s); }

enum class Act {
    MemberListDelete, // "Selected individ&ual", the line highlighted, Delete, Yes
    CurrentDelete,    // the record shown, "&Current individual", Yes
    FindPick,         // "&Find", Select, the line picked, OK
    IndividualPick,   // "In&dividual", Select, the line picked, OK
};

// Ann Lee and Ted Lee are spouses; ANN LEE, a stranger to them, was added after them by
// plain SQL as another tool would (without the program's indexes, which Open builds
// again), so that a lookup by name finds Ann Lee first.
bool writeTwins(const QString& path)
{
    WriteFamilyFile(path, {FixtureRecord{{n("Name"), n("Ann Lee")}, {n("BornPlace"), n("Oslo")}, {n("Spouse1"), n("Ted Lee")}},
                           FixtureRecord{{n("Name"), n("Ted Lee")}, {n("Spouse1"), n("Ann Lee")}}});
    return hostile::runSql(path, hostile::dropOwnIndexesSql() + n("INSERT INTO Individual (Name, BornPlace) VALUES ('ANN LEE', 'Bergen');"));
}

// Makes the record at `row` in store order current and shows it.
void showRow(MainWindowFixture& f, int row)
{
    Recordset& rs = f.w->rs();
    rs.MoveFirst();
    for (int i = 0; i < row; ++i)
        rs.MoveNext();
    ClearRecordView(*f.w);
    ShowRecord(*f.w);
}

// The name entry in `mode`, its Select button, the line at `row` picked, OK.
void pickAndConfirm(MainWindowFixture& f, const QString& mode, int row)
{
    f.st.InputMode = mode;
    frmInput d(*f.w);
    d.show();
    whenModal<frmListIndividual>([row](frmListIndividual& l) {
        clickRow(l, row);
        l.cOK->click();
    });
    d.cIndividual->click();
    d.cOK->click();
}

} // namespace

class tst_lettercasetwins : public QObject {
    Q_OBJECT
private slots:
    void actsOnTheLinesOwnRecord_data();
    void actsOnTheLinesOwnRecord();
};

void tst_lettercasetwins::actsOnTheLinesOwnRecord_data()
{
    QTest::addColumn<Act>("act");
    QTest::addColumn<int>("row"); // the line of the member list, or the record shown, in store order
    QTest::addColumn<QStringList>("namesAfter");
    QTest::addColumn<QString>("tedsSpouseAfter");
    QTest::addColumn<QString>("shownPlaceAfter"); // whose record the main window shows

    const QStringList all{n("Ann Lee"), n("Ted Lee"), n("ANN LEE")};
    const QStringList withoutStranger{n("Ann Lee"), n("Ted Lee")};
    // Deleting ANN LEE leaves Ted's spouse alone: references name Ann Lee exactly.
    QTest::newRow("member list: delete the later twin") << Act::MemberListDelete << 2 << withoutStranger << n("Ann Lee") << n("Oslo");
    QTest::newRow("member list: delete the earlier twin")
        << Act::MemberListDelete << 0 << QStringList{n("Ted Lee"), n("ANN LEE")} << QString() << QString();
    QTest::newRow("current individual: the later twin shown") << Act::CurrentDelete << 2 << withoutStranger << n("Ann Lee") << n("Oslo");
    QTest::newRow("find: the later twin picked") << Act::FindPick << 2 << all << n("Ann Lee") << n("Bergen");
    QTest::newRow("find: the earlier twin picked") << Act::FindPick << 0 << all << n("Ann Lee") << n("Oslo");
    QTest::newRow("individual: the later twin picked") << Act::IndividualPick << 2 << all << n("Ann Lee") << n("Bergen");
}

void tst_lettercasetwins::actsOnTheLinesOwnRecord()
{
    QFETCH(Act, act);
    QFETCH(int, row);
    QFETCH(QStringList, namesAfter);
    QFETCH(QString, tedsSpouseAfter);
    QFETCH(QString, shownPlaceAfter);

    MainWindowFixture f;
    f.path = f.dir.file(n("family.mdb"));
    QVERIFY(writeTwins(f.path));
    QVERIFY(f.openWritten(true));
    // The first record stays shown unless the act moves the window.
    showRow(f, act == Act::CurrentDelete ? row : 0);

    switch (act) {
    case Act::MemberListDelete: {
        f.st.DeleteMode = n("DeleteRec");
        frmListIndividual l(*f.w, f.w.get());
        l.show();
        QVERIFY(QTest::qWaitForWindowExposed(&l));
        clickRow(l, row);
        msgbox_test::queueAnswer(MsgResult::Yes);
        l.cDelete->click();
        QCOMPARE(listed(l), namesAfter);
        break;
    }
    case Act::CurrentDelete:
        msgbox_test::queueAnswer(MsgResult::Yes);
        f.w->mnuDCRecord->trigger();
        break;
    case Act::FindPick: pickAndConfirm(f, n("FindRec"), row); break;
    case Act::IndividualPick: pickAndConfirm(f, n("Individual"), row); break;
    }

    QCOMPARE(ReadNames(f.path), namesAfter);
    QCOMPARE(f.stored(n("Ted Lee"), n("Spouse1")).toString(), tedsSpouseAfter);
    QCOMPARE(f.w->tBornPlace->text(), shownPlaceAfter);
    QCOMPARE(f.w->rs().field(schema::BornPlace).toString(), shownPlaceAfter);
}

QTEST_MAIN(tst_lettercasetwins)
#include "tst_lettercasetwins.moc"
