// Two programs on one shared family while one of them is in the middle of a relation
// command: its name entry has written the individual's record and its user sits at the
// next dialog, so its transaction holds that record. What the other program's commands on
// the same person meet: a wait of a few seconds at most, then a message and nothing
// stored; and the command goes on as soon as the holder stores or cancels.
#include "db/Database.h"
#include "db/DbError.h"
#include "db/NameLookups.h"
#include "db/RecordStore.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "db/postgres/PgConnection.h"
#include "family/Children.h"
#include "family/Individuals.h"
#include "family/Parents.h"
#include "family/RelationGroups.h"
#include "family/Siblings.h"
#include "family/Spouses.h"
#include "family/Transaction.h"
#include "tests/support/HeadlessProgram.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestSupport.h"

#include <QTest>

#include <chrono>
#include <future>
#include <memory>

namespace {

QString n(const char* s) { return QString::fromUtf8(s); }

const QString kPerson = n("Pat Lind");
const QString kByHolder = n("Al Lind");
const QString kByWaiter = n("Bo Lind");

QList<FixtureRecord> family()
{
    return {FixtureRecord{{n("Name"), kPerson}, {n("Sex"), n("Male")}, {n("Child1"), n("Cy Lind")}},
            FixtureRecord{{n("Name"), n("Cy Lind")}, {n("Sex"), n("Female")}, {n("Father"), kPerson}}};
}

// The other program's command on the person, each as the family layer runs it at the
// window (its own transaction, rerun on a conflict).
void runCommand(familyops::Store s, const QString& command)
{
    const auto male = [] { return n("Male"); };
    if (command == n("add child"))
        familyops::AddChild(s, {.individual = kPerson, .individualSex = n("Male"), .children = {n("Cy Lind"), kByWaiter}, .otherParent = {}}, male);
    else if (command == n("add sibling"))
        familyops::AddSibling(s, {.individual = kPerson, .siblings = {kByWaiter}, .parents = {}}, male);
    else if (command == n("add parents"))
        familyops::AddParents(s, {.individual = kPerson, .father = kByWaiter, .mother = {}});
    else if (command == n("spouse"))
        familyops::StoreMarriage(s, {.individual = kPerson, .individualSex = n("Male"), .spouses = {kByWaiter}, .periods = {QString()}, .spouse = kByWaiter, .start = {}, .end = {}, .row = -1});
    else if (command == n("edit in place"))
        familyops::EditOwnField(s, schema::Remark, n("Written by the other program"));
    else if (command == n("delete"))
        familyops::DeleteIndividual(s, kPerson);
    else
        qFatal("no command %s", qPrintable(command));
}

struct Outcome {
    int error = 0; // the DbError's number; 0 when the command was stored
    QString text;
};

// Runs the other program's command on a thread of its own, as that program's window would
// be held while its statement waits.
std::future<Outcome> startCommand(HeadlessProgram& p, const QString& command)
{
    return std::async(std::launch::async, [&p, command] {
        try {
            runCommand(p.store(), command);
            return Outcome{};
        } catch (const DbError& e) {
            return Outcome{e.number(), e.text()};
        }
    });
}

void addHoldersColumns()
{
    QTest::addColumn<QString>("command");
    for (const char* c : {"add child", "add sibling", "add parents", "spouse", "edit in place", "delete"})
        QTest::newRow(c) << n(c);
}

} // namespace

class TestPgRowWait : public QObject {
    Q_OBJECT
    PgTestServer* server_ = nullptr;
    QString uri_;
    std::unique_ptr<PgConnection> watch_;

    // The holder's command as far as its name entry: the individual's record lists the
    // new child, not yet committed.
    static void holdThePerson(familyops::Store a) { familyops::AddToChildList(a, kByHolder); }

private slots:
    void initTestCase()
    {
        server_ = PgTestServer::instance();
        if (!server_)
            QSKIP(qPrintable(n("no PostgreSQL test server: ") + PgTestServer::unavailableReason()));
        uri_ = server_->uri(n("rowwait"));
        watch_ = std::make_unique<PgConnection>(server_->conninfo(), n("test"));
    }

    // The holder's user stays at the dialog: the other program is told after the wait and
    // stores nothing; the holder's command then stores as if nothing had happened, and the
    // other's next try, once the holder is done, is stored.
    void waiterGivesUpWhileTheHolderSits_data() { addHoldersColumns(); }
    void waiterGivesUpWhileTheHolderSits()
    {
        QFETCH(QString, command);
        WriteFamilyFile(uri_, family());
        const auto before = ReadAllRecords(uri_);
        HeadlessProgram a(uri_, kPerson);
        HeadlessProgram b(uri_, kPerson);
        const long retriedBefore = familyops::CommandsRetried();
        {
            familyops::Transaction t(a.store());
            holdThePerson(a.store());
            auto waiter = startCommand(b, command);
            QTRY_VERIFY_WITH_TIMEOUT(SomeoneWaitsForALock(*watch_), 30000);
            // Far beyond the wait the store allows: a store that waits for good fails here.
            QVERIFY(waiter.wait_for(std::chrono::seconds(60)) == std::future_status::ready);
            const Outcome told = waiter.get();
            QCOMPARE(told.error, DbError::Locked);
            QCOMPARE(told.text, n("Another program is changing the same person; nothing of the command was stored. "
                                  "Try again once the other program has finished. (server: %1)")
                                    .arg(recordstore::shown(uri_)));
            // A wait that ran out is not run again: it would only wait as long once more.
            QCOMPARE(familyops::CommandsRetried(), retriedBefore);
            QCOMPARE(ReadAllRecords(uri_), before);
            QCOMPARE(b.rs->field(schema::Name).toString(), kPerson);

            familyops::AddChild(a.store(), {.individual = kPerson, .individualSex = n("Male"), .children = {n("Cy Lind"), kByHolder}, .otherParent = {}},
                                [] { return n("Female"); });
            t.commit();
        }
        QCOMPARE(ReadRecord(uri_, kPerson).value(schema::childColumn(2)).toString(), kByHolder);
        QCOMPARE(ReadRecord(uri_, kByHolder).value(schema::Father).toString(), kPerson);

        FindIndividual(*b.rs, kPerson);
        runCommand(b.store(), command);
        QVERIFY(ReadAllRecords(uri_) != before);
    }

