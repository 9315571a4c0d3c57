/*
 * Keeps a cursor on one record of the store, with that record's values in memory. Moves, finds and
 * bookmarks fetch a record and hand it to take, which sets the values and the cursor state
 * together. Writes go through a buffer: Edit or AddNew fills it, setField changes it and marks the
 * column dirty, and Update sends the dirty columns to the store. deletedAt_ remembers where a
 * deleted record stood and unread_ a record still to be read, while position_ and count_cache_ are
 * -1 when unknown.
 */
#include "db/Recordset.h"

#include "db/Database.h"
#include "db/DateTest.h"
#include "db/DbError.h"
#include "db/Schema.h"

#include <QStringList>

namespace {

[[noreturn]] void noCurrent()
{
    throw DbError(DbError::NoCurrentRecord, QStringLiteral("No current record."));
}

} // namespace

Recordset::Recordset(Database* db) : db_(db)
{
    // Taken once: Update looks here to leave out columns the table lacks.
    present_ = db->store().columns();
    MoveFirst();
}

Recordset::~Recordset()
{
    if (db_)
        db_->detach(this);
    invalidate();
}

// Cuts the tie to the database without calling detach. Afterwards requireOpen throws Closed and
// Eof answers true, so a loop over the records ends.
void Recordset::invalidate()
{
    db_ = nullptr;
    current_ = 0;
    mode_ = Mode::None;
}

// Brings the cursor back in line after a rollback: the cached values, the count and an open edit
// may rest on writes that were undone.
void Recordset::resync()
{
    if (!db_)
        return;
    mode_ = Mode::None;
    dirty_.reset();
    count_cache_ = -1;
    // A record deleted inside the rolled-back transaction exists again and is current again.
    const RecordId id = current_ ? current_ : deletedAt_;
    clearCurrent();
    deletedAt_ = 0;
    // Holds only if the load below fails because the record is gone; take clears it on success.
    eof_ = true;
    if (id) {
        try {
            load(id);
        } catch (const DbError& e) {
            clearCurrent(); // added inside the transaction: gone again
            // Any other failure keeps the record current but unread, and requireCurrent tries to
            // read it again at the next use.
            if (e.number() != DbError::RecordDeleted)
                current_ = unread_ = id;
        }
    }
}

void Recordset::Close()
{
    if (db_)
        db_->detach(this);
    invalidate();
}

void Recordset::requireOpen() const
{
    if (!db_)
        throw DbError(DbError::Closed, QStringLiteral("The family database is closed."));
}

RecordStore& Recordset::store() const
{
    requireOpen();
    return db_->store();
}

void Recordset::requireCurrent() const
{
    requireOpen();
    if (current_ == 0)
        noCurrent();
    // Reads the record that resync or setBookmark had to put off. If that fails again, unread_
    // stays set for another try.
    if (unread_)
        const_cast<Recordset*>(this)->load(unread_);
}

void Recordset::clearCurrent()
{
    current_ = 0;
    unread_ = 0;
    position_ = -1;
    values_.fill(QVariant());
}

// Reads into a local first, so a failed read leaves the cursor and its values as they were.
// position_ is left to the caller, here and in take.
void Recordset::load(RecordId id)
{
    RecordValues values;
    if (!store().readRecord(id, values))
        throw DbError(DbError::RecordDeleted, QStringLiteral("Record is deleted."));
    take(id, std::move(values));
}

void Recordset::take(RecordId id, RecordValues&& values)
{
    values_ = std::move(values);
    current_ = id;
    unread_ = 0;
    deletedAt_ = 0;
    eof_ = false;
}

void Recordset::MoveFirst()
{
    requireOpen();
    mode_ = Mode::None;
    deletedAt_ = 0;
    const RecordId id = store().firstRecord();
    if (id == 0) {
        clearCurrent();
        eof_ = true;
        return;
    }
    load(id);
    // Nothing comes before the first record, so no count is needed.
    position_ = 0;
}

void Recordset::MoveNext()
{
    requireOpen();
    // After a Delete the walk goes on from the deleted record's id; nextRecord only needs an id to
    // go past.
    const RecordId from = current_ ? current_ : deletedAt_;
    if (from == 0)
        noCurrent();
    mode_ = Mode::None;
    const qint64 pos = position_;
    // With the record at position 4 deleted, its successor has four records before it and stays at
    // 4; from a live record the move gives 5.
    const bool wasDeleted = current_ == 0;
    const RecordId id = store().nextRecord(from);
    if (id == 0) {
        clearCurrent();
        deletedAt_ = 0;
        eof_ = true;
        return;
    }
    load(id);
    // A deleted record's successor takes over its position.
    position_ = pos < 0 ? -1 : (wasDeleted ? pos : pos + 1);
}

bool Recordset::Eof() const
{
    // Right after Delete there is no current record, yet eof_ is false, so a loop that deletes as
    // it goes can still call MoveNext.
    return db_ == nullptr || (current_ == 0 && eof_);
}

