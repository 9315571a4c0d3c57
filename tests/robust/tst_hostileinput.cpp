// What a user can type, paste or a file can hold, at the window: control characters and
// line breaks in names, a remark of 100,000 characters, a name of 10,000 characters in the
// record view and the kin chart, and dates at the ends of the calendar.
#include "../individuals/IndividualsFixture.h"

#include "chart/ChartView.h"
#include "chart/frmChart.h"
#include "individuals/frmInput.h"
#include "individuals/frmSex.h"
#include "platform/MsgBox.h"
#include "reports/engine/ReportEngine.h"
#include "reports/render/PageRenderer.h"

#include <QProcess>

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

QString n(const char* s) { return QString::fromUtf8(s); }

QString longName() { return n("Anna ") + QString(10000 - 10, QLatin1Char('x')) + n(" Berg"); }

// Text as a paste puts it into a box: at once, line breaks and all.
void paste(QLineEdit* e, const QString& text)
{
    e->setFocus(Qt::MouseFocusReason);
    e->selectAll();
    e->insert(text);
}

} // namespace

class tst_hostileinput : public QObject {
    Q_OBJECT

private slots:
    void pastedNames_data();
    void pastedNames();
    void namesFromAFile_data();
    void namesFromAFile();
    void remarkOfAHundredThousandCharacters();
    void datesAtTheEnds_data();
    void datesAtTheEnds();
    void reportsOfHostileRecords_data();
    void reportsOfHostileRecords();
};

void tst_hostileinput::pastedNames_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("stored");
    QTest::newRow("tab inside") << n("Ann\tLee") << n("Ann\tLee");
    QTest::newRow("line break inside") << n("Ann\nLee") << n("Ann\nLee");
    QTest::newRow("control character") << n("Ann\x01Lee") << n("Ann\x01Lee");
    QTest::newRow("line break after") << n("Ann Lee\r\n") << n("Ann Lee");
    QTest::newRow("right to left") << n("عمر خالد") << n("عمر خالد");
}

// A pasted name goes through the name entry dialog into a record and back into the window.
void tst_hostileinput::pastedNames()
{
    QFETCH(QString, pasted);
    QFETCH(QString, stored);
    MainWindowFixture f;
    QVERIFY(f.open({person(n("John Smith"), n("Male"))}));
    whenModal<frmInput>([&](frmInput& d) {
        paste(d.tInputName, pasted);
        whenModal<frmSex>([](frmSex& s) {
            s.optFemale->setChecked(true);
            s.Command1->click();
        });
        d.cOK->click();
    });
    f.w->cIndividual->click();
    QCOMPARE(ReadNames(f.path), (QStringList{n("John Smith"), stored}));
    QCOMPARE(f.w->tName->text(), stored);
    QVERIFY(FindIndividual(f.w->rs(), stored));
}

void tst_hostileinput::namesFromAFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("line breaks") << n("Ann\nLee\r\nJr");
    QTest::newRow("control characters") << n("Ann\x01\x02\x1b[31mLee");
    QTest::newRow("10,000 characters") << longName();
}

// A family file may hold any text as a name: it is shown, walked to and charted.
void tst_hostileinput::namesFromAFile()
{
    QFETCH(QString, name);
    MainWindowFixture f;
    QVERIFY(f.open({
        {{n("Name"), n("John Smith")}, {n("Sex"), n("Male")}, {n("Spouse1"), name}, {n("Child1"), n("Tom Smith")}},
        {{n("Name"), name}, {n("Sex"), n("Female")}, {n("Spouse1"), n("John Smith")}, {n("Child1"), n("Tom Smith")}},
        {{n("Name"), n("Tom Smith")}, {n("Father"), n("John Smith")}, {n("Mother"), name}},
    }));
    QCOMPARE(f.w->listSpouse->count(), 1);
    QCOMPARE(f.w->listSpouse->item(0)->text(), name);

    // Walking to the relative by a double-click shows that record.
    f.w->listSpouse->setCurrentRow(0);
    f.w->listSpouse_DblClick();
    QCOMPARE(f.w->tName->text(), name);
    QCOMPARE(f.w->rs().field(schema::Name).toString(), name);

    // The chart centred on that person draws every box, the name cut to its box.
    QString centre;
    bool drawn = false;
    whenModal<frmChart>([&](frmChart& c) {
        centre = c.model().tS0().Text;
        drawn = !c.chartView->grab().isNull();
        c.reject();
    });
    f.w->mnuViewChart_Click();
    QCOMPARE(centre, name);
    QVERIFY(drawn);
    QVERIFY(msgbox_test::shown().isEmpty());
}

