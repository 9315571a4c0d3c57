// The main window on a shared family that another program writes meanwhile: the shown
// individual is as the server has it after each command and when the other program
// commits a change to it; typing not yet stored stays in its box.
#include "app/OpenAtStart.h"
#include "app/frmMain.h"
#include "db/Schema.h"
#include "db/postgres/PgStore.h"
#include "family/Individuals.h"
#include "mainview/Module1.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using Records = QList<FixtureRecord>;

namespace {

QString n(const char* s) { return QString::fromUtf8(s); }

FixtureRecord person(const char* name, std::initializer_list<std::pair<const char*, QVariant>> more = {})
{
    FixtureRecord r{{QStringLiteral("Name"), n(name)}};
    for (const auto& [col, value] : more)
        r.insert(n(col), value);
    return r;
}

// What a box or list of the main window shows, by its object name; lists as lines joined by "|".
QString shownIn(frmMain& w, const QString& control)
{
    QWidget* c = w.findChild<QWidget*>(control);
    if (auto* e = qobject_cast<QLineEdit*>(c))
        return e->text();
    if (auto* b = qobject_cast<QComboBox*>(c))
        return b->currentText();
    if (auto* t = qobject_cast<QPlainTextEdit*>(c))
        return t->toPlainText();
    if (auto* l = qobject_cast<QListWidget*>(c)) {
        QStringList lines;
        for (int i = 0; i < l->count(); ++i)
            lines << l->item(i)->text();
        return lines.join(QLatin1Char('|'));
    }
    return QStringLiteral("<no control %1>").arg(control);
}

// The box's edit not stored yet, by its object name.
bool pending(frmMain& w, const QString& control)
{
    QWidget* c = w.findChild<QWidget*>(control);
    if (auto* e = qobject_cast<QLineEdit*>(c))
        return e->isModified();
    if (auto* b = qobject_cast<QComboBox*>(c))
        return b->lineEdit()->isModified();
    if (auto* t = qobject_cast<QPlainTextEdit*>(c))
        return t->document()->isModified();
    return false;
}

void typeInto(QWidget* box, const QString& text)
{
    box->setFocus(Qt::MouseFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(box))
        e->selectAll();
    else if (auto* b = qobject_cast<QComboBox*>(box))
        b->lineEdit()->selectAll();
    else if (auto* t = qobject_cast<QPlainTextEdit*>(box))
        t->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// A main window on a family of the test server, opened as the command line opens it, and
// a second program on the same family.
class SharedRig {
    QuietDialogs quiet_;

public:
    SharedRig(const QString& family, const Records& records, const QString& shown)
    {
        uri = PgTestServer::instance()->uri(family);
        WriteFamilyFile(uri, records);
        w = std::make_unique<frmMain>(st);
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("main window did not become active");
        OpenFamilyFromArguments(*w, {QStringLiteral("lineary"), uri});
        w->runCommand([this, shown] {
            FindIndividual(w->rs(), shown);
            ClearRecordView(*w);
            ShowRecord(*w);
        });
        otherDb = Database::OpenDatabase(uri);
        otherRs = otherDb->OpenRecordset(QStringLiteral("Individual"));
    }
    ~SharedRig()
    {
        otherRs.reset();
        otherDb.reset();
        w.reset();
        st.closeFamily();
    }

    // The other program stores one column of `name`'s record: by one Update, which is a
    // commit of its own, or inside a transaction of several writes.
    void otherStores(const QString& name, const QString& column, const QVariant& value, bool inTransaction = false)
    {
        if (inTransaction)
            otherDb->BeginTrans();
        otherRs->FindFirst(NameCriterion{name});
        otherRs->Edit();
        otherRs->setField(column, value);
        otherRs->Update();
        if (inTransaction)
            otherDb->CommitTrans();
    }
    familyops::Store other() { return {*otherDb, *otherRs}; }

    QString uri;
    AppState st;
    std::unique_ptr<frmMain> w;
    std::unique_ptr<Database> otherDb;
    std::unique_ptr<Recordset> otherRs;
};

Records annaAndBert()
{
    return {person("Anna Berg", {{"Sex", n("Female")}, {"BornPlace", n("Oslo")}, {"Child1", n("Carl Berg")}}),
            person("Bert Berg", {{"Sex", n("Male")}}), person("Carl Berg", {{"Mother", n("Anna Berg")}})};
}

} // namespace

class TestSharedView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!PgTestServer::instance())
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL test server: ") + PgTestServer::unavailableReason()));
    }

    // Heard on the connection while the window waits: no command of ours reads it first.
    void anotherProgramsChangeIsShown_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shows");

        QTest::newRow("born place, one update") << n("BornPlace") << QVariant(n("Bergen")) << false << n("tBornPlace") << n("Bergen");
        QTest::newRow("remarks, a transaction") << n("Remark") << QVariant(n("Weaver")) << true << n("tNote") << n("Weaver");
        QTest::newRow("sex") << n("Sex") << QVariant(n("Male")) << false << n("cboSex") << n("Male");
        QTest::newRow("birth date, shown as a date") << n("BirthDay") << QVariant(QDate(1950, 6, 5)) << true << n("tBornDate")
                                                     << n("06/05/1950");
        QTest::newRow("a brother") << n("Sibling1") << QVariant(n("Bert Berg")) << true << n("listSibling") << n("Bert Berg");
        QTest::newRow("a child taken out") << n("Child1") << QVariant() << false << n("listChild") << QString();
    }
    void anotherProgramsChangeIsShown()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, inTransaction);
        QFETCH(QString, control);
        QFETCH(QString, shows);
        SharedRig rig(n("changed"), annaAndBert(), n("Anna Berg"));
        QCOMPARE(shownIn(*rig.w, n("tName")), n("Anna Berg"));
        const QString before = shownIn(*rig.w, n("tBornPlace"));

        rig.otherStores(n("Anna Berg"), column, value, inTransaction);
        QTRY_COMPARE(shownIn(*rig.w, control), shows);
        QCOMPARE(shownIn(*rig.w, n("tName")), n("Anna Berg"));
        if (control != n("tBornPlace"))
            QCOMPARE(shownIn(*rig.w, n("tBornPlace")), before);
        // What the window shows is what its next command works on.
        QCOMPARE(rig.w->rs().field(column), value);
    }

    // Read again when the window is activated: the news may never have come.
    void activationReadsTheIndividualAgain()
    {
        SharedRig rig(n("activated"), annaAndBert(), n("Anna Berg"));
        // Written by a program that tells nobody (a tool on the server).
        auto quiet = PgStore::open(rig.uri, recordstore::Access::ReadWrite);
        quiet->connection().exec(QStringLiteral("UPDATE %1.\"Individual\" SET \"Remark\" = 'Potter' WHERE \"Name\" = 'Anna Berg'")
                                     .arg(quiet->schemaName()));
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(shownIn(*rig.w, n("tNote")), QString());
        rig.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.w.get()));
        QCOMPARE(shownIn(*rig.w, n("tNote")), n("Potter"));
    }

    // The other program's command ran between our reading and our command: the window
    // shows both, at once, after ours.
    void afterOurCommandTheIndividualIsAsStored()
    {
        SharedRig rig(n("ours"), annaAndBert(), n("Anna Berg"));
        rig.otherStores(n("Anna Berg"), n("Remark"), n("Weaver"));
        typeInto(rig.w->tDeadPlace, n("Rome"));
        QTest::keyClick(rig.w->tDeadPlace, Qt::Key_Tab);
        QCOMPARE(shownIn(*rig.w, n("tNote")), n("Weaver"));
        QCOMPARE(shownIn(*rig.w, n("tDeadPlace")), n("Rome"));
        const QList<QVariant> stored = ReadRecord(rig.uri, n("Anna Berg"));
        QCOMPARE(stored[schema::Remark], QVariant(n("Weaver")));
        QCOMPARE(stored[schema::DeadPlace], QVariant(n("Rome")));

        // Our own writes are no news: the date stays as typed until the record is next shown.
        typeInto(rig.w->tBornDate, n("6/5/1950"));
        QTest::keyClick(rig.w->tBornDate, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCOMPARE(shownIn(*rig.w, n("tBornDate")), n("6/5/1950"));
        QCOMPARE(ReadRecord(rig.uri, n("Anna Berg"))[schema::BirthDay].toString(), n("1950-06-05"));
    }

    // A box holding typing not yet stored keeps it, and stores it when the focus leaves.
    void typingNotStoredIsKept_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("control");

        QTest::newRow("born place typed, remarks changed") << n("tBornPlace") << n("Lund") << n("Remark") << n("tNote");
        QTest::newRow("remarks typed, born place changed") << n("tNote") << n("Baker") << n("BornPlace") << n("tBornPlace");
        QTest::newRow("sex typed, death place changed") << n("cboSex") << n("Unknown") << n("DeadPlace") << n("tDeadPlace");
    }
    void typingNotStoredIsKept()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        QFETCH(QString, control);
        SharedRig rig(n("typing"), annaAndBert(), n("Anna Berg"));
        QWidget* typedInto = rig.w->findChild<QWidget*>(box);
        typeInto(typedInto, typed);

        rig.otherStores(n("Anna Berg"), column, n("Kiel"));
        QTRY_COMPARE(shownIn(*rig.w, control), n("Kiel"));
        QCOMPARE(shownIn(*rig.w, box), typed);
        QVERIFY(pending(*rig.w, box));
        QVERIFY(typedInto->hasFocus() || typedInto->isAncestorOf(QApplication::focusWidget()));

        // Leaving the box stores the typing, beside what the other program stored.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QList<QVariant> stored = ReadRecord(rig.uri, n("Anna Berg"));
        QCOMPARE(stored[schema::columnPosition(column)], QVariant(n("Kiel")));
        const int typedColumn = box == n("tBornPlace") ? schema::BornPlace : box == n("tNote") ? schema::Remark
                                                                                               : schema::Sex;
        QCOMPARE(stored[typedColumn], QVariant(typed));
    }

    // Deleted by the other program's command: the window moves on as after its own
    // deletion of the shown person.
    void anotherProgramsDeletion_data()
    {
        QTest::addColumn<Records>("family");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("nowShown");
        QTest::addColumn<QString>("children");

        QTest::newRow("the shown: the next one") << annaAndBert() << n("Anna Berg") << n("Anna Berg") << n("Bert Berg") << QString();
        QTest::newRow("the shown, the last: the first") << annaAndBert() << n("Carl Berg") << n("Carl Berg") << n("Anna Berg")
                                                        << QString();
        QTest::newRow("the shown person's child: off the list") << annaAndBert() << n("Anna Berg") << n("Carl Berg")
                                                                << n("Anna Berg") << QString();
        QTest::newRow("another: nothing changes") << annaAndBert() << n("Anna Berg") << n("Bert Berg") << n("Anna Berg")
                                                  << n("Carl Berg");
    }
    void anotherProgramsDeletion()
    {
        QFETCH(Records, family);
        QFETCH(QString, shown);
        QFETCH(QString, deleted);
        QFETCH(QString, nowShown);
        QFETCH(QString, children);
        SharedRig rig(n("deleted"), family, shown);

        QVERIFY(familyops::DeleteIndividual(rig.other(), deleted));
        // The others' changes come in the order they were committed: once this one shows, the
        // deletion has been heard.
        rig.otherStores(nowShown, n("Remark"), n("after"));
        QTRY_COMPARE(shownIn(*rig.w, n("tNote")), n("after"));
        QCOMPARE(shownIn(*rig.w, n("tName")), nowShown);
        QCOMPARE(shownIn(*rig.w, n("listChild")), children);
        QCOMPARE(rig.w->rs().field(schema::Name), QVariant(nowShown));
        QVERIFY(rig.w->cParents->isEnabled());
    }

    void anotherProgramDeletesTheLastIndividual()
    {
        SharedRig rig(n("emptied"), {person("Anna Berg", {{"Remark", n("Weaver")}})}, n("Anna Berg"));
        typeInto(rig.w->tBornPlace, n("Lund"));
        QVERIFY(!familyops::DeleteIndividual(rig.other(), n("Anna Berg")));
        QTRY_COMPARE(shownIn(*rig.w, n("tName")), QString());
        // The typing was for the person who is gone: it stays out of every record.
        QCOMPARE(shownIn(*rig.w, n("tBornPlace")), QString());
        QCOMPARE(shownIn(*rig.w, n("tNote")), QString());
        QVERIFY(!rig.w->rs().hasCurrent());
        QVERIFY(rig.w->cIndividual->isEnabled());
        QVERIFY(!rig.w->cParents->isEnabled());
        QVERIFY(!rig.w->tBornPlace->isEnabled());
        QVERIFY(ReadNames(rig.uri).isEmpty());
    }
};

QTEST_MAIN(TestSharedView)
#include "tst_sharedview.moc"