    // The holder stores or cancels while the other program waits: its command goes on at
    // once. After a store it is run again on what the holder stored (a second child is
    // the third line, not the holder's overwritten); an edit of one field simply follows.
    void waiterGoesOnWhenTheHolderEnds_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("holderStores");
        QTest::newRow("add child, holder stores") << n("add child") << true;
        QTest::newRow("add child, holder cancels") << n("add child") << false;
        QTest::newRow("edit in place, holder stores") << n("edit in place") << true;
        QTest::newRow("delete, holder stores") << n("delete") << true;
    }
    void waiterGoesOnWhenTheHolderEnds()
    {
        QFETCH(QString, command);
        QFETCH(bool, holderStores);
        WriteFamilyFile(uri_, family());
        HeadlessProgram a(uri_, kPerson);
        HeadlessProgram b(uri_, kPerson);
        std::future<Outcome> waiter;
        {
            familyops::Transaction t(a.store());
            holdThePerson(a.store());
            waiter = startCommand(b, command);
            QTRY_VERIFY_WITH_TIMEOUT(SomeoneWaitsForALock(*watch_), 30000);
            if (holderStores)
                t.commit();
        }
        const Outcome told = waiter.get();
        QVERIFY2(told.error == 0, qPrintable(told.text));

        const auto person = ReadRecord(uri_, kPerson);
        if (command == n("delete")) {
            QVERIFY(person.isEmpty());
            QCOMPARE(ReadNames(uri_), QStringList{n("Cy Lind")});
            return;
        }
        QCOMPARE(person.value(schema::childColumn(1)).toString(), n("Cy Lind"));
        const QString second = person.value(schema::childColumn(2)).toString();
        const QString third = person.value(schema::childColumn(3)).toString();
        if (command == n("edit in place")) {
            QCOMPARE(person.value(schema::Remark).toString(), n("Written by the other program"));
            QCOMPARE(second, kByHolder);
        } else if (holderStores) {
            QCOMPARE(second, kByHolder);
            QCOMPARE(third, kByWaiter);
        } else {
            QCOMPARE(second, kByWaiter);
            QVERIFY(third.isEmpty());
        }
    }

    // A dialog that told the refusal stays open, so its command goes on in the transaction
    // the server gave up: another try is told it cannot go on, and ending the command
    // stores nothing; it is told only when something written before the refusal is lost.
    void commandGoingOnAfterARefusal_data()
    {
        QTest::addColumn<bool>("wroteBefore");
        QTest::newRow("nothing written before") << false;
        QTest::newRow("a record written before") << true;
    }
    void commandGoingOnAfterARefusal()
    {
        QFETCH(bool, wroteBefore);
        WriteFamilyFile(uri_, family());
        const auto cyBefore = ReadRecord(uri_, n("Cy Lind"));
        HeadlessProgram a(uri_, kPerson);
        HeadlessProgram b(uri_, kPerson);
        familyops::Transaction held(a.store());
        holdThePerson(a.store());

        auto command = std::make_unique<familyops::Transaction>(b.store());
        if (wroteBefore) {
            FindIndividual(*b.rs, n("Cy Lind"));
            familyops::EditOwnField(b.store(), schema::Remark, n("Written first"));
            FindIndividual(*b.rs, kPerson);
        }
        for (int attempt = 1; attempt <= 2; ++attempt) {
            try {
                familyops::AddToChildList(b.store(), kByWaiter);
                QFAIL("the held record was written");
            } catch (const DbError& e) {
                if (attempt == 1) {
                    QCOMPARE(e.number(), DbError::Locked);
                } else {
                    QCOMPARE(e.number(), DbError::WriteFailed);
                    QCOMPARE(e.text(), n("The command cannot go on after the failure before; nothing of it was stored. "
                                         "Cancel it and give it again. (server: %1)")
                                           .arg(recordstore::shown(uri_)));
                }
            }
        }
        try {
            command->commit();
            QVERIFY(!wroteBefore);
        } catch (const DbError& e) {
            QVERIFY(wroteBefore);
            QCOMPARE(e.text(), n("The changes could not be stored. (server: %1)").arg(recordstore::shown(uri_)));
        }
        command.reset();
        QVERIFY(!b.db->inTransaction());
        held.commit();

        QCOMPARE(ReadRecord(uri_, n("Cy Lind")), cyBefore);
        QCOMPARE(ReadRecord(uri_, kPerson).value(schema::childColumn(2)).toString(), kByHolder);
        // The next command of the refused program starts afresh.
        FindIndividual(*b.rs, kPerson);
        familyops::AddToChildList(b.store(), kByWaiter);
        QCOMPARE(ReadRecord(uri_, kPerson).value(schema::childColumn(3)).toString(), kByWaiter);
    }
};

QTEST_MAIN(TestPgRowWait)
#include "tst_pgrowwait.moc"
