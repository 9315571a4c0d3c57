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

QVariant readColumn(const Statement& st, int i, int position)
{
    if (st.columnIsNull(i))
        return {};
    const QString text = st.columnText(i);
    if (schema::isDateColumn(position)) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid() && text.size() == 10)
            return d;
    }
    return text;
}

} // namespace

Recordset::Recordset(Database* db) : db_(db)
{
    sqlite3* h = db->handle();
    QStringList cols;
    for (int i = 0; i < schema::ColumnCount; ++i) {
        const QString n = schema::columnName(i);
        present_[static_cast<size_t>(i)] = db->presentColumns().contains(n);
        cols << (present_[static_cast<size_t>(i)] ? n : QStringLiteral("NULL"));
    }
    columnList_ = cols.join(QLatin1Char(','));
    selectRow_ = Statement(h, QStringLiteral("SELECT %1 FROM Individual WHERE rowid = ?1").arg(columnList_));
    first_ = Statement(h, QStringLiteral("SELECT rowid FROM Individual ORDER BY rowid LIMIT 1"));
    next_ = Statement(h, QStringLiteral("SELECT rowid FROM Individual WHERE rowid > ?1 ORDER BY rowid LIMIT 1"));
    find_ = Statement(h, QStringLiteral("SELECT rowid FROM Individual WHERE %1(Name) = %1(?1) ORDER BY rowid LIMIT 1")
                             .arg(QLatin1String(schema::FoldFunction)));
    count_ = Statement(h, QStringLiteral("SELECT count(*) FROM Individual"));
    before_ = Statement(h, QStringLiteral("SELECT count(*) FROM Individual WHERE rowid < ?1"));
    QStringList terms;
    for (int c : schema::referenceColumns())
        if (present_[static_cast<size_t>(c)])
            terms << QStringLiteral("%1 = ?1").arg(schema::columnName(c));
    references_ = Statement(h, QStringLiteral("SELECT rowid FROM Individual WHERE %1 ORDER BY rowid").arg(terms.join(QStringLiteral(" OR "))));
    MoveFirst();
}

Recordset::~Recordset()
{
    if (db_)
        db_->detach(this);
    invalidate();
}

void Recordset::invalidate()
{
    if (db_ && db_->handle() && !sqlite3_get_autocommit(db_->handle()))
        sqlite3_exec(db_->handle(), "COMMIT", nullptr, nullptr, nullptr); // only reads are open here
    references_ = Statement();
    selectRow_ = Statement();
    first_ = Statement();
    next_ = Statement();
    find_ = Statement();
    count_ = Statement();
    before_ = Statement();
    db_ = nullptr;
    current_ = 0;
    mode_ = Mode::None;
}

