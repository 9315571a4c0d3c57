// What a shared family's store hears of other programs' writes: only committed ones, in
// the order they were committed, naming the records they touched; never its own; and,
// after its connection was made again, that it may have missed some.
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/postgres/PgStore.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestSupport.h"

#include <QTest>

namespace {

std::unique_ptr<PgStore> program(const QString& uri) { return PgStore::open(uri, recordstore::Access::ReadWrite); }

RecordId add(PgStore& s, const char* name) { return s.insertRecord({ColumnValue{schema::Name, QString::fromUtf8(name)}}); }

void setRemark(PgStore& s, RecordId id, const char* remark)
{
    s.updateRecord(id, {ColumnValue{schema::Remark, QString::fromUtf8(remark)}});
}

// The news heard so far, gathered over several reads.
struct Heard {
    PgStore& store;
    ChangeNews news;
    bool take()
    {
        const ChangeNews more = store.takeChangeNews();
        news.unknown = news.unknown || more.unknown;
        news.records.unite(more.records);
        return true;
    }
    bool has(RecordId id) { return take() && news.records.contains(id); }
};

} // namespace

class TestPgChangeNews : public QObject {
    Q_OBJECT
    PgTestServer* server_ = nullptr;

private slots:
    void initTestCase()
    {
        server_ = PgTestServer::instance();
        if (!server_)
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL test server: ") + PgTestServer::unavailableReason()));
    }

    void onlyCommittedWritesOfOthersAreHeard()
    {
        const QString uri = server_->uri(QStringLiteral("news"));
        WriteFamilyFile(uri, {});
        auto listener = program(uri);
        auto writer = program(uri);
        auto third = program(uri);
        QVERIFY(listener->changeSocket() >= 0);
        QVERIFY(writer->changeSocket() >= 0);
        Heard heard{*listener, {}};
        Heard writerHeard{*writer, {}};

        // Outside a transaction every write is its own commit, heard as such.
        const RecordId a = add(*writer, "Anna");
        QTRY_VERIFY(heard.has(a));
        heard.news = {};

        // Inside one: nothing until the commit, then every record it touched.
        writer->beginTransaction();
        setRemark(*writer, a, "Weaver");
        const RecordId b = add(*writer, "Bert");
        const RecordId c = add(*third, "Carl"); // committed while the writer's is open
        QTRY_VERIFY(heard.has(c));
        QVERIFY(!heard.news.records.contains(a));
        QVERIFY(!heard.news.records.contains(b));
        heard.news = {};
        writer->commitTransaction();
        QTRY_VERIFY(heard.has(b));
        QVERIFY(heard.news.records.contains(a));
        QVERIFY(!heard.news.unknown);

        // A rollback tells nobody.
        heard.news = {};
        writer->beginTransaction();
        writer->deleteRecord(b);
        writer->rollbackTransaction();
        setRemark(*third, c, "Smith");
        QTRY_VERIFY(heard.has(c));
        QVERIFY(!heard.news.records.contains(b));

        // Our own writes are no news to us; a deletion of all names no record.
        QVERIFY(writerHeard.take());
        QVERIFY(!writerHeard.news.records.contains(a) && !writerHeard.news.records.contains(b));
        QVERIFY(writerHeard.news.records.contains(c));
        heard.news = {};
        writer->deleteAll();
        QTRY_VERIFY(heard.take() && heard.news.unknown);
    }

    // News told while the connection was down reached nobody: the store says it may have
    // missed some once it is connected again, and listens again.
    void aConnectionMadeAgainMayHaveMissedNews()
    {
        const QString uri = server_->uri(QStringLiteral("missed"));
        WriteFamilyFile(uri, {});
        auto listener = program(uri);
        QVERIFY(listener->changeSocket() >= 0);
        QVERIFY(!listener->takeChangeNews().any());

        server_->kill();
        QVERIFY(server_->start());
        Heard heard{*listener, {}};
        QTRY_VERIFY(heard.take() && listener->changeSocket() < 0); // seen broken
        QCOMPARE(listener->recordCount(), 0);                      // a command connects again
        QVERIFY(listener->changeSocket() >= 0);
        QVERIFY(listener->takeChangeNews().unknown);

        auto writer = program(uri);
        const RecordId a = add(*writer, "Anna");
        heard.news = {};
        QTRY_VERIFY(heard.has(a));
    }
};

QTEST_GUILESS_MAIN(TestPgChangeNews)
#include "tst_pgchangenews.moc"
