// The record store on PostgreSQL, what only a server family has: its table as the server
// keeps it, the fold done in SQL, the indexes behind the lookups, several programs at once,
// and the failures a server brings (unreachable, wrong password, missing family, a
// connection lost in the middle of a command). The store's common behaviour is
// tst_recordset, run on the server as db.tst_recordset.postgresql.
#include "db/Database.h"
#include "db/DbError.h"
#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "db/postgres/PgSchema.h"
#include "db/postgres/PgStore.h"
#include "db/postgres/PgUri.h"
#include "family/Children.h"
#include "family/RelationGroups.h"
#include "family/Siblings.h"
#include "family/Spouses.h"
#include "family/Transaction.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

FixtureRecord person(const QString& name)
{
    return FixtureRecord{{QStringLiteral("Name"), name}};
}

// Asks the server through its own psql client, so the answer does not pass through PgStore and can
// check what PgStore did. -X leaves the user's psql settings out, -At gives bare rows without
// headings, and -F puts | between columns, so a row of two columns reads like Name|text. Only
// standard output is returned: a statement that fails gives no rows, which the comparison at the
// caller then shows.
QString psql(const QString& sql)
{
    PgTestServer* s = PgTestServer::instance();
    QProcess p;
    p.start(s->binDir() + QStringLiteral("/psql"), {QStringLiteral("-X"), QStringLiteral("-At"), QStringLiteral("-F"), QStringLiteral("|"),
                                                    s->conninfo(), QStringLiteral("-c"), sql});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

// The tests share one server but each works on family names of its own, so records left by one do
// not reach another. The tests that kill the server must start it again themselves, because the
// tests after them use the same instance.
class TestPgStore : public QObject {
    Q_OBJECT
    PgTestServer* server_ = nullptr;

    // The name becomes the family's address, and it is also the name of the PostgreSQL schema that
    // holds the family's table: the direct queries below read cols."Individual" for
    // family("cols").
    QString family(const char* name) const { return server_->uri(QLatin1String(name)); }

private slots:
    // A skip in initTestCase skips the whole class, so the tests below may use server_ without
    // looking at it again.
    void initTestCase()
    {
        server_ = PgTestServer::instance();
        if (!server_)
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL test server: ") + PgTestServer::unavailableReason()));
    }

    void tableHasTheFamilyColumnsInOrder()
    {
        WriteFamilyFile(family("cols"), {person(QStringLiteral("Anna Berg"))});
        // ORDER BY ordinal_position makes the comparison below one of order as well as of names
        // and types: line i must be column i of the program's schema.
        const QStringList lines = psql(QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                                                      "WHERE table_schema = 'cols' AND table_name = 'Individual' ORDER BY ordinal_position"))
                                      .split(QLatin1Char('\n'));
        // One line more than the program's columns: the server's table also has RecordId, which
        // comes after all of them and is checked on its own below.
        QCOMPARE(lines.size(), schema::ColumnCount + 1);
        for (int i = 0; i < schema::ColumnCount; ++i)
            QCOMPARE(lines[i], QStringLiteral("%1|%2").arg(schema::columnName(i), schema::isDateColumn(i) ? QStringLiteral("date") : QStringLiteral("text")));
        QCOMPARE(lines[schema::ColumnCount], QStringLiteral("RecordId|bigint"));
        QCOMPARE(psql(QStringLiteral("SELECT \"Name\" FROM cols.\"Individual\"")), QStringLiteral("Anna Berg"));
        // The primary key's index comes with the table's key and is left out by name; what remains
        // must be as many as pgschema says it makes.
        QCOMPARE(psql(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname = 'cols' AND indexname LIKE 'Individual%' AND indexname <> 'Individual_pkey'")),
                 QString::number(pgschema::indexCount()));
    }

    // The server's fold must give the keys the program folds with, for every character.
    void foldInSqlIsTheProgramsFold()
    {
        // The names cover a Latin letter with an umlaut, Greek with accents, and a letter beyond
        // the 16-bit range: the bytes F0 90 90 80 are U+10400, which takes two QChars in a QString
        // but is one character to the server.
        WriteFamilyFile(family("fold"), {person(QStringLiteral("Müller")), person(QString::fromUtf8("ΣΟΦΊΑ Παπά")),
                                         person(QString::fromUtf8("\xF0\x90\x90\x80 Deseret"))});
        auto store = PgStore::open(family("fold"), recordstore::Access::Read);
        // The characters the fold is made from are sent in one string together with some special
        // cases, among them ß, the long s and the dotted and dotless i, so a single comparison
        // covers them all.
        const QString all = pgschema::foldFrom() + QStringLiteral(" mixed ÄÖÜ ß ǅ İ ſ \u0130 x1");
        // The fold is a function inside the family's own schema, which is why its name carries the
        // family's name. The parameter goes over as UTF-8 bytes.
        const PgResult r = store->connection().exec(QStringLiteral("SELECT fold.lineary_fold($1)"), {all.toUtf8()});
        // Were the two folds to differ in one character, a key folded by the program would not
        // equal the name folded by the server, and a find would miss a record that exists.
        QCOMPARE(r.text(0, 0), all.toCaseFolded());
        auto db = Database::OpenDatabase(family("fold"));
        auto rs = db->OpenRecordset(QStringLiteral("Individual"));
        // Each name is looked up in the other case than it was stored in. For the last, the stored
        // U+10400 must match U+10428, the bytes F0 90 90 A8.
        for (const char* name : {"MÜLLER", "σοφία παπά", "\xF0\x90\x90\xA8 deseret"}) {
            QVERIFY2(FindIndividual(*rs, QString::fromUtf8(name)), name);
        }
        // The fold evens out case only: an umlaut and its plain letter stay different names.
        QVERIFY(!FindIndividual(*rs, QStringLiteral("Muller")));
    }

    // Reads the server's query plans instead of measuring time, so the result does not depend on
    // how fast the machine is or how many records there are.
    void lookupsUseTheIndexes()
    {
        WriteFamilyFile(family("plan"), {person(QStringLiteral("A"))});
        auto store = PgStore::open(family("plan"), recordstore::Access::Read);
        PgConnection& c = store->connection();
        c.exec(QStringLiteral("SET enable_seqscan = off")); // a table of one row is otherwise read whole
        // EXPLAIN returns the plan one line a row and does not run the statement. The statements
        // passed in take exactly one parameter, $1, for which "a" stands in.
        auto plan = [&](const QString& sql) {
            const PgResult r = c.exec(QStringLiteral("EXPLAIN ") + sql, {QByteArray("a")});
            QStringList out;
            for (int i = 0; i < r.rows(); ++i)
                out << r.text(i, 0);
            return out.join(QLatin1Char('\n'));
        };
        // PostgreSQL uses an index on an expression only where the query has the same expression,
        // so the condition must call the family's fold on "Name" just as the index does.
        const QString find = plan(QStringLiteral("SELECT min(\"RecordId\") FROM plan.\"Individual\" WHERE plan.lineary_fold(\"Name\") = $1"));
        QVERIFY2(find.contains(QStringLiteral("IndividualNameFolded")), qPrintable(find));
        // Builds one condition for each column that can name another person, all compared with the
        // same $1, and joins them with OR, so that one query finds every record that refers to a
        // name.
        QStringList terms;
        for (int col : schema::referenceColumns())
            terms << QStringLiteral("\"%1\" = $1").arg(schema::columnName(col));
        const QString refs = plan(QStringLiteral("SELECT \"RecordId\" FROM plan.\"Individual\" WHERE ") + terms.join(QStringLiteral(" OR ")));
        // BitmapOr means the server merged the results of several index scans. It can do so only
        // if every condition in the OR has an index to use; a single one without would make it
        // read the table.
        QVERIFY2(refs.contains(QStringLiteral("BitmapOr")), qPrintable(refs));
        QVERIFY2(!refs.contains(QStringLiteral("Seq Scan")), qPrintable(refs));
        // The text searched for stops before the closing quote, so it counts the scans of all
        // indexes whose names begin with IndividualRef.
        QCOMPARE(refs.count(QStringLiteral("Bitmap Index Scan on \"IndividualRef")), 37);
    }

    // Concurrency replaces the file lock: a second program opens the family and each sees
    // the other's commits.
    void twoProgramsShareTheFamily()
    {
        WriteFamilyFile(family("both"), {person(QStringLiteral("A"))});
        auto one = Database::OpenDatabase(family("both"));
        auto two = Database::OpenDatabase(family("both"));
        auto rs1 = one->OpenRecordset(QStringLiteral("Individual"));
        auto rs2 = two->OpenRecordset(QStringLiteral("Individual"));
        rs1->AddNew();
        rs1->setField(schema::Name, QStringLiteral("B"));
        rs1->Update();
        // rs2 was opened before B was added, and still finds it: a find asks the server and not a
        // copy made at opening. The small letter also takes it through the fold.
        QVERIFY(FindIndividual(*rs2, QStringLiteral("b")));
        rs2->Edit();
        rs2->setField(schema::Sex, QStringLiteral("Male"));
        rs2->Update();
        // rs1 finds the record again before reading it, so the field compared below is what the
        // server holds after the other program's Update.
        QVERIFY(FindIndividual(*rs1, QStringLiteral("B")));
        QCOMPARE(rs1->field(schema::Sex).toString(), QStringLiteral("Male"));
    }

    void openFailuresNameTheServerNeverThePassword_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("says");
        // The family must exist for the wrong password rows, so that the password is the only
        // thing that can make them fail.
        WriteFamilyFile(family("present"), {});
        // A host that is a directory path makes the client connect through the Unix socket in that
        // directory. As part of an address the path has to be percent-encoded.
        const QString sock = QString::fromUtf8(QUrl::toPercentEncoding(server_->socketDir()));
        // No directory "none" is ever made below this one, so no server can be listening there.
        QTemporaryDir nowhere;
        QTest::newRow("no server") << QStringLiteral("postgresql:///postgres?host=%1&family=present").arg(QString::fromUtf8(QUrl::toPercentEncoding(nowhere.path() + QStringLiteral("/none"))))
                                   << DbError::CannotOpen << QStringLiteral("/none");
        // The password is given once before the @ and once, in the next row, as a parameter of the
        // query: the two places in an address from which it could get into a message.
        QTest::newRow("wrong password") << QStringLiteral("postgresql://%1:wrong-secret@/postgres?host=%2&family=present").arg(QLatin1String(PgTestServer::kPasswordRole), sock)
                                        << DbError::CannotOpen << QStringLiteral("password authentication failed");
        QTest::newRow("password in the query") << QStringLiteral("postgresql:///postgres?host=%1&user=%2&password=wrong-secret&family=present").arg(sock, QLatin1String(PgTestServer::kPasswordRole))
                                               << DbError::CannotOpen << QStringLiteral("password authentication failed");
        QTest::newRow("missing family") << server_->uri(QStringLiteral("absent")) << DbError::FileNotFound << QStringLiteral("has no family absent");
        // Without a family the address names only a server and a database; the message must tell
        // the user which parameter to add.
        QTest::newRow("no family named") << QStringLiteral("postgresql:///postgres?host=%1").arg(sock) << DbError::CannotOpen << QStringLiteral("family=NAME");
    }

    void openFailuresNameTheServerNeverThePassword()
    {
        QFETCH(QString, uri);
        QFETCH(int, number);
        QFETCH(QString, says);
        try {
            Database::OpenDatabase(uri);
            QFAIL("the open must fail");
        } catch (const DbError& e) {
            QCOMPARE(e.number(), number);
            // The expected opening is built from the shown form of the address, so a message that
            // quoted the address as it was given would already fail here for the rows with a
            // password.
            QVERIFY2(e.text().startsWith(QStringLiteral("Cannot open the shared family '%1': ").arg(pguri::shown(uri))), qPrintable(e.text()));
            QVERIFY2(e.text().contains(says), qPrintable(e.text()));
            // Both passwords in the rows contain "secret", and this looks at the whole message,
            // including the part that comes from the server or the client library.
            QVERIFY2(!e.text().contains(QStringLiteral("secret")), qPrintable(e.text()));
        }
    }

    void theRightPasswordFromTheEnvironmentOpens()
    {
        WriteFamilyFile(family("guarded"), {person(QStringLiteral("A"))});
        const QString uri = QStringLiteral("postgresql://%1@/postgres?host=%2&family=guarded")
                                .arg(QLatin1String(PgTestServer::kPasswordRole), QString::fromUtf8(QUrl::toPercentEncoding(server_->socketDir())));
        // The client library takes PGPASSWORD when the address has no password. It is set only
        // around the open, so that no later test logs in with it by accident.
        qputenv("PGPASSWORD", PgTestServer::kPassword);
        auto db = Database::OpenReadOnly(uri);
        qunsetenv("PGPASSWORD");
        QCOMPARE(db->OpenRecordset(QStringLiteral("Individual"))->RecordCount(), 1);
    }

    void shownAddressesLoseThePassword_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "postgresql://host/db?family=f"
                               << "postgresql://host/db?family=f";
        QTest::newRow("user and password") << "postgresql://ann:pw@host:5433/db?family=f"
                                           << "postgresql://ann@host:5433/db?family=f";
        // The password parameter is dropped, the others are kept, and family is written last:
        // password=pw&family=f&sslmode=require becomes sslmode=require&family=f.
        QTest::newRow("password parameter") << "postgres://host/db?password=pw&family=f&sslmode=require"
                                            << "postgres://host/db?sslmode=require&family=f";
        // The user part ends at the last @ before the host. Cut at the first one, ann:p@w@host
        // would leave w@host, a piece of the password, in the shown address.
        QTest::newRow("@ in the password") << "postgresql://ann:p@w@host/db?family=f"
                                           << "postgresql://ann@host/db?family=f";
    }

    void shownAddressesLoseThePassword()
    {
        QFETCH(QString, uri);
        QFETCH(QString, shown);
        QCOMPARE(pguri::shown(uri), shown);
    }

    // The server goes away in the middle of a command: the command fails with a message
    // naming the server, nothing of it is stored, and once the server is back the same
    // store works on without being opened again.
    void lostConnectionMidCommandStoresNothing()
    {
        WriteFamilyFile(family("lost"), {person(QStringLiteral("A"))});
        auto db = Database::OpenDatabase(family("lost"));
        auto rs = db->OpenRecordset(QStringLiteral("Individual"));
        db->BeginTrans();
        rs->AddNew();
        rs->setField(schema::Name, QStringLiteral("Half"));
        // This Update succeeds: the record is written on the server but only inside the open
        // transaction, so the commit is the first call to meet the dead connection.
        rs->Update();
        server_->kill();
        try {
            db->CommitTrans();
            QFAIL("the commit must fail");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(pguri::shown(family("lost"))), qPrintable(e.text()));
        }
        // The failed commit is followed by a rollback, as a command would do it. It must not throw
        // although the server is still down, and afterwards the store must no longer count itself
        // in a transaction, or the writes below would not be stored on their own.
        db->Rollback();
        QVERIFY(server_->start());
        QCOMPARE(ReadNames(family("lost")), QStringList{QStringLiteral("A")});
        // The same recordset is used as before the kill. The Update stores its record at once,
        // since no transaction is open, and that it appears below shows that the store connected
        // again by itself.
        rs->AddNew();
        rs->setField(schema::Name, QStringLiteral("After"));
        rs->Update();
        QCOMPARE(ReadNames(family("lost")), (QStringList{QStringLiteral("A"), QStringLiteral("After")}));
    }

    // A find reads the whole record it found in the same query, and the store's kept
    // statements, gone with a lost connection, are prepared again on the new one.
    void findsReadTheRecordAlsoAfterTheServerCameBack()
    {
        // Bo's record has texts, a date and many columns left null, so comparing whole records
        // also shows whether a null or a date comes back changed from a find.
        WriteFamilyFile(family("again"), {person(QStringLiteral("Anna Berg")),
                                          FixtureRecord{{QStringLiteral("Name"), QStringLiteral("Bo Berg")},
                                                        {QStringLiteral("Father"), QStringLiteral("Olof Berg")},
                                                        {QStringLiteral("BirthDay"), QDate(1931, 2, 28)},
                                                        {QStringLiteral("Sibling15"), QStringLiteral("Anna Berg")}}});
        auto db = Database::OpenDatabase(family("again"));
        auto rs = db->OpenRecordset(QStringLiteral("Individual"));
        // Bo's record as a move to it reads it, one column at a time.
        rs->MoveNext();
        QList<QVariant> stored;
        for (int i = 0; i < schema::ColumnCount; ++i)
            stored << rs->field(i);
        // Moves away from Bo, so that the values compared later come from the find and not from
        // the record the recordset already stood on.
        rs->MoveFirst();
        // Finds Bo in other letters and compares all columns with those read before. Olof Berg is
        // named only as Bo's father and has no record of his own, so finding him must fail, and a
        // failed find must leave the recordset on Bo.
        auto findsBo = [&] {
            QVERIFY(FindIndividual(*rs, QStringLiteral("BO BERG")));
            for (int i = 0; i < schema::ColumnCount; ++i)
                QVERIFY2(rs->field(i) == stored[i], qPrintable(schema::columnName(i)));
            QCOMPARE(rs->field(schema::BirthDay).toDate(), QDate(1931, 2, 28));
            QVERIFY(!FindIndividual(*rs, QStringLiteral("Olof Berg")));
            QCOMPARE(rs->field(schema::Name).toString(), QStringLiteral("Bo Berg"));
        };
        // Run once before the server is killed, so that the statements are already prepared on the
        // connection that is about to be lost.
        findsBo();
        server_->kill();
        QVERIFY(server_->start());
        // The first call may be the one that learns the connection is gone.
        try {
            // Both outcomes are right: the call may connect again unnoticed, or fail with a
            // message that names the server. The find after it has to work in either case.
            rs->MoveFirst();
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(pguri::shown(family("again"))), qPrintable(e.text()));
        }
        findsBo();
        rs->MoveFirst();
        QCOMPARE(rs->field(schema::Name).toString(), QStringLiteral("Anna Berg"));
    }

    // Two programs add the same new child at once, one to its father, one to its mother:
    // the server refuses the command that would make a second record, it runs again, finds
    // the child the other stored, and both parents end with the child in their lists.
    void twoProgramsAddTheSameChildAtOnce()
    {
        WriteFamilyFile(family("race"), {person(QStringLiteral("Father A")), person(QStringLiteral("Mother B"))});
        auto dbA = Database::OpenDatabase(family("race"));
        auto dbB = Database::OpenDatabase(family("race"));
        auto rsA = dbA->OpenRecordset(QStringLiteral("Individual"));
        auto rsB = dbB->OpenRecordset(QStringLiteral("Individual"));
        QVERIFY(FindIndividual(*rsA, QStringLiteral("Father A")));
        QVERIFY(FindIndividual(*rsB, QStringLiteral("Mother B")));
        int asked = 0;
        bool addedByB = false;
        // The question for the child's sex is used as the moment in between: program A has looked
        // for Kid and found no record, but has not yet stored one. B's whole command is run and
        // committed right there. The count keeps B's command from being run a second time should A
        // be asked again.
        const familyops::AskSex askA = [&] {
            // The other program's whole command runs while this one's is under way.
            if (++asked == 1)
                addedByB = familyops::AddChild({*dbB, *rsB}, {QStringLiteral("Mother B"), QStringLiteral("Female"), {QStringLiteral("Kid")}, {}},
                                               [] { return QStringLiteral("Female"); });
            return QStringLiteral("Female");
        };
        const bool addedByA = familyops::AddChild({*dbA, *rsA}, {QStringLiteral("Father A"), QStringLiteral("Male"), {QStringLiteral("Kid")}, {}}, askA);
        QVERIFY(addedByB);
        QVERIFY(!addedByA); // on its second run the child was already recorded
        // A's first run asks and is then refused, since Kid now exists. Its second run finds Kid
        // recorded and needs no sex, so the question is put once in all, though the command ran
        // twice.
        QCOMPARE(asked, 1);
        // Kid appears once: nothing is left of the record A's first run tried to make.
        QCOMPARE(ReadNames(family("race")), (QStringList{QStringLiteral("Father A"), QStringLiteral("Mother B"), QStringLiteral("Kid")}));
        QCOMPARE(ReadRecord(family("race"), QStringLiteral("Father A"))[schema::childColumn(1)].toString(), QStringLiteral("Kid"));
        QCOMPARE(ReadRecord(family("race"), QStringLiteral("Mother B"))[schema::childColumn(1)].toString(), QStringLiteral("Kid"));
        QCOMPARE(ReadRecord(family("race"), QStringLiteral("Kid"))[schema::Mother].toString(), QStringLiteral("Mother B"));
        // The second run must leave the window's recordset on the person the command was given
        // for, not on the child it touched last.
        QCOMPARE(rsA->field(schema::Name).toString(), QStringLiteral("Father A"));
    }

    // The other program adds a relative to a person after this one read that person; this
    // one then adds another the way the window does, from the list it shows, which lacks the
    // other's. Both end on the person and each names the person back.
    void aRelativeAddedMeanwhileIsKept_data()
    {
        QTest::addColumn<bool>("sibling");
        QTest::newRow("child") << false;
        QTest::newRow("brother or sister") << true;
    }

    void aRelativeAddedMeanwhileIsKept()
    {
        QFETCH(bool, sibling);
        // The two rows differ only in the list they write to; the slots are checked below relative
        // to the group's first column.
        const RelationGroup group = sibling ? SiblingSlots : ChildSlots;
        const QString p = QStringLiteral("Pat Lind");
        const QString byB = QStringLiteral("Bo Lind");
        const QString byA = QStringLiteral("Al Lind");
        WriteFamilyFile(family("meanwhile"), {FixtureRecord{{QStringLiteral("Name"), p}, {QStringLiteral("Sex"), QStringLiteral("Male")}}});
        auto dbA = Database::OpenDatabase(family("meanwhile"));
        auto dbB = Database::OpenDatabase(family("meanwhile"));
        auto rsA = dbA->OpenRecordset(QStringLiteral("Individual"));
        auto rsB = dbB->OpenRecordset(QStringLiteral("Individual"));
        QVERIFY(FindIndividual(*rsA, p));
        QVERIFY(FindIndividual(*rsB, p));
        const familyops::Store a{*dbA, *rsA};
        const familyops::Store b{*dbB, *rsB};
        const auto male = [] { return QStringLiteral("Male"); };
        // Passes the whole list the window shows and not just the new name, so the command itself
        // must tell what is new in it from what is merely missing from it.
        const auto add = [&](familyops::Store s, const QStringList& shown) {
            if (sibling)
                familyops::AddSibling(s, {.individual = p, .siblings = shown, .parents = {}}, male);
            else
                familyops::AddChild(s, {.individual = p, .individualSex = QStringLiteral("Male"), .children = shown, .otherParent = {}}, male);
        };
        // Taken before B's command, so it is empty here. A therefore hands over a list with only
        // Al, while the stored record by then has Bo in its first slot.
        const QStringList shownByA = GroupNames(*rsA, group);

        add(b, {byB});
        {
            // The command's transaction, the name dialog's write of the list, then the command.
            familyops::Transaction t(a);
            const QStringList shown = shownByA + QStringList{byA};
            if (sibling)
                familyops::AddToSiblingList(a, byA);
            else
                familyops::AddToChildList(a, byA);
            add(a, shown);
            t.commit();
        }

        QCOMPARE(ReadNames(family("meanwhile")), (QStringList{p, byB, byA}));
        const auto stored = ReadRecord(family("meanwhile"), p);
        // Bo keeps the first slot and Al goes into the second. Had A's list been stored as shown,
        // Al would stand in the first slot and Bo would be lost. The empty third slot shows that
        // Al was not entered twice, by the dialog's write and again by the command.
        QCOMPARE(stored[group.first].toString(), byB);
        QCOMPARE(stored[group.first + 1].toString(), byA);
        QVERIFY(stored[group.first + 2].isNull());
        for (const QString& relative : {byB, byA}) {
            const auto r = ReadRecord(family("meanwhile"), relative);
            QCOMPARE(r[sibling ? schema::siblingColumn(1) : schema::Father].toString(), p);
        }
        // The two list each other among their brothers and sisters.
        const int otherSlot = sibling ? schema::siblingColumn(2) : schema::siblingColumn(1);
        QCOMPARE(ReadRecord(family("meanwhile"), byA)[otherSlot].toString(), byB);
        QCOMPARE(ReadRecord(family("meanwhile"), byB)[otherSlot].toString(), byA);
        // Read without another find: A's recordset must already show the list as it was stored,
        // with Bo before Al.
        QCOMPARE(rsA->field(group.first + 1).toString(), byA);
    }

    // The other program gives a spouse a period and adds a spouse after this one read the
    // person; this one then adds a spouse from the lists it shows. Nothing of the other's
    // is lost and every spouse names the person.
    void spousesStoredMeanwhileAreKept()
    {
        const QString p = QStringLiteral("Pat Lind");
        const QString first = QStringLiteral("Ann Berg");
        const QString byB = QStringLiteral("Eva Holm");
        const QString byA = QStringLiteral("Ida Sand");
        WriteFamilyFile(family("spouses"), {FixtureRecord{{QStringLiteral("Name"), p}, {QStringLiteral("Sex"), QStringLiteral("Male")}, {QStringLiteral("Spouse1"), first}},
                                            FixtureRecord{{QStringLiteral("Name"), first}, {QStringLiteral("Spouse1"), p}}});
        auto dbA = Database::OpenDatabase(family("spouses"));
        auto dbB = Database::OpenDatabase(family("spouses"));
        auto rsA = dbA->OpenRecordset(QStringLiteral("Individual"));
        auto rsB = dbB->OpenRecordset(QStringLiteral("Individual"));
        QVERIFY(FindIndividual(*rsA, p));
        QVERIFY(FindIndividual(*rsB, p));
        const QDate wed(1990, 5, 1);
        const QString wedLine = familyops::PeriodLine(wed, {});
        // Gives the command both lists as a window shows them, the spouses and their periods line
        // by line; row is the line being stored and also picks the spouse's name from the list.
        const auto marry = [&](Database& db, Recordset& rs, const QStringList& spouses, const QStringList& periods, int row, std::optional<QDate> start) {
            familyops::StoreMarriage({db, rs}, {.individual = p, .individualSex = QStringLiteral("Male"), .spouses = spouses, .periods = periods, .spouse = spouses[row], .start = start, .end = {}, .row = row});
        };

        marry(*dbB, *rsB, {first}, {wedLine}, 0, wed);
        marry(*dbB, *rsB, {first, byB}, {wedLine, QString()}, 1, std::nullopt);
        // A's lists are out of date in two ways: Ann's period is empty, though B stored one, and
        // Ida stands in row 1, the line where B has since stored Eva. The command must neither
        // clear Ann's period nor write over Eva.
        marry(*dbA, *rsA, {first, byA}, {QString(), QString()}, 1, std::nullopt);

        const auto stored = ReadRecord(family("spouses"), p);
        QCOMPARE(stored[schema::spouseColumn(1)].toString(), first);
        QCOMPARE(stored[schema::marriageStartColumn(1)].toDate(), wed);
        QCOMPARE(stored[schema::spouseColumn(2)].toString(), byB);
        // Ida was given as the second line but is stored as the third spouse, the first free place
        // after Ann and Eva.
        QCOMPARE(stored[schema::spouseColumn(3)].toString(), byA);
        QVERIFY(stored[schema::spouseColumn(4)].isNull());
        for (const QString& spouse : {first, byB, byA})
            QCOMPARE(ReadRecord(family("spouses"), spouse)[schema::spouseColumn(1)].toString(), p);
    }

    // A bulk load (copy, import) is all or nothing: a value the server refuses leaves no family.
    void refusedBulkLoadLeavesNoFamily()
    {
        // Removes what an earlier run may have left, so that the family checked for at the end can
        // only come from this load.
        PgStore::drop(family("bulk"));
        auto store = PgStore::create(family("bulk"), false);
        store->beginBulkLoad();
        NewRow row;
        row.text(schema::Name, QStringLiteral("Anna\tBerg\\with\nbreaks"));
        store->bulkInsert(row);
        // The row is used again for the next record; without the clear, columns not set anew would
        // keep the values of the record before.
        row.clear();
        row.text(schema::Name, QStringLiteral("Olaf"));
        // The value is text that the server cannot read as a date. bulkInsert takes it without
        // complaint; the refusal comes from finishBulkLoad, which is where a caller has to expect
        // it.
        row.text(schema::BirthDay, QStringLiteral("no date"));
        store->bulkInsert(row);
        QVERIFY_THROWS_EXCEPTION(DbError, store->finishBulkLoad());
        store.reset();
        // Looks for the schema itself and not just its records: the failed load must take back the
        // creation of the family too, although the first row was good.
        QCOMPARE(psql(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = 'bulk'")), QStringLiteral("0"));

        // The same name can be created again without a drop, and this time the load holds only
        // good values.
        store = PgStore::create(family("bulk"), false);
        store->beginBulkLoad();
        row.clear();
        row.text(schema::Name, QStringLiteral("Anna\tBerg\\with\nbreaks"));
        row.text(schema::Remark, QString(QLatin1String("")));
        store->bulkInsert(row);
        store->finishBulkLoad();
        store.reset();
        // The name has a tab, a backslash and a line break, which text formats for bulk data use
        // as separators and escapes. Finding the record by this very name shows that they arrived
        // unchanged.
        const QList<QVariant> r = ReadRecord(family("bulk"), QStringLiteral("Anna\tBerg\\with\nbreaks"));
        QVERIFY(!r.isEmpty());
        // An empty text and a missing value stay different through a bulk load: Remark was set to
        // an empty text and comes back empty but not null, while Sex was never set and comes back
        // null.
        QVERIFY(!r[schema::Remark].isNull() && r[schema::Remark].toString().isEmpty());
        QVERIFY(r[schema::Sex].isNull());
    }
};

QTEST_GUILESS_MAIN(TestPgStore)
#include "tst_pgstore.moc"
