// A shared family at the window while another program's command on the same person is
// open: the program whose user sits at a dialog keeps its command, and the program that
// needs the person meanwhile is told after a short wait instead of freezing until the
// other user answers, keeping what was typed.
#include "mainview/AppState.h"
#include "app/FileCommandSteps.h"
#include "app/frmMain.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/NameLookups.h"
#include "db/RecordStore.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "db/postgres/PgConnection.h"
#include "family/Children.h"
#include "family/Individuals.h"
#include "family/Transaction.h"
#include "individuals/frmInput.h"
#include "individuals/frmSex.h"
#include "kinship/frmPaOrMa.h"
#include "platform/MsgBox.h"
#include "tests/support/HeadlessProgram.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestSupport.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace {

QString n(const char* s) { return QString::fromUtf8(s); }

const QString kJohn = n("John Smith");

QList<FixtureRecord> smiths()
{
    return {
        FixtureRecord{{n("Name"), kJohn}, {n("Sex"), n("Male")}, {n("Spouse1"), n("Mary Jones")}, {n("Child1"), n("Ann Smith")}},
        FixtureRecord{{n("Name"), n("Mary Jones")}, {n("Sex"), n("Female")}, {n("Spouse1"), kJohn}, {n("Child1"), n("Ann Smith")}},
        FixtureRecord{{n("Name"), n("Ann Smith")}, {n("Sex"), n("Female")}, {n("Father"), kJohn}, {n("Mother"), n("Mary Jones")}},
    };
}

QStringList linesOf(const QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

QString lockedText(const QString& uri)
{
    return n("Another program is changing the same person; nothing of the command was stored. "
             "Try again once the other program has finished. (server: %1)")
        .arg(recordstore::shown(uri));
}

// Adds Tom Smith, John and Mary's son, at the window: the name entry, the other parent and
// the sex question, where `atTheSexQuestion` runs before it is answered.
void addTomAtTheWindow(
    frmMain& w, const std::function<void()>& atTheSexQuestion = [] {})
{
    whenModal<frmInput>([](frmInput& d) {
        d.tInputName->setText(n("Tom Smith"));
        d.cOK->click();
    });
    whenModal<frmPaOrMa>([](frmPaOrMa& d) {
        d.tName->setText(n("Mary Jones"));
        d.cmdOK->click();
    });
    whenModal<frmSex>([&](frmSex& d) {
        atTheSexQuestion();
        d.optMale->setChecked(true);
        d.Command1->click();
    });
    w.cChild->click();
}

} // namespace

class TestSharedRowWait : public QObject {
    Q_OBJECT
    PgTestServer* server_ = nullptr;
    QuietDialogs quiet_;
    QString uri_;
    std::unique_ptr<PgConnection> watch_;

    void openAtJohn(frmMain& w)
    {
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(w.OpenDB(uri_));
        showOpenedFamily(w, uri_);
        QCOMPARE(w.tName->text(), kJohn);
        msgbox_test::clear();
    }

private slots:
    void initTestCase()
    {
        server_ = &TestServerOrSkip();
        uri_ = server_->uri(n("rowwait"));
        watch_ = std::make_unique<PgConnection>(server_->conninfo(), n("test"));
    }