qint64 Recordset::AbsolutePosition() const
{
    if (!db_ || current_ == 0)
        return -1;
    // Finds and bookmarks leave the position unknown; it is counted on first demand and then kept.
    if (position_ < 0)
        position_ = store().recordsBefore(current_);
    return position_;
}

qint64 Recordset::RecordCount() const
{
    // Counted once. Update, Delete and DeleteAll keep the number right, while resync and
    // RereadCurrent drop it.
    if (count_cache_ < 0)
        count_cache_ = store().recordCount();
    return count_cache_;
}

// Without a cached count, looking for a first record answers this without counting them all.
bool Recordset::hasRecords() const { return count_cache_ >= 0 ? count_cache_ > 0 : store().firstRecord() != 0; }

// Looks the name up without moving the cursor; the result is a null QVariant when no record
// matches.
QVariant Recordset::FindBookmark(const NameCriterion& c) const
{
    const RecordId id = store().findName(c.name);
    return id ? QVariant::fromValue<qlonglong>(id) : QVariant();
}

// When nothing matches, the current record and even an open edit stay as they are; only noMatch_
// changes.
void Recordset::FindFirst(const NameCriterion& c)
{
    RecordValues values;
    const RecordId id = store().findRecord(c.name, values);
    noMatch_ = id == 0;
    if (id) {
        mode_ = Mode::None;
        take(id, std::move(values));
        position_ = -1;
    }
}

// The current record stays where it is, so CancelUpdate simply returns to it.
void Recordset::AddNew()
{
    requireOpen();
    mode_ = Mode::AddNew;
    buffer_.fill(QVariant());
    dirty_.reset();
}

void Recordset::Edit()
{
    requireCurrent();
    mode_ = Mode::Edit;
    // Starting from a full copy lets fields not yet set read their stored values during the edit.
    buffer_ = values_;
    dirty_.reset();
}

void Recordset::CancelUpdate()
{
    mode_ = Mode::None;
    dirty_.reset();
}

int Recordset::positionOf(const QString& name) const
{
    const int p = schema::columnPosition(name);
    if (p < 0)
        throw DbError(DbError::UnknownField, QStringLiteral("Item not found in this collection: %1.").arg(name));
    return p;
}

QVariant Recordset::field(int position) const
{
    requireCurrent();
    if (position < 0 || position >= schema::ColumnCount)
        throw DbError(DbError::UnknownField, QStringLiteral("Item not found in this collection: %1.").arg(position));
    // Between Edit/AddNew and Update a read sees the value being written, as DAO does.
    if (mode_ != Mode::None)
        return buffer_[static_cast<size_t>(position)];
    return values_[static_cast<size_t>(position)];
}

QVariant Recordset::field(const QString& name) const { return field(positionOf(name)); }

