#pragma once
// The record store over one SQLite connection: the family file as SQLite 3 writes it,
// with the Individual table of db/Schema.h, its lookup indexes and the case-folding
// function the name index is built on.
#include "db/RecordStore.h"
#include "db/sqlite/Sql.h"

class Writeback;

class SqliteStore final : public RecordStore {
public:
    // Throws DbError with the reason as a sentence (see recordstore::open).
    static std::unique_ptr<SqliteStore> open(const QString& path, recordstore::Access access, const IndexProgress& progress = {});
    static std::unique_ptr<SqliteStore> create(const QString& path, bool withIndexes);
    ~SqliteStore() override;

    // Only tests set it, to put a file layer that fails on purpose under the store.
    static void setVfsName(const QByteArray& name);
    // Registers the case-folding SQL function the name index is built on.
    static void registerFunctions(sqlite3* db);
    // The settings every connection to a family file gets; false when SQLite refused one.
    static bool distrustSchema(sqlite3* db);
    // The settings of a new file while it is loaded in bulk: for its rows, then for its indexes.
    static void bulkLoadSettings(sqlite3* db);
    static void bulkIndexSettings(sqlite3* db);
    // The lookup indexes a bulk load makes on the empty table, and those it builds after the
    // rows (together, schema::createIndexSql's).
    enum class BulkPhase {
        BeforeRows,
        AfterRows
    };
    static QStringList bulkIndexSql(BulkPhase phase);
    // The INSERT a bulk load stores `rows` rows with at a time.
    static QString bulkInsertSql(size_t rows);

    sqlite3* handle() const { return db_; }

    const ColumnSet& columns() const override { return present_; }
    void close() override;

    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;
    bool inTransaction() const override { return inTrans_; }

    RecordId firstRecord() override;
    RecordId nextRecord(RecordId after) override;
    qint64 recordCount() override;
    qint64 recordsBefore(RecordId id) override;
    RecordId findName(const QString& name) override;
    bool readRecord(RecordId id, RecordValues& out) override;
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
    void bulkInsert(const NewRow* rows, size_t count, size_t& failed) override;
    void finishBulkLoad(const IndexProgress& progress = {}) override;
    void buildIndexes() override;
    // The same, telling `progress` how far it got; a cancel throws DbError Cancelled and
    // stores nothing of the build.
    void buildIndexes(const IndexProgress& progress);

private:
    void buildIndexes(const QStringList& statements, const IndexProgress& progress);
    SqliteStore() = default;
    void connect(const QString& path, int flags);
    void readColumns();
    void checkSchema();
    bool fetchOne(RecordId id, const QList<int>& positions, const std::function<void(const StoredRow&)>& visit);
    void prepare();
    // Reads run inside one read transaction held until the next write, which commits it:
    // a lookup then costs no file locking of its own. The bulk reads of a read-only store
    // (scan, fetch) hold it only for a slice, so that a program writing beside it waits
    // for milliseconds, not for a whole report.
    void beginRead();
    void endRead();
    void runWrite(Statement& st);
    QString selectList(const QList<int>& positions) const;
    static void bindValue(Statement& st, int i, int position, const QVariant& v);

    sqlite3* db_ = nullptr;
    bool readOnly_ = false;
    bool inTrans_ = false;
    ColumnSet present_{};
    Statement selectRow_, first_, next_, find_, count_, before_, references_, bulkInsert_, bulkInsertMany_, fetch_, namesAfter_;
    QList<int> fetchPositions_;
    std::unique_ptr<Writeback> writeback_; // while a bulk load builds its indexes
};

class Database;
// The connection under an open family, for tests and tools that look at the SQLite file
// itself (integrity checks, query plans). The program never needs it.
sqlite3* sqliteHandle(const Database& db);
