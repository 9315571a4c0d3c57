#pragma once
// The record store on a PostgreSQL server: one family is one schema there (see PgSchema.h),
// reached over libpq. Several programs may have the same family open at once; the server's
// transactions keep their commands apart, so there is no file lock.
#include "db/RecordStore.h"
#include "db/postgres/PgConnection.h"

#include <memory>

class PgStore final : public RecordStore {
public:
    // `uri` is a libpq URI with family=NAME (db/postgres/PgUri.h). Throws DbError:
    // CannotOpen when the server cannot be reached or refuses us, FileNotFound when the
    // family is not there, NotADatabase when its table is not ours.
    static std::unique_ptr<PgStore> open(const QString& uri, recordstore::Access access, const IndexProgress& progress = {});
    // A new family; refused when one of that name exists. Without indexes the family is
    // made inside one transaction that finishBulkLoad commits: a load cut short leaves
    // nothing on the server.
    static std::unique_ptr<PgStore> create(const QString& uri, bool withIndexes);
    // Removes a family and everything in it (tests and tools; the program never does).
    static void drop(const QString& uri);
    ~PgStore() override;

    PgConnection& connection() const { return *conn_; }
    // The family's schema name, quoted for SQL.
    const QString& schemaName() const { return schema_; }

    const ColumnSet& columns() const override { return present_; }
    void close() override;

    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;
    bool inTransaction() const override { return inTrans_; }
    // Whether the last failure was the server's refusal to serialize two transactions (or
    // a deadlock), after which running the command again may well succeed.
    bool lastFailureMayPassOnRetry() const;

    RecordId firstRecord() override;
    RecordId nextRecord(RecordId after) override;
    qint64 recordCount() override;
    qint64 recordsBefore(RecordId id) override;
    RecordId findName(const QString& name) override;
    bool readRecord(RecordId id, RecordValues& out) override;
    RecordId findRecord(const QString& name, RecordValues& out) override;
    QList<RecordId> referencing(const QString& name) override;
    void forEachName(const std::function<void(QStringView)>& visit) override;
    int namesAfter(RecordId after, int limit, const std::function<void(RecordId, QStringView)>& visit) override;

    RecordId insertRecord(const QList<ColumnValue>& values) override;
    void updateRecord(RecordId id, const QList<ColumnValue>& values) override;
    void deleteRecord(RecordId id) override;
    void deleteAll() override;

    void scan(const QList<int>& positions, const std::function<void(const StoredRow&)>& visit) override;
    bool fetch(RecordId id, const QList<int>& positions, const std::function<void(const StoredRow&)>& visit) override;
    int fetchMany(const std::vector<RecordId>& ids, const QList<int>& positions,
                  const std::function<void(const StoredRow&)>& visit) override;

    void beginBulkLoad() override;
    void bulkInsert(const NewRow& row) override;
    void finishBulkLoad(const IndexProgress& progress = {}) override;
    void buildIndexes() override;
    void buildIndexes(const IndexProgress& progress);

    // Each committed write tells the family's other programs which records it touched
    // (NOTIFY on the family's channel, heard only once the write is committed); they hear
    // it on the socket of their own connection.
    bool othersMayWrite() const override { return true; }
    int changeSocket() override;
    ChangeNews takeChangeNews() override;
    // The family's channel on its database (by the schema's oid: a family name may be
    // longer than a channel name may be).
    const QByteArray& channel() const { return channel_; }

private:
    PgStore() = default;
    static std::unique_ptr<PgStore> connect(const QString& uri);
    void readColumns();
    void prepare();
    // Every call to the server goes through here: a connection the server dropped between
    // commands is made again; one lost inside a transaction fails the command.
    PgResult run(const QByteArray& sql, const PgParams& params = {});
    // The same for the statements a store sends again and again (lookups, reads by key),
    // whose plan is the same for any value.
    PgResult runKept(const QByteArray& sql, const PgParams& params = {});
    void requireConnection();
    void requireLiveTransaction();
    void noteFailure();
    void flushCopy();
    QString selectList(const QList<int>& positions) const;
    int indexesPresent();
    void readChannel();
    // A write to the family's table: told to the other programs at commit (at once outside
    // a transaction, where the write has committed already). 0 names no record.
    void wrote(RecordId id);
    void tellOthers();

    std::unique_ptr<PgConnection> conn_;
    QString family_, schema_, table_;
    bool readOnly_ = false;
    bool inTrans_ = false;
    bool failedInTrans_ = false; // a statement failed: the server runs no more in this transaction
    bool pendingCreate_ = false; // made without indexes: the creating transaction is open
    bool copying_ = false;
    QByteArray copyBuffer_;
    QByteArray channel_;
    bool listening_ = false;
    bool missedNews_ = false;   // a new connection: what came meanwhile went unheard
    QSet<RecordId> written_;    // by the open transaction, to be told at commit
    bool wroteUnnamed_ = false; // ... and a write that names no record (all deleted)
    ColumnSet present_{};
    QByteArray selectRow_, first_, next_, find_, findRecord_, count_, before_, references_, namesAfter_;
};