    // The window's user sits at the sex question of a new child of John, whose record the
    // name entry has written; the other program's edit of John gives up with the message,
    // and the window's command, answered after that, is stored whole with nothing told.
    void holderAtTheSexQuestionKeepsItsCommand()
    {
        WriteFamilyFile(uri_, smiths());
        AppState st;
        frmMain w(st);
        openAtJohn(w);
        HeadlessProgram other(uri_, kJohn);
        DbError told(0, QString());

        whenModal<frmInput>([](frmInput& d) {
            d.tInputName->setText(n("Tom Smith"));
            d.cOK->click();
        });
        whenModal<frmPaOrMa>([](frmPaOrMa& d) {
            d.tName->setText(n("Mary Jones"));
            d.cmdOK->click();
        });
        whenModal<frmSex>(
            [&](frmSex& d) {
                auto edit = std::async(std::launch::async, [&] {
                    try {
                        familyops::EditOwnField(other.store(), schema::Remark, n("Not now"));
                    } catch (const DbError& e) {
                        told = e;
                    }
                });
                QTRY_VERIFY_WITH_TIMEOUT(SomeoneWaitsForALock(*watch_), 30000);
                QVERIFY(edit.wait_for(std::chrono::seconds(30)) == std::future_status::ready);
                d.optMale->setChecked(true);
                d.Command1->click();
            },
            60000);
        w.cChild->click();

        QCOMPARE(told.number(), DbError::Locked);
        QCOMPARE(told.text(), lockedText(uri_));
        QVERIFY(msgbox_test::shown().isEmpty());
        const auto john = ReadRecord(uri_, kJohn);
        QVERIFY(john.value(schema::Remark).isNull());
        QCOMPARE(john.value(schema::childColumn(2)).toString(), n("Tom Smith"));
        const auto tom = ReadRecord(uri_, n("Tom Smith"));
        QCOMPARE(tom.value(schema::Father).toString(), kJohn);
        QCOMPARE(tom.value(schema::Mother).toString(), n("Mary Jones"));
        QCOMPARE(tom.value(schema::Sex).toString(), n("Male"));
        QCOMPARE(linesOf(w.listChild), (QStringList{n("Ann Smith"), n("Tom Smith")}));
    }

    // Another program's command holds John's record while the window's user edits John:
    // the window is told (the server's wait ran out), nothing is stored, and what was typed
    // stays, to be stored once the other program is done.
    void editWaitingForAnotherIsTold()
    {
        WriteFamilyFile(uri_, smiths());
        AppState st;
        frmMain w(st);
        openAtJohn(w);
        const auto before = ReadAllRecords(uri_);
        HeadlessProgram other(uri_, kJohn);
        {
            familyops::Transaction held(other.store());
            familyops::AddToChildList(other.store(), n("Al Smith"));
            w.tNote->setFocus(Qt::MouseFocusReason);
            QTest::keyClicks(w.tNote, n("Typed meanwhile"));
            QTest::keyClick(w.tNote, Qt::Key_Tab);

            QCOMPARE(msgbox_test::shown().size(), 1);
            const auto shown = msgbox_test::shown().first();
            QCOMPARE(shown.prompt, lockedText(uri_));
            QCOMPARE(shown.icon, MsgIcon::None);
            QCOMPARE(shown.buttons, MsgButtons::OK);
            QCOMPARE(ReadAllRecords(uri_), before);
            QCOMPARE(w.tName->text(), kJohn);
            held.commit();
        }
        QCOMPARE(w.tNote->toPlainText(), n("Typed meanwhile"));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.tNote->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(w.tNote, Qt::Key_Tab);
        const auto john = ReadRecord(uri_, kJohn);
        QCOMPARE(john.value(schema::Remark).toString(), n("Typed meanwhile"));
        QCOMPARE(john.value(schema::childColumn(2)).toString(), n("Al Smith"));
        QCOMPARE(msgbox_test::shown().size(), 1);
    }

