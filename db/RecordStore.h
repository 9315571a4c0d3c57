#pragma once
// The record store: what a back end must provide for the family file's one table,
// Individual. Database and Recordset (the DAO-like API the windows use) and the bulk
// paths of GEDCOM and the reports reach the file only through it; a back end for another
// database implements it and nothing above db/ changes. See db/README.md.
//
// Records are named by a RecordId, the back end's own, > 0 and stable while the record
// lives; the store order (MoveFirst/MoveNext, scans) is ascending RecordId, the order in
// which records were added. Values: a null QVariant is Null, text is QString, and the
// date columns (schema::isDateColumn) read as QDate when they hold a date.
#include "db/Schema.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <QSet>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <vector>

using RecordId = qint64;
// Told how many of `total` steps are done; answers false to cancel.
using IndexProgress = std::function<bool(int done, int total)>;
using ColumnSet = std::array<bool, schema::ColumnCount>;
using RecordValues = std::array<QVariant, schema::ColumnCount>;

// One column to write: its position and value (Null, text, or a QDate in a date column).
struct ColumnValue {
    int position;
    QVariant value;
};

// One record of a bulk read: the stored bytes (UTF-8) of the columns asked for, by their
// index in the list asked for; a Null value has a null view, empty text an empty one. Read
// from the back end only when asked (a scan need not touch the columns a reader skips),
// and valid only inside the visit that gets the row.
class StoredRow {
public:
    using CellReader = QByteArrayView (*)(const void* source, int index);
    StoredRow(const void* source, CellReader read) : source_(source),
                                                     read_(read) {}

    RecordId id = 0;
    QByteArrayView cell(int i) const { return read_(source_, i); }
    bool isNull(int i) const { return cell(i).isNull(); }
    QString text(int i) const
    {
        const QByteArrayView v = cell(i);
        return v.data() ? QString::fromUtf8(v.data(), v.size()) : QString();
    }

private:
    const void* source_;
    CellReader read_;
};

// One record of a bulk load, its values as UTF-8 in one buffer (no string per column).
// A value is appended to buffer() and then ended with where it began. Columns never set
// are Null; empty text stays empty text.
class NewRow {
public:
    QByteArray& buffer() { return arena_; }
    void endCell(int position, qsizetype from) { cells_[static_cast<size_t>(count_++)] = Cell{position, from, arena_.size() - from}; }
    void text(int position, const QString& s)
    {
        if (s.isNull())
            return;
        const qsizetype from = arena_.size();
        arena_ += s.toUtf8();
        endCell(position, from);
    }
    void clear()
    {
        count_ = 0;
        arena_.truncate(0);
    }

    struct Cell {
        int position;
        qsizetype from, len;
    };
    int count() const { return count_; }
    const Cell& cell(int i) const { return cells_[static_cast<size_t>(i)]; }
    const char* bytes(const Cell& c) const { return arena_.constData() + c.from; }

private:
    QByteArray arena_;
    std::array<Cell, schema::ColumnCount> cells_{};
    int count_ = 0;
};

// What other programs committed to a family this program shares with them, since last asked.
struct ChangeNews {
    bool unknown = false;   // something changed that no record names (also: news may have been missed)
    QSet<RecordId> records; // the records they added, changed or deleted

    bool any() const { return unknown || !records.isEmpty(); }
};

class RecordStore {
public:
    virtual ~RecordStore() = default;

    // The columns this file's table has, by position; missing ones read as Null and are
    // not written.
    virtual const ColumnSet& columns() const = 0;
    virtual void close() = 0;

    // Changes between begin and commit are stored together or, after rollback, not at all.
    // Not nested. Outside a transaction every write is stored at once, on its own.
    virtual void beginTransaction() = 0;
    virtual void commitTransaction() = 0; // a failed commit leaves the transaction for rollback
    virtual void rollbackTransaction() = 0;
    virtual bool inTransaction() const = 0;