void Recordset::resync()
{
    if (!db_)
        return;
    mode_ = Mode::None;
    dirty_.reset();
    count_cache_ = -1;
    // A record deleted inside the rolled-back transaction exists again and is current again.
    const qint64 rowid = current_ ? current_ : deletedAt_;
    clearCurrent();
    deletedAt_ = 0;
    eof_ = true;
    if (rowid) {
        try {
            load(rowid);
        } catch (const DbError&) {
            clearCurrent(); // added inside the transaction: gone again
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

void Recordset::beginRead() const
{
    sqlite3* h = db_->handle();
    if (sqlite3_get_autocommit(h))
        execSql(h, QStringLiteral("BEGIN"));
}

void Recordset::runWrite(Statement& st)
{
    sqlite3* h = db_->handle();
    // Inside the caller's transaction the write waits for its CommitTrans or Rollback.
    if (db_->inTransaction()) {
        st.step();
        st.reset();
        return;
    }
    const bool inRead = !sqlite3_get_autocommit(h);
    try {
        st.step();
        st.reset();
        if (inRead)
            execSql(h, QStringLiteral("COMMIT"));
    } catch (...) {
        if (!sqlite3_get_autocommit(h))
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void Recordset::requireCurrent() const
{
    requireOpen();
    if (current_ == 0)
        noCurrent();
}

void Recordset::clearCurrent()
{
    current_ = 0;
    position_ = -1;
    values_.fill(QVariant());
}

void Recordset::load(qint64 rowid)
{
    beginRead();
    selectRow_.bindInt(1, rowid);
    const bool found = selectRow_.step();
    if (found)
        for (int i = 0; i < schema::ColumnCount; ++i)
            values_[static_cast<size_t>(i)] = readColumn(selectRow_, i, i);
    selectRow_.reset();
    if (!found)
        throw DbError(DbError::RecordDeleted, QStringLiteral("Record is deleted."));
    current_ = rowid;
    deletedAt_ = 0;
    eof_ = false;
}

void Recordset::MoveFirst()
{
    requireOpen();
    mode_ = Mode::None;
    deletedAt_ = 0;
    beginRead();
    const bool any = first_.step();
    const qint64 rowid = any ? first_.columnInt(0) : 0;
    first_.reset();
    if (!any) {
        clearCurrent();
        eof_ = true;
        return;
    }
    load(rowid);
    position_ = 0;
}

void Recordset::MoveNext()
{
    requireOpen();
    const qint64 from = current_ ? current_ : deletedAt_;
    if (from == 0)
        noCurrent();
    mode_ = Mode::None;
    const qint64 pos = position_;
    const bool wasDeleted = current_ == 0;
    beginRead();
    next_.bindInt(1, from);
    const bool any = next_.step();
    const qint64 rowid = any ? next_.columnInt(0) : 0;
    next_.reset();
    if (!any) {
        clearCurrent();
        deletedAt_ = 0;
        eof_ = true;
        return;
    }
    load(rowid);
    // A deleted record's successor takes over its position.
    position_ = pos < 0 ? -1 : (wasDeleted ? pos : pos + 1);
}

bool Recordset::Eof() const
{
    return db_ == nullptr || (current_ == 0 && eof_);
}

qint64 Recordset::AbsolutePosition() const
{
    if (!db_ || current_ == 0)
        return -1;
    if (position_ < 0) {
        beginRead();
        before_.bindInt(1, current_);
        before_.step();
        position_ = before_.columnInt(0);
        before_.reset();
    }
    return position_;
}

qint64 Recordset::RecordCount() const
{
    requireOpen();
    if (count_cache_ < 0) {
        beginRead();
        count_.step();
        count_cache_ = count_.columnInt(0);
        count_.reset();
    }
    return count_cache_;
}

void Recordset::FindFirst(const NameCriterion& c)
{
    requireOpen();
    beginRead();
    find_.bindText(1, c.name);
    const bool any = find_.step();
    const qint64 rowid = any ? find_.columnInt(0) : 0;
    find_.reset();
    noMatch_ = !any;
    if (any) {
        mode_ = Mode::None;
        load(rowid);
        position_ = -1;
    }
}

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
    if (position == schema::Name && v.isNull())
        throw DbError(DbError::TypeMismatch, QStringLiteral("The field 'Individual.Name' cannot contain a Null value."));
    buffer_[static_cast<size_t>(position)] = v;
    dirty_.set(static_cast<size_t>(position));
}

void Recordset::setField(const QString& name, const QVariant& value) { setField(positionOf(name), value); }

// A write that fails (a full disk, a vanished drive) ends the edit: the record reads as it
// was before Edit or AddNew, not with values the file never received.
void Recordset::stepOrCancel(Statement& write)
{
    try {
        runWrite(write);
    } catch (const DbError&) {
        CancelUpdate();
        throw;
    }
}

void Recordset::Update()
{
    requireOpen();
    if (mode_ == Mode::None)
        throw DbError(DbError::NoEditInProgress, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    QStringList names;
    QList<QVariant> vals;
    for (int i = 0; i < schema::ColumnCount; ++i) {
        if (!dirty_.test(static_cast<size_t>(i)))
            continue;
        if (!present_[static_cast<size_t>(i)])
            continue; // a foreign file without the spare columns: nothing to keep there
        names << schema::columnName(i);
        const QVariant& v = buffer_[static_cast<size_t>(i)];
        vals << (v.typeId() == QMetaType::QDate ? QVariant(datetest::storage(v.toDate())) : v);
    }
    sqlite3* h = db_->handle();
    if (mode_ == Mode::AddNew) {
        if (!dirty_.test(schema::Name))
            throw DbError(DbError::TypeMismatch, QStringLiteral("The field 'Individual.Name' cannot contain a Null value."));
        QStringList marks;
        for (int i = 1; i <= names.size(); ++i)
            marks << QStringLiteral("?%1").arg(i);
        Statement ins(h, QStringLiteral("INSERT INTO Individual (%1) VALUES (%2)").arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (int i = 0; i < vals.size(); ++i)
            ins.bindValue(i + 1, vals[i]);
        stepOrCancel(ins);
        lastModified_ = sqlite3_last_insert_rowid(h);
        if (count_cache_ >= 0)
            ++count_cache_;
        mode_ = Mode::None;
        dirty_.reset();
        return;
    }
    if (current_ == 0)
        noCurrent();
    if (!names.isEmpty()) {
        QStringList sets;
        for (int i = 0; i < names.size(); ++i)
            sets << QStringLiteral("%1 = ?%2").arg(names[i]).arg(i + 1);
        Statement up(h, QStringLiteral("UPDATE Individual SET %1 WHERE rowid = ?%2").arg(sets.join(QLatin1Char(','))).arg(names.size() + 1));
        for (int i = 0; i < vals.size(); ++i)
            up.bindValue(i + 1, vals[i]);
        up.bindInt(static_cast<int>(vals.size()) + 1, current_);
        stepOrCancel(up);
    }
    values_ = buffer_;
    lastModified_ = current_;
    mode_ = Mode::None;
    dirty_.reset();
}

void Recordset::Delete()
{
    requireCurrent();
    mode_ = Mode::None;
    Statement del(db_->handle(), QStringLiteral("DELETE FROM Individual WHERE rowid = ?1"));
    del.bindInt(1, current_);
    runWrite(del);
    if (count_cache_ >= 0)
        --count_cache_;
    const qint64 pos = position_;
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
    Statement all(db_->handle(), QStringLiteral("DELETE FROM Individual"));
    runWrite(all);
    count_cache_ = 0;
    deletedAt_ = 0;
    clearCurrent();
    eof_ = true;
    lastModified_ = 0;
}

QVariant Recordset::Bookmark() const
{
    requireCurrent();
    return QVariant::fromValue<qlonglong>(current_);
}

void Recordset::setBookmark(const QVariant& bookmark)
{
    requireOpen();
    bool ok = false;
    const qint64 rowid = bookmark.toLongLong(&ok);
    if (!ok || rowid <= 0)
        throw DbError(DbError::RecordDeleted, QStringLiteral("Not a valid bookmark."));
    mode_ = Mode::None;
    load(rowid);
    position_ = -1;
}

QVariant Recordset::LastModified() const
{
    requireOpen();
    if (lastModified_ == 0)
        noCurrent();
    return QVariant::fromValue<qlonglong>(lastModified_);
}

QList<QVariant> Recordset::BookmarksReferencing(const QString& name) const
{
    requireOpen();
    beginRead();
    references_.bindText(1, name);
    QList<QVariant> out;
    while (references_.step())
        out << QVariant::fromValue<qlonglong>(references_.columnInt(0));
    references_.reset();
    return out;
}

void Recordset::ForEachName(const std::function<void(QStringView)>& visit) const
{
    requireOpen();
    Statement st(db_->handle(), QStringLiteral("SELECT Name FROM Individual ORDER BY rowid"));
    while (st.step()) {
        const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(st.get(), 0));
        const int bytes = sqlite3_column_bytes16(st.get(), 0);
        visit(text ? QStringView(text, bytes / 2) : QStringView());
    }
}