    // The same at a new child's name entry, whose OK writes John's list: told, the dialog
    // stays open with the name and nothing is stored; after Cancel the window shows John as
    // stored, and the command given again once the other program is done is stored, the
    // other program's child kept beside the new one.
    void nameEntryWaitingForAnotherIsTold()
    {
        WriteFamilyFile(uri_, smiths());
        AppState st;
        frmMain w(st);
        openAtJohn(w);
        const auto before = ReadAllRecords(uri_);
        HeadlessProgram other(uri_, kJohn);
        {
            familyops::Transaction held(other.store());
            familyops::AddToChildList(other.store(), n("Al Smith"));
            whenModal<frmInput>(
                [&](frmInput& d) {
                    d.tInputName->setText(n("Tom Smith"));
                    d.cOK->click();
                    QCOMPARE(msgbox_test::shown().size(), 1);
                    QCOMPARE(msgbox_test::shown().first().prompt, lockedText(uri_));
                    QVERIFY(d.isVisible());
                    QCOMPARE(d.tInputName->text(), n("Tom Smith"));
                    QCOMPARE(ReadAllRecords(uri_), before);
                    d.cCancel->click();
                },
                60000);
            w.cChild->click();
            QCOMPARE(ReadAllRecords(uri_), before);
            QCOMPARE(linesOf(w.listChild), QStringList{n("Ann Smith")});
            QCOMPARE(w.tName->text(), kJohn);
            held.commit();
        }

        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        addTomAtTheWindow(w);

        QCOMPARE(msgbox_test::shown().size(), 1);
        const auto john = ReadRecord(uri_, kJohn);
        QCOMPARE(john.value(schema::childColumn(2)).toString(), n("Al Smith"));
        QCOMPARE(john.value(schema::childColumn(3)).toString(), n("Tom Smith"));
        QCOMPARE(ReadRecord(uri_, n("Tom Smith")).value(schema::Father).toString(), kJohn);
    }

    // Another program stores a change of Mary while the window's user sits at the sex
    // question of a new child of John and Mary: the window's command, which has read Mary
    // before, is refused by the server as it writes her. The user is told in words of ours
    // what happened and that nothing was stored, the command is not run again behind the
    // user's back, and given again it is stored beside the other program's change.
    void ownCommandRefusedForAConflictIsTold()
    {
        WriteFamilyFile(uri_, smiths());
        AppState st;
        frmMain w(st);
        openAtJohn(w);
        HeadlessProgram other(uri_, kJohn);
        FindIndividual(*other.rs, n("Mary Jones"));
        const auto before = ReadAllRecords(uri_);
        const long retriedBefore = familyops::CommandsRetried();
        addTomAtTheWindow(w, [&] { familyops::EditOwnField(other.store(), schema::Remark, n("Changed meanwhile")); });

        QCOMPARE(msgbox_test::shown().size(), 1);
        const auto shown = msgbox_test::shown().first();
        QCOMPARE(shown.prompt, n("Another program changed the same person at the same time; nothing of the command was stored. "
                                 "Give the command again. (server: %1)")
                                   .arg(recordstore::shown(uri_)));
        QCOMPARE(shown.icon, MsgIcon::None);
        QCOMPARE(shown.buttons, MsgButtons::OK);
        QCOMPARE(familyops::CommandsRetried(), retriedBefore);
        auto expected = before;
        for (auto& record : expected)
            if (record.value(schema::Name).toString() == n("Mary Jones"))
                record[schema::Remark] = n("Changed meanwhile");
        QCOMPARE(ReadAllRecords(uri_), expected);
        QCOMPARE(w.tName->text(), kJohn);
        QCOMPARE(linesOf(w.listChild), QStringList{n("Ann Smith")});

        msgbox_test::clear();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        addTomAtTheWindow(w);
        QVERIFY(msgbox_test::shown().isEmpty());
        const auto mary = ReadRecord(uri_, n("Mary Jones"));
        QCOMPARE(mary.value(schema::Remark).toString(), n("Changed meanwhile"));
        QCOMPARE(mary.value(schema::childColumn(2)).toString(), n("Tom Smith"));
        QCOMPARE(ReadRecord(uri_, n("Tom Smith")).value(schema::Mother).toString(), n("Mary Jones"));
        QCOMPARE(linesOf(w.listChild), (QStringList{n("Ann Smith"), n("Tom Smith")}));
    }
};

QTEST_MAIN(TestSharedRowWait)
#include "tst_sharedrowwait.moc"