    // Navigation in store order; 0 for none.
    virtual RecordId firstRecord() = 0;
    virtual RecordId nextRecord(RecordId after) = 0;
    virtual qint64 recordCount() = 0;
    virtual qint64 recordsBefore(RecordId id) = 0;
    // The first record whose Name equals `name`, letter case ignored for every alphabet,
    // answered from an index.
    virtual RecordId findName(const QString& name) = 0;
    // Every column of one record; false when it does not exist.
    virtual bool readRecord(RecordId id, RecordValues& out) = 0;
    // findName and, when a record is found, readRecord of it; `out` is left alone when none
    // is. A back end a round trip away answers both in one.
    virtual RecordId findRecord(const QString& name, RecordValues& out)
    {
        const RecordId id = findName(name);
        return id && readRecord(id, out) ? id : 0;
    }
    // The records naming `name` exactly in a reference column (schema::referenceColumns),
    // answered from indexes, in store order.
    virtual QList<RecordId> referencing(const QString& name) = 0;
    // Every Name in store order, by one scan that reads no other column.
    virtual void forEachName(const std::function<void(QStringView)>& visit) = 0;
    // The Names of at most `limit` records after `after` in store order, with their ids;
    // returns how many were visited. For a list that fills a slice at a time while its
    // window goes on answering. A back end should answer it with one query; this one
    // works on any.
    virtual int namesAfter(RecordId after, int limit, const std::function<void(RecordId, QStringView)>& visit)
    {
        int read = 0;
        for (RecordId id = nextRecord(after); id && read < limit; id = nextRecord(id), ++read)
            fetch(id, {schema::Name}, [&](const StoredRow& row) { visit(id, row.text(0)); });
        return read;
    }

    virtual RecordId insertRecord(const QList<ColumnValue>& values) = 0;
    virtual void updateRecord(RecordId id, const QList<ColumnValue>& values) = 0;
    virtual void deleteRecord(RecordId id) = 0;
    virtual void deleteAll() = 0;

    // Bulk reading for exports and reports: every record in store order, or one, or several
    // (in the order given, those that exist; the number visited is returned), with the
    // stored bytes of `positions`. A read-only store reads beside a program that may write:
    // it holds the file only for a slice of a scan or for one fetch call, never between
    // calls, so a write waits milliseconds; a record changed meanwhile reads as it is then.
    virtual void scan(const QList<int>& positions, const std::function<void(const StoredRow&)>& visit) = 0;
    virtual bool fetch(RecordId id, const QList<int>& positions, const std::function<void(const StoredRow&)>& visit) = 0;
    virtual int fetchMany(const std::vector<RecordId>& ids, const QList<int>& positions,
                          const std::function<void(const StoredRow&)>& visit) = 0;

    // Bulk loading of a new, empty store, as fast as the back end can: nothing is safe
    // before finishBulkLoad, which stores every row and builds the indexes; the file is
    // complete once the store is closed. A failure on the way leaves a store to throw away.
    virtual void beginBulkLoad() = 0;
    virtual void bulkInsert(const NewRow& row) = 0;
    // rows[0..count) in that order, as one step where the back end can. On a failure it
    // throws with `failed` set to the row that could not be stored.
    virtual void bulkInsert(const NewRow* rows, size_t count, size_t& failed)
    {
        for (failed = 0; failed < count; ++failed)
            bulkInsert(rows[failed]);
    }
    // `progress` is told how far the index builds got, and may cancel them (DbError Cancelled).
    virtual void finishBulkLoad(const IndexProgress& progress = {}) = 0;

    // The lookup indexes (name, references). A bulk load makes them itself, each the
    // cheaper way for its back end: on the empty table or after the rows.
    virtual void buildIndexes() = 0;

    // Other programs writing the same family meanwhile. A store nobody else can write while
    // it is open (a family file, which its lock keeps to one program) has none of this.
    virtual bool othersMayWrite() const { return false; }
    // The socket that becomes readable when news of their changes may have come, for an
    // event loop to watch; -1 when there is none to watch (also while the connection is
    // down: ask again after the next command). The first call starts listening.
    virtual int changeSocket() { return -1; }
    // Reads the news that has come, without waiting; our own writes are no news.
    virtual ChangeNews takeChangeNews() { return {}; }
};

// Where stores come from. The back end is chosen here and nowhere else.
namespace recordstore {

enum class Access {
    ReadWrite, // the program's family: checked whole, indexes built if missing
    Read,      // beside a program that may have the file open: never changes the file
};

// A location is a family file's path or a shared family's address on a server
// (postgresql://host/db?family=NAME, db/postgres/PgUri.h).
bool isShared(const QString& location);
// The location as it may be shown to the user: never with a password.
QString shown(const QString& location);

// Throws DbError (FileNotFound, CannotOpen, NotADatabase, SchemaRefused for a file that
// carries something that would run) with the reason as a sentence. Indexes missing from a
// ReadWrite store are built at open, telling `progress` how far it got; when it answers
// false, open throws DbError Cancelled and the file is as it was.
std::unique_ptr<RecordStore> open(const QString& location, Access access, const IndexProgress& progress = {});
// A new, empty store at `location`, which must not exist.
std::unique_ptr<RecordStore> create(const QString& location, bool withIndexes);

} // namespace recordstore