void Recordset::setField(int position, const QVariant& value)
{
    requireOpen();
    if (mode_ == Mode::None)
        throw DbError(DbError::NoEditInProgress, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    if (position < 0 || position >= schema::ColumnCount)
        throw DbError(DbError::UnknownField, QStringLiteral("Item not found in this collection: %1.").arg(position));
    // Normalised before it is buffered: a date column gets a QDate or is refused, any other column
    // gets text, so the number 42 becomes "42".
    QVariant v = value;
    if (!v.isNull() && schema::isDateColumn(position)) {
        std::optional<QDate> d;
        if (v.typeId() == QMetaType::QDate)
            d = v.toDate().isValid() ? std::optional<QDate>(v.toDate()) : std::nullopt;
        else
            d = datetest::fromValue(v);
        if (!d)
            throw DbError(DbError::TypeMismatch, QStringLiteral("Data type conversion error."));
        v = *d;
    } else if (!v.isNull()) {
        v = v.toString();
    }
    // The refusals all come before the buffer is touched, so a rejected value leaves the edit as
    // it was.
    if (position == schema::Name && v.isNull())
        throw DbError(DbError::TypeMismatch, QStringLiteral("The field 'Individual.Name' cannot contain a Null value."));
    buffer_[static_cast<size_t>(position)] = v;
    dirty_.set(static_cast<size_t>(position));
}

void Recordset::setField(const QString& name, const QVariant& value) { setField(positionOf(name), value); }

// A write that fails (a full disk, a vanished drive) ends the edit: the record reads as it
// was before Edit or AddNew, not with values the file never received.
void Recordset::writeOrCancel(const std::function<void()>& write)
{
    try {
        write();
    } catch (const DbError&) {
        CancelUpdate();
        throw;
    }
}

// Ends the edit by writing the dirty columns. After AddNew the cursor does not move to the new
// record; LastModified gives its bookmark.
void Recordset::Update()
{
    requireOpen();
    if (mode_ == Mode::None)
        throw DbError(DbError::NoEditInProgress, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    QList<ColumnValue> changes;
    for (int i = 0; i < schema::ColumnCount; ++i) {
        if (!dirty_.test(static_cast<size_t>(i)))
            continue;
        if (!present_[static_cast<size_t>(i)])
            continue; // a foreign file without the spare columns: nothing to keep there
        changes << ColumnValue{i, buffer_[static_cast<size_t>(i)]};
    }
    RecordStore& st = store();
    if (mode_ == Mode::AddNew) {
        // setField refuses a Null Name, but only this check catches a Name that was never set.
        if (!dirty_.test(schema::Name))
            throw DbError(DbError::TypeMismatch, QStringLiteral("The field 'Individual.Name' cannot contain a Null value."));
        RecordId id = 0;
        writeOrCancel([&] { id = st.insertRecord(changes); });
        lastModified_ = id;
        if (count_cache_ >= 0)
            ++count_cache_;
        mode_ = Mode::None;
        dirty_.reset();
        return;
    }
    if (current_ == 0)
        noCurrent();
    // An edit that changed nothing writes nothing, yet still ends normally and counts as the last
    // modified record.
    if (!changes.isEmpty())
        writeOrCancel([&] { st.updateRecord(current_, changes); });
    // The buffer began as a copy of the values, so taking it whole spares a reread.
    values_ = buffer_;
    lastModified_ = current_;
    mode_ = Mode::None;
    dirty_.reset();
}

void Recordset::Delete()
{
    requireCurrent();
    mode_ = Mode::None;
    store().deleteRecord(current_);
    if (count_cache_ >= 0)
        --count_cache_;
    const qint64 pos = position_;
    // Kept so that MoveNext can go on from here and resync can make the record current again after
    // a rollback.
    deletedAt_ = current_;
    current_ = 0;
    values_.fill(QVariant());
    eof_ = false;
    position_ = pos;
}

void Recordset::DeleteAll()
{
    requireOpen();
    mode_ = Mode::None;
    store().deleteAll();
    count_cache_ = 0;
    // No place is remembered, unlike in Delete: MoveNext has nothing to go on from and throws.
    deletedAt_ = 0;
    clearCurrent();
    eof_ = true;
    lastModified_ = 0;
}

QVariant Recordset::Bookmark() const
{
    requireOpen();
    if (current_ == 0)
        noCurrent();
    // The bookmark is the record's key, known without reading the record: one still to be
    // read may be gone by now (a delete that committed while its answer was lost), and a
    // command that only wants to come back to it must not fail on that.
    return QVariant::fromValue<qlonglong>(current_);
}

void Recordset::setBookmark(const QVariant& bookmark)
{
    requireOpen();
    bool ok = false;
    const RecordId id = bookmark.toLongLong(&ok);
    // Record ids start above 0, so 0, a negative number or a value that is no number cannot name a
    // record. An open edit survives this refusal, but not a failed load below.
    if (!ok || id <= 0)
        throw DbError(DbError::RecordDeleted, QStringLiteral("Not a valid bookmark."));
    mode_ = Mode::None;
    try {
        load(id);
    } catch (const DbError& e) {
        // While the file waits for its journal, the record is read once it can be.
        if (!unread_ || e.number() == DbError::RecordDeleted)
            throw;
        // Reached only when the cursor was already waiting on an unread record; otherwise the
        // error goes to the caller and the old record stays current.
        current_ = unread_ = id;
    }
    position_ = -1;
}

QVariant Recordset::LastModified() const
{
    requireOpen();
    // Nothing has been added or updated yet, or DeleteAll has cleared the mark.
    if (lastModified_ == 0)
        noCurrent();
    return QVariant::fromValue<qlonglong>(lastModified_);
}

QList<QVariant> Recordset::BookmarksReferencing(const QString& name) const
{
    QList<QVariant> out;
    for (RecordId id : store().referencing(name))
        out << QVariant::fromValue<qlonglong>(id);
    return out;
}

namespace {

// Null is Null whatever type the empty value carries.
bool sameValue(const QVariant& a, const QVariant& b) { return a.isNull() ? b.isNull() : !b.isNull() && a == b; }

} // namespace

// Compares the current record with what the store holds now and takes over any difference. The
// count is dropped in every case, since other records may have come or gone.
Recordset::Reread Recordset::RereadCurrent()
{
    requireOpen();
    count_cache_ = -1;
    // An open edit is not disturbed, and an unread record will be read fresh anyway.
    if (current_ == 0 || unread_ || mode_ != Mode::None)
        return Reread::Same;
    RecordValues now;
    if (!store().readRecord(current_, now)) {
        // Same state as after Delete, so MoveNext still finds the successor, but the position is
        // unknown because earlier records may have changed too.
        deletedAt_ = current_;
        current_ = 0;
        values_.fill(QVariant());
        eof_ = false;
        position_ = -1;
        return Reread::Deleted;
    }
    position_ = -1;
    bool same = true;
    for (size_t i = 0; i < now.size() && same; ++i)
        same = sameValue(now[i], values_[i]);
    if (same)
        return Reread::Same;
    values_ = std::move(now);
    return Reread::Changed;
}

void Recordset::ForEachName(const std::function<void(QStringView)>& visit) const { store().forEachName(visit); }

// Ids are above 0, so passing 0 for `after` starts at the first record; the last id visited
// continues the list.
int Recordset::NamesAfter(qint64 after, int limit, const std::function<void(qint64, QStringView)>& visit) const
{
    return store().namesAfter(after, limit, visit);
}
