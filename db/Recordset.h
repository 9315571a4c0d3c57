#pragma once
// The dynaset over Individual, on the family's record store. Records are visited in the
// store's order (the order they were added); the current record is read whole into memory
// when it becomes current.
#include "db/RecordStore.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <bitset>
#include <functional>

class Database;

// The criterion FindFirst takes: Name equal to a name, letter case ignored for every
// alphabet. The name is always a bound value, never part of the SQL text.
struct NameCriterion {
    QString name;
};

class Recordset {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    void MoveFirst();
    void MoveNext();
    bool Eof() const;                // EOF
    qint64 AbsolutePosition() const; // -1 exactly when there is no current record
    bool hasCurrent() const { return current_ != 0; }
    qint64 RecordCount() const;
    // Whether the table holds any record, without counting them: the count of a million
    // records reads the whole name index, this reads one entry.
    bool hasRecords() const;

    void FindFirst(const NameCriterion& c);
    bool NoMatch() const { return noMatch_; }
    // The bookmark of the record FindFirst would make current; null when there is none.
    // The current record does not move.
    QVariant FindBookmark(const NameCriterion& c) const;

    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();
    // Deletes every record in one transaction; afterwards there is no current record.
    void DeleteAll();

    QVariant Bookmark() const;
    void setBookmark(const QVariant& bookmark);
    QVariant LastModified() const;

    // Reads give the stored value or a null QVariant (Null). Date columns read as QDate.
    QVariant field(int position) const;
    QVariant field(const QString& name) const;
    // Writes need AddNew or Edit first. Date columns take a QDate, a text that passes the
    // date test, ISO text, or Null; other text in a date column is refused (3421).
    void setField(int position, const QVariant& value);
    void setField(const QString& name, const QVariant& value);

    void Close();
    bool isOpen() const { return db_ != nullptr; }

    // Reads the current record again, for a family that other programs write meanwhile:
    // the counts are asked afresh too. A record they deleted is left as after Delete (no
    // current record; MoveNext goes on from where it was). Outside an edit only.
    enum class Reread {
        Same,
        Changed,
        Deleted
    };
    Reread RereadCurrent();

    // Bookmarks of every record that names `name` in a reference column (exact match,
    // letter case counts), answered from the reference indexes.
    QList<QVariant> BookmarksReferencing(const QString& name) const;

    // Every Name in the order MoveFirst/MoveNext visit the records, by one scan that
    // reads no other column; the current record does not move. For long lists.
    void ForEachName(const std::function<void(QStringView)>& visit) const;
    // The Names of at most `limit` records after the one whose bookmark is `after` (0: from
    // the first), in the same order, each with its bookmark as a number; returns how many.
    // A long list reads a slice at a time this way; the current record does not move.
    int NamesAfter(qint64 after, int limit, const std::function<void(qint64 bookmark, QStringView name)>& visit) const;

private:
    explicit Recordset(Database* db);
    friend class Database;
    void invalidate();
    void resync(); // after a rollback: cached counts and the current record are read again
    void requireOpen() const;
    void requireCurrent() const;
    RecordStore& store() const;
    void load(RecordId id);
    void take(RecordId id, RecordValues&& values); // the record read, now current
    void clearCurrent();
    int positionOf(const QString& name) const;
    void writeOrCancel(const std::function<void()>& write);

    enum class Mode {
        None,
        Edit,
        AddNew
    };

    Database* db_;
    ColumnSet present_{};
    RecordId current_ = 0; // the current record, 0 when none
    // The current record, not read yet: a rollback that a failing disk cut short leaves the
    // file unreadable until its journal is played back, and the record is read on first use.
    mutable RecordId unread_ = 0;
    RecordId deletedAt_ = 0; // a record just deleted, from where MoveNext goes on
    bool eof_ = true;
    mutable qint64 position_ = -1; // cached AbsolutePosition, -1 when not yet known
    mutable qint64 count_cache_ = -1;
    bool noMatch_ = false;
    RecordId lastModified_ = 0;
    RecordValues values_;
    Mode mode_ = Mode::None;
    RecordValues buffer_;
    std::bitset<58> dirty_;
};