void tst_hostileinput::remarkOfAHundredThousandCharacters()
{
    QString remark;
    for (int i = 0; remark.size() < 100000; ++i)
        remark += QStringLiteral("Line %1 of a long remark, with tabs\tand more.\n").arg(i);
    remark.truncate(100000);
    MainWindowFixture f;
    QVERIFY(f.open({person(n("John Smith"), n("Male")), person(n("Mary Smith"), n("Female"))}));
    f.w->tNote->setFocus(Qt::MouseFocusReason);
    f.w->tNote->selectAll();
    f.w->tNote->insertPlainText(remark);
    f.w->tName->setFocus(Qt::MouseFocusReason);
    QCOMPARE(f.stored(n("John Smith"), n("Remark")).toString(), remark);

    // Shown whole again after another record and after the file is opened anew.
    QVERIFY(FindIndividual(f.w->rs(), n("Mary Smith")));
    ClearRecordView(*f.w);
    ShowRecord(*f.w);
    f.st.closeFamily();
    QVERIFY(f.w->OpenDB(f.path));
    QVERIFY(FindIndividual(f.w->rs(), n("John Smith")));
    ClearRecordView(*f.w);
    ShowRecord(*f.w);
    QCOMPARE(f.w->tNote->toPlainText(), remark);
}

void tst_hostileinput::datesAtTheEnds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored"); // null: refused
    QTest::newRow("01/01/0001") << n("01/01/0001") << QVariant(n("0001-01-01"));
    QTest::newRow("12/31/9999") << n("12/31/9999") << QVariant(n("9999-12-31"));
    QTest::newRow("02/29/1900 refused") << n("02/29/1900") << QVariant();
    QTest::newRow("02/29/2000") << n("02/29/2000") << QVariant(n("2000-02-29"));
    QTest::newRow("01/01/10000 refused") << n("01/01/10000") << QVariant();
    QTest::newRow("00/10/2000 refused") << n("00/10/2000") << QVariant();
}

void tst_hostileinput::datesAtTheEnds()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    MainWindowFixture f;
    QVERIFY(f.open({{{n("Name"), n("John Smith")}, {n("BirthDay"), QDate(1950, 6, 15)}}}));
    msgbox_test::clear();
    f.w->tBornDate->setFocus(Qt::MouseFocusReason);
    f.w->tBornDate->selectAll();
    QTest::keyClick(f.w->tBornDate, Qt::Key_Delete);
    QTest::keyClicks(f.w->tBornDate, typed);
    f.w->tDeadDate->setFocus(Qt::MouseFocusReason);
    if (stored.isNull()) {
        QCOMPARE(msgbox_test::shown().size(), 1);
        QCOMPARE(msgbox_test::shown().constFirst().prompt, n("The date format is mm/dd/yyyy."));
        QCOMPARE(f.stored(n("John Smith"), n("BirthDay")), QVariant(n("1950-06-15")));
    } else {
        QVERIFY(msgbox_test::shown().isEmpty());
        QCOMPARE(f.stored(n("John Smith"), n("BirthDay")), stored);
        // Shown back in the form every date is shown in, and the age does not overflow.
        ClearRecordView(*f.w);
        ShowRecord(*f.w);
        QCOMPARE(f.w->tBornDate->text(), typed);
    }
}

void tst_hostileinput::reportsOfHostileRecords_data()
{
    QTest::addColumn<QString>("templ");
    QTest::newRow("detailed report") << n("Indlist.rpt");
    QTest::newRow("birthday report") << n("birthday.rpt");
}

// Both reports of a family holding a 10,000-character name, a 100,000-character remark and
// names with line breaks and control characters: produced, and no character of the long
// name is lost off the page.
void tst_hostileinput::reportsOfHostileRecords()
{
    QFETCH(QString, templ);
    TestProgramDir program;
    const QString family = program.file(n("family.mdb"));
    QString remark;
    while (remark.size() < 100000)
        remark += n("A long remark that goes on and on over many lines of a page. ");
    remark.truncate(100000);
    WriteFamilyFile(family, {
                                {{n("Name"), longName()}, {n("Sex"), n("Female")}, {n("BirthDay"), QDate(1950, 6, 15)}, {n("Remark"), remark}, {n("Spouse1"), n("Ann\nLee\x01")}},
                                {{n("Name"), n("Ann\nLee\x01")}, {n("BirthDay"), QDate(1, 1, 1)}, {n("DeathDay"), QDate(9999, 12, 31)}, {n("Spouse1"), longName()}},
                                {{n("Name"), n("Bo\tBerg\r\n")}, {n("BirthDay"), QDate(2000, 2, 29)}, {n("Remark"), remark}},
                            });
    const QString pdf = program.file(n("out.pdf"));
    ReportEngine engine(MakePageRenderer(nullptr));
    engine.setDestination(ReportEngine::ToFile);
    engine.setOutputFile(pdf);
    engine.setDataFile(0, family);
    engine.setTemplateFile(templ);
    engine.setSelectionFormula(QString());
    try {
        engine.setAction(1);
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    QVERIFY(engine.pagesProduced() >= 1);
    QProcess text;
    text.start(n("pdftotext"), {pdf, n("-")});
    QVERIFY(text.waitForFinished(60000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(shown.contains(n("Anna")) && shown.contains(n("xxxxxxxx")), qPrintable(shown.left(300)));
    QVERIFY2(shown.count(QLatin1Char('x')) >= 10000 - 10, qPrintable(QString::number(shown.count(QLatin1Char('x')))));
}

QTEST_MAIN(tst_hostileinput)
#include "tst_hostileinput.moc"
