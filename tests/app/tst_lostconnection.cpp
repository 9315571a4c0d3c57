// A shared family whose server goes away in the middle of a command at the window: the user
// is told which server, nothing of the command is stored, and the next command works once
// the server is back.
#include "mainview/AppState.h"
#include "mainview/Module1.h"
#include "app/FileCommandSteps.h"
#include "app/frmMain.h"
#include "db/RecordStore.h"
#include "db/Schema.h"
#include "db/postgres/PgStore.h"
#include "individuals/frmInput.h"
#include "individuals/frmSex.h"
#include "kinship/frmPaOrMa.h"
#include "platform/MsgBox.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestSupport.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <libpq-fe.h>

namespace {

QString n(const char* s) { return QString::fromUtf8(s); }

QList<FixtureRecord> smiths()
{
    // Every link is entered on both sides. Deleting John therefore has to change Mary's and Ann's
    // records too, which gives the delete cases a write to fail in before the record itself goes.
    return {
        FixtureRecord{{n("Name"), n("John Smith")}, {n("Sex"), n("Male")}, {n("BornPlace"), n("Leeds")}, {n("Spouse1"), n("Mary Jones")}, {n("Child1"), n("Ann Smith")}},
        FixtureRecord{{n("Name"), n("Mary Jones")}, {n("Sex"), n("Female")}, {n("Spouse1"), n("John Smith")}, {n("Child1"), n("Ann Smith")}},
        FixtureRecord{{n("Name"), n("Ann Smith")}, {n("Sex"), n("Female")}, {n("Father"), n("John Smith")}, {n("Mother"), n("Mary Jones")}},
    };
}

QStringList linesOf(const QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// A connection of the test's own beside the window's, as another program (or the
// server's administrator) would have.
class Admin {
public:
    // PQconnectdb hands back a connection object even when connecting failed; the failure then
    // shows as a warning and a false result from run.
    explicit Admin(const PgTestServer& server) : c_(PQconnectdb(server.conninfo().toUtf8().constData()))
    {
        // DROP TRIGGER IF EXISTS raises a notice when there is no trigger. The empty handler keeps
        // such notices out of the test output.
        PQsetNoticeProcessor(
            c_, [](void*, const char*) {}, nullptr);
    }
    ~Admin() { PQfinish(c_); }
    // A copy would call PQfinish on the same connection a second time.
    Admin(const Admin&) = delete;
    Admin& operator=(const Admin&) = delete;
    bool run(const QString& sql)
    {
        PGresult* r = PQexec(c_, sql.toUtf8().constData());
        // Statements such as CREATE and DROP end with COMMAND_OK, a SELECT with TUPLES_OK, so both
        // count as success.
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!ok)
            qWarning("%s: %s", qPrintable(sql), PQresultErrorMessage(r));
        // The error text belongs to the result, so it has to be printed before the result is
        // cleared.
        PQclear(r);
        return ok;
    }
    // Ends the window's connection to the server, and waits until it is gone.
    bool endTheProgramsConnection()
    {
        // The second argument is the longest wait in milliseconds, here ten seconds. Leaving out
        // pg_backend_pid() keeps this query from ending its own connection.
        return run(n("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                     "WHERE application_name = 'lineary' AND pid <> pg_backend_pid()"));
    }

private:
    PGconn* c_;
};

} // namespace

class TestLostConnection : public QObject {
    Q_OBJECT
    PgTestServer* server_ = nullptr;
    QuietDialogs quiet_;
    QString uri_;
    QString schema_;

    // The server ends the connection of whoever writes a record for which `when` holds,
    // in the middle of that write.
    void loseTheConnectionWhen(const QString& event, const QString& when)
    {
        Admin a(*server_);
        // The function ends the server process that is running it, so the writer's open
        // transaction is rolled back by the server. CREATE OR REPLACE is needed because only the
        // trigger is dropped between cases; the function stays in the schema.
        QVERIFY(a.run(n("CREATE OR REPLACE FUNCTION %1.lose_connection() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                        "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$")
                          .arg(schema_)));
        // The trigger fires before the row is written, and only for rows that meet the condition.
        // That is how a case picks which of a command's several writes fails; a condition of true
        // fails at the first row.
        QVERIFY(a.run(n("CREATE TRIGGER lose_connection BEFORE %1 ON %2.\"Individual\" FOR EACH ROW WHEN (%3) "
                        "EXECUTE FUNCTION %2.lose_connection()")
                          .arg(event, schema_, when)));
    }

private slots:
    void initTestCase()
    {
        server_ = &TestServerOrSkip();
        uri_ = server_->uri(n("smiths"));
        // An empty family is written first so that there is a schema whose name can be read. Each
        // case writes its records to the same address and relies on that name staying the same.
        WriteFamilyFile(uri_, {});
        schema_ = PgStore::open(uri_, recordstore::Access::Read)->schemaName();
    }

    void commandLosesItsServer_data()
    {
        QTest::addColumn<QString>("command");
        // Either a plain phrase, handled where the command is run, or a trigger given as event,
        // colon, condition.
        QTest::addColumn<QString>("loss"); // how the server goes
        QTest::addColumn<QString>("reason");

        const QString lost = n("The connection to the server was lost");
        QTest::newRow("add child: connection ended at the sex question") << n("add child") << n("ended by another") << lost;
        // Splits at the first colon into the event UPDATE and the condition on NEW."Name". Ann
        // Smith's and Mary Jones's names select one particular record among those the command
        // writes.
        QTest::newRow("add child: lost writing the other parent, the child already written")
            << n("add child") << n("UPDATE:NEW.\"Name\" = 'Mary Jones'") << lost;
        QTest::newRow("edit in place: lost in the update") << n("edit in place") << n("UPDATE:true") << lost;
        QTest::newRow("edit in place: server stopped") << n("edit in place") << n("server stopped") << lost;
        QTest::newRow("delete: lost removing the name from a child") << n("delete") << n("UPDATE:NEW.\"Name\" = 'Ann Smith'") << lost;
        // A DELETE trigger has no NEW row to test, so the condition is simply true.
        QTest::newRow("delete: lost deleting the record") << n("delete") << n("DELETE:true") << lost;
    }

    void commandLosesItsServer()
    {
        QFETCH(QString, command);
        QFETCH(QString, loss);
        QFETCH(QString, reason);

        WriteFamilyFile(uri_, smiths());
        AppState st;
        frmMain w(st);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(w.OpenDB(uri_));
        showOpenedFamily(w, uri_);
        // Drops any messages from opening the family, so that the count below covers the command
        // alone.
        msgbox_test::clear();
        // The complete contents before the command, against which the rollback is checked at the
        // end.
        const auto before = ReadAllRecords(uri_);
        // Whatever fails below, the next case finds the server up and without the trigger.
        const auto serverBack = qScopeGuard([&] {
            // The guard also runs when a failed QVERIFY leaves the function early. The process id
            // is zero while the server is down, and it must be up again before the trigger can be
            // dropped.
            if (!server_->serverPid())
                server_->start();
            Admin(*server_).run(n("DROP TRIGGER IF EXISTS lose_connection ON %1.\"Individual\"").arg(schema_));
        });
        // Installed only after the records are written and the window has opened them, so that the
        // command is the first write to meet the trigger.
        if (loss.contains(QLatin1Char(':')))
            loseTheConnectionWhen(loss.section(QLatin1Char(':'), 0, 0), loss.section(QLatin1Char(':'), 1));

        if (command == n("add child")) {
            // The answers to all three dialogs are set up before the click, because the click runs
            // the whole command with its modal questions.
            whenModal<frmInput>([](frmInput& d) {
                d.tInputName->setText(n("Tom Smith"));
                d.cOK->click();
            });
            whenModal<frmPaOrMa>([](frmPaOrMa& d) {
                d.tName->setText(n("Mary Jones"));
                d.cmdOK->click();
            });
            whenModal<frmSex>([this, loss](frmSex& d) {
                // The connection goes while the question is still open, so the program can notice
                // only when it next turns to the server after the answer.
                if (loss == n("ended by another"))
                    Admin(*server_).endTheProgramsConnection();
                d.optMale->setChecked(true);
                d.Command1->click();
            });
            w.cChild->click();
        } else if (command == n("edit in place")) {
            w.tBornPlace->setFocus(Qt::MouseFocusReason);
            w.tBornPlace->selectAll();
            QTest::keyClicks(w.tBornPlace, n("Hull"));
            // Stopped after the typing but before Tab: leaving the field is what stores the edit,
            // so that write is what finds the server gone.
            if (loss == n("server stopped"))
                server_->kill();
            QTest::keyClick(w.tBornPlace, Qt::Key_Tab);
        } else {
            // The delete asks for confirmation first, so the Yes has to be waiting before the
            // command is started.
            msgbox_test::queueAnswer(MsgResult::Yes);
            w.mnuDCRecord->trigger();
        }

        // One message, after the delete's own question: the store's text, naming the server.
        const int questions = command == n("delete") ? 1 : 0;
        QCOMPARE(msgbox_test::shown().size(), questions + 1);
        const auto told = msgbox_test::shown().last();
        QVERIFY2(told.prompt.startsWith(reason), qPrintable(told.prompt));
        QVERIFY2(!told.prompt.contains(QLatin1Char('\n')), qPrintable(told.prompt));
        QVERIFY2(told.prompt.contains(recordstore::shown(uri_)), qPrintable(told.prompt));
        QCOMPARE(told.icon, MsgIcon::None);
        QCOMPARE(told.buttons, MsgButtons::OK);

        // The server has to run again before the records can be read back.
        if (loss == n("server stopped"))
            QVERIFY(server_->start());
        // The trigger must go before the edit at the end of the test, or a case with UPDATE:true
        // would lose the connection again there. The guard's second drop is harmless thanks to IF
        // EXISTS.
        Admin(*server_).run(n("DROP TRIGGER IF EXISTS lose_connection ON %1.\"Individual\"").arg(schema_));
        // Equality over all records shows that writes made before the loss, such as the new child,
        // were undone too.
        QCOMPARE(ReadAllRecords(uri_), before);
        QVERIFY(st.familyOpen());
        // Both the record set and the window must still stand on John, also after the delete that
        // failed.
        QCOMPARE(w.rs().field(schema::Name).toString(), n("John Smith"));
        QCOMPARE(w.tName->text(), n("John Smith"));

        // Neither the child that was not added nor a half-done delete may show in the lists.
        QCOMPARE(linesOf(w.listChild), QStringList{n("Ann Smith")});
        QCOMPARE(linesOf(w.listSpouse), QStringList{n("Mary Jones")});

        // The next command reaches the server again.
        w.activateWindow();
        // Focus and typed keys need the active window, which the message or dialogs may have taken
        // away.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.tNote->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(w.tNote, n("Back again"));
        QTest::keyClick(w.tNote, Qt::Key_Tab);
        QCOMPARE(ReadRecord(uri_, n("John Smith")).value(schema::Remark), QVariant(n("Back again")));
        // An unchanged count means that this edit was stored without another message.
        QCOMPARE(msgbox_test::shown().size(), questions + 1);
    }
};

QTEST_MAIN(TestLostConnection)
#include "tst_lostconnection.moc"
