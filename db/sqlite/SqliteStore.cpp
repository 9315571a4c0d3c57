#include "db/sqlite/SqliteStore.h"

#include "db/DateTest.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/sqlite/NameFold.h"
#include "db/sqlite/SchemaCheck.h"
#include "platform/core/Writeback.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace {

QByteArray g_vfsName;

const char* vfsName() { return g_vfsName.isEmpty() ? nullptr : g_vfsName.constData(); }

void foldFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int n = sqlite3_value_bytes(argv[0]);
    const QByteArray folded = FoldNameUtf8(QByteArrayView(p, n));
    sqlite3_result_text(ctx, folded.constData(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// A file shorter than its header says has lost pages; SQLite would only notice on a later read.
bool looksTruncated(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return true;
    const QByteArray h = f.read(100);
    if (h.size() < 100)
        return true;
    auto be = [&](int off, int n) {
        quint32 v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | static_cast<quint8>(h[off + i]);
        return v;
    };
    quint32 pageSize = be(16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pages = be(28, 4);
    const quint32 validFor = be(92, 4), changeCounter = be(24, 4);
    if (pages == 0 || validFor != changeCounter)
        return false; // the header's page count is not trustworthy here; SQLite checks itself
    return static_cast<qint64>(pages) * pageSize > f.size();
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

// Column 0 of a bulk read is the rowid; the cells asked for follow it.
QByteArrayView cellBytes(const void* source, int index)
{
    auto* st = static_cast<sqlite3_stmt*>(const_cast<void*>(source));
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, index + 1));
    return p ? QByteArrayView(p, sqlite3_column_bytes(st, index + 1)) : QByteArrayView();
}

} // namespace

void SqliteStore::setVfsName(const QByteArray& name) { g_vfsName = name; }

void SqliteStore::registerFunctions(sqlite3* db)
{
    sqlite3_create_function(db, schema::FoldFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                            nullptr, foldFunction, nullptr, nullptr);
}

void SqliteStore::connect(const QString& path, int flags)
{
    const QByteArray native = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    // The report engine's reads stay on the ordinary file layer: a test's failing layer is
    // meant for the program's own connection.
    const char* vfs = (flags & SQLITE_OPEN_READONLY) ? nullptr : vfsName();
    if (sqlite3_open_v2(native.constData(), &db_, flags, vfs) != SQLITE_OK) {
        const QString msg = sqliteErrorText(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(DbError::CannotOpen, msg);
    }
    sqlite3_extended_result_codes(db_, 1);
    if (!distrustSchema(db_))
        throw DbError(DbError::CannotOpen, QStringLiteral("The database engine refused the safety settings."));
    registerFunctions(db_);
}

// A family file may come from anyone, so nothing stored in it gets to run on our
// connections: triggers and views are off (even one a tool adds after the check at open),
// functions in the schema are limited to harmless built-ins and our folding function
// (PRAGMA trusted_schema=OFF), and SQL cannot write the schema itself (defensive mode).
bool SqliteStore::distrustSchema(sqlite3* db)
{
    const std::pair<int, int> settings[] = {
        {SQLITE_DBCONFIG_DEFENSIVE, 1},
        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
        {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
        {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
    };
    for (const auto& [option, value] : settings) {
        int now = -1;
        if (sqlite3_db_config(db, option, value, &now) != SQLITE_OK || now != value)
            return false;
    }
    return true;
}

// Nothing of the file's own may run, so its schema is judged before any record is read.
void SqliteStore::checkSchema()
{
    QString problem;
    try {
        problem = schemacheck::problem(db_);
    } catch (const DbError& e) {
        // A read-only connection cannot put back what a crash left half written.
        if (sqlite3_extended_errcode(db_) == SQLITE_READONLY_ROLLBACK)
            throw DbError(DbError::CannotOpen,
                          QStringLiteral("a change to it was cut off; open it in the program once to complete the repair."));
        throw DbError(DbError::NotADatabase, e.text());
    }
    if (!problem.isEmpty())
        throw DbError(DbError::SchemaRefused, problem);
}

void SqliteStore::readColumns()
{
    Statement info(db_, QStringLiteral("PRAGMA table_info(Individual)"));
    while (info.step()) {
        const int p = schema::columnPosition(info.columnText(1));
        if (p >= 0)
            present_[static_cast<size_t>(p)] = true;
    }
}

std::unique_ptr<SqliteStore> SqliteStore::open(const QString& path, recordstore::Access access, const IndexProgress& progress)
{
    std::unique_ptr<SqliteStore> s(new SqliteStore);
    if (access == recordstore::Access::Read) {
        s->readOnly_ = true;
        s->connect(path, SQLITE_OPEN_READONLY);
        sqlite3_busy_timeout(s->db_, 2000);
        s->checkSchema();
        try {
            s->readColumns();
        } catch (const DbError& e) {
            throw DbError(DbError::NotADatabase, e.text());
        }
        if (std::none_of(s->present_.begin(), s->present_.end(), [](bool b) { return b; }))
            throw DbError(DbError::NotADatabase, QStringLiteral("it holds no table Individual."));
        s->prepare();
        return s;
    }

    // A journal beside the file is what a crash or a vanished drive leaves in the middle of
    // a change: the file may be half written, and SQLite puts it back from the journal on its
    // first read. Judging its length is only fair after that.
    const QString abs = QFileInfo(path).absoluteFilePath();
    const bool hotJournal = QFileInfo(abs + QStringLiteral("-journal")).size() > 0;
    const QString damaged = QStringLiteral("the file is damaged or incomplete.");
    if (!hotJournal && looksTruncated(abs))
        throw DbError(DbError::NotADatabase, damaged);
    s->connect(path, SQLITE_OPEN_READWRITE);
    if (sqlite3_db_readonly(s->db_, "main") == 1)
        throw DbError(DbError::CannotOpen, QStringLiteral("the file is read-only."));
    s->checkSchema();
    QSet<QString> cols;
    {
        Statement info(s->db_, QStringLiteral("PRAGMA table_info(Individual)"));
        while (info.step()) {
            const QString n = info.columnText(1);
            cols.insert(n);
            const int p = schema::columnPosition(n);
            if (p >= 0)
                s->present_[static_cast<size_t>(p)] = true;
        }
    }
    if (hotJournal && looksTruncated(abs))
        throw DbError(DbError::NotADatabase, damaged);
    if (cols.isEmpty())
        throw DbError(DbError::NotADatabase, QStringLiteral("it holds no table Individual."));
    for (int p = 0; p < schema::ColumnCount; ++p) {
        if (p == schema::Extra1 || p == schema::Extra2 || p == schema::Extra3 || p == schema::Extra4)
            continue;
        if (!cols.contains(schema::columnName(p)))
            throw DbError(DbError::NotADatabase, QStringLiteral("the table Individual has no column %1.").arg(schema::columnName(p)));
    }
    execSql(s->db_, QStringLiteral("PRAGMA journal_mode=DELETE"));
    execSql(s->db_, QStringLiteral("PRAGMA synchronous=FULL"));
    execSql(s->db_, QStringLiteral("PRAGMA foreign_keys=OFF"));
    // The report engine may be reading the file, a slice at a time; a write waits for the
    // slice, and gives up within a second (the user is then told) when some other reader
    // holds the file for longer.
    sqlite3_busy_timeout(s->db_, 1000);
    // Older files may lack the lookup indexes; they are part of a usable family file.
    {
        Statement probe(s->db_, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name LIKE 'Individual%'"));
        probe.step();
        if (probe.columnInt(0) < static_cast<qint64>(schema::createIndexSql().size()))
            s->buildIndexes(progress);
    }
    s->prepare();
    return s;
}

std::unique_ptr<SqliteStore> SqliteStore::create(const QString& path, bool withIndexes)
{
    std::unique_ptr<SqliteStore> s(new SqliteStore);
    // A link put where the new file goes would have the family written into whatever it names.
    s->connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW);
    execSql(s->db_, QStringLiteral("PRAGMA journal_mode=DELETE"));
    execSql(s->db_, QStringLiteral("PRAGMA synchronous=FULL"));
    execSql(s->db_, schema::createTableSql());
    s->present_.fill(true);
    if (withIndexes)
        s->buildIndexes();
    s->prepare();
    return s;
}

SqliteStore::~SqliteStore() { close(); }

void SqliteStore::prepare()
{
    QStringList cols, terms;
    for (int i = 0; i < schema::ColumnCount; ++i)
        cols << (present_[static_cast<size_t>(i)] ? schema::columnName(i) : QStringLiteral("NULL"));
    selectRow_ = Statement(db_, QStringLiteral("SELECT %1 FROM Individual WHERE rowid = ?1").arg(cols.join(QLatin1Char(','))));
    first_ = Statement(db_, QStringLiteral("SELECT rowid FROM Individual ORDER BY rowid LIMIT 1"));
    next_ = Statement(db_, QStringLiteral("SELECT rowid FROM Individual WHERE rowid > ?1 ORDER BY rowid LIMIT 1"));
    find_ = Statement(db_, QStringLiteral("SELECT rowid FROM Individual WHERE %1(Name) = %1(?1) ORDER BY rowid LIMIT 1")
                               .arg(QLatin1String(schema::FoldFunction)));
    count_ = Statement(db_, QStringLiteral("SELECT count(*) FROM Individual"));
    namesAfter_ = Statement(db_, QStringLiteral("SELECT rowid, Name FROM Individual WHERE rowid > ?1 ORDER BY rowid LIMIT ?2"));
    before_ = Statement(db_, QStringLiteral("SELECT count(*) FROM Individual WHERE rowid < ?1"));
    for (int c : schema::referenceColumns())
        if (present_[static_cast<size_t>(c)])
            terms << QStringLiteral("%1 = ?1").arg(schema::columnName(c));
    // A foreign file read for a report may have no reference column at all.
    const QString where = terms.isEmpty() ? QStringLiteral("0") : terms.join(QStringLiteral(" OR "));
    references_ = Statement(db_, QStringLiteral("SELECT rowid FROM Individual WHERE %1 ORDER BY rowid").arg(where));
}

void SqliteStore::close()
{
    if (!db_)
        return;
    if (!inTrans_)
        endRead(); // only reads are open here
    for (Statement* st : {&selectRow_, &first_, &next_, &find_, &count_, &before_, &references_, &bulkInsert_, &bulkInsertMany_, &fetch_, &namesAfter_})
        *st = Statement();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    inTrans_ = false;
    writeback_.reset(); // only once SQLite is done with the file and its locks
}

void SqliteStore::beginRead()
{
    if (sqlite3_get_autocommit(db_))
        execSql(db_, QStringLiteral("BEGIN"));
}

void SqliteStore::endRead()
{
    if (db_ && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

void SqliteStore::beginTransaction()
{
    if (inTrans_)
        throw DbError(DbError::WriteFailed, QStringLiteral("A transaction is already open."));
    // The read transaction kept between lookups holds no changes.
    if (!sqlite3_get_autocommit(db_))
        execSql(db_, QStringLiteral("COMMIT"));
    execSql(db_, QStringLiteral("BEGIN IMMEDIATE"));
    inTrans_ = true;
}

void SqliteStore::commitTransaction()
{
    // A transaction the engine has already rolled back stored nothing: that is no success.
    if (sqlite3_get_autocommit(db_)) {
        inTrans_ = false;
        throw DbError(DbError::WriteFailed, QStringLiteral("The changes could not be stored."));
    }
    // A failed COMMIT leaves the transaction open for the caller's rollback.
    execSql(db_, QStringLiteral("COMMIT"));
    inTrans_ = false;
}

void SqliteStore::rollbackTransaction()
{
    inTrans_ = false;
    if (db_ && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteStore::runWrite(Statement& st)
{
    // Inside the caller's transaction the write waits for its commit or rollback.
    if (inTrans_) {
        st.step();
        st.reset();
        return;
    }
    const bool inRead = !sqlite3_get_autocommit(db_);
    try {
        st.step();
        st.reset();
        if (inRead)
            execSql(db_, QStringLiteral("COMMIT"));
    } catch (...) {
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

RecordId SqliteStore::firstRecord()
{
    beginRead();
    const RecordId id = first_.step() ? first_.columnInt(0) : 0;
    first_.reset();
    return id;
}

RecordId SqliteStore::nextRecord(RecordId after)
{
    beginRead();
    next_.bindInt(1, after);
    const RecordId id = next_.step() ? next_.columnInt(0) : 0;
    next_.reset();
    return id;
}

qint64 SqliteStore::recordCount()
{
    beginRead();
    count_.step();
    const qint64 n = count_.columnInt(0);
    count_.reset();
    return n;
}

qint64 SqliteStore::recordsBefore(RecordId id)
{
    beginRead();
    before_.bindInt(1, id);
    before_.step();
    const qint64 n = before_.columnInt(0);
    before_.reset();
    return n;
}

RecordId SqliteStore::findName(const QString& name)
{
    beginRead();
    find_.bindText(1, name);
    const RecordId id = find_.step() ? find_.columnInt(0) : 0;
    find_.reset();
    return id;
}

bool SqliteStore::readRecord(RecordId id, RecordValues& out)
{
    beginRead();
    selectRow_.bindInt(1, id);
    const bool found = selectRow_.step();
    if (found)
        for (int i = 0; i < schema::ColumnCount; ++i)
            out[static_cast<size_t>(i)] = readColumn(selectRow_, i, i);
    selectRow_.reset();
    return found;
}

QList<RecordId> SqliteStore::referencing(const QString& name)
{
    beginRead();
    references_.bindText(1, name);
    QList<RecordId> out;
    while (references_.step())
        out << references_.columnInt(0);
    references_.reset();
    return out;
}

void SqliteStore::forEachName(const std::function<void(QStringView)>& visit)
{
    Statement st(db_, QStringLiteral("SELECT Name FROM Individual ORDER BY rowid"));
    while (st.step()) {
        const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(st.get(), 0));
        const int bytes = sqlite3_column_bytes16(st.get(), 0);
        visit(text ? QStringView(text, bytes / 2) : QStringView());
    }
}

int SqliteStore::namesAfter(RecordId after, int limit, const std::function<void(RecordId, QStringView)>& visit)
{
    const bool ownRead = readOnly_ && sqlite3_get_autocommit(db_);
    beginRead();
    const auto release = qScopeGuard([&] {
        namesAfter_.reset();
        if (ownRead)
            endRead();
    });
    namesAfter_.bindInt(1, after);
    namesAfter_.bindInt(2, limit);
    int read = 0;
    while (namesAfter_.step()) {
        const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(namesAfter_.get(), 1));
        const int bytes = sqlite3_column_bytes16(namesAfter_.get(), 1);
        visit(namesAfter_.columnInt(0), text ? QStringView(text, bytes / 2) : QStringView());
        ++read;
    }
    return read;
}

void SqliteStore::bindValue(Statement& st, int i, int position, const QVariant& v)
{
    if (!v.isNull() && v.typeId() == QMetaType::QDate && schema::isDateColumn(position))
        st.bindText(i, datetest::storage(v.toDate()));
    else
        st.bindValue(i, v);
}

RecordId SqliteStore::insertRecord(const QList<ColumnValue>& values)
{
    QStringList names, marks;
    for (const ColumnValue& c : values) {
        names << schema::columnName(c.position);
        marks << QStringLiteral("?%1").arg(names.size());
    }
    Statement ins(db_, QStringLiteral("INSERT INTO Individual (%1) VALUES (%2)").arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (int i = 0; i < values.size(); ++i)
        bindValue(ins, i + 1, values[i].position, values[i].value);
    runWrite(ins);
    return sqlite3_last_insert_rowid(db_);
}

void SqliteStore::updateRecord(RecordId id, const QList<ColumnValue>& values)
{
    if (values.isEmpty())
        return;
    QStringList sets;
    for (int i = 0; i < values.size(); ++i)
        sets << QStringLiteral("%1 = ?%2").arg(schema::columnName(values[i].position)).arg(i + 1);
    Statement up(db_, QStringLiteral("UPDATE Individual SET %1 WHERE rowid = ?%2").arg(sets.join(QLatin1Char(','))).arg(values.size() + 1));
    for (int i = 0; i < values.size(); ++i)
        bindValue(up, i + 1, values[i].position, values[i].value);
    up.bindInt(static_cast<int>(values.size()) + 1, id);
    runWrite(up);
}

void SqliteStore::deleteRecord(RecordId id)
{
    Statement del(db_, QStringLiteral("DELETE FROM Individual WHERE rowid = ?1"));
    del.bindInt(1, id);
    runWrite(del);
}

void SqliteStore::deleteAll()
{
    Statement all(db_, QStringLiteral("DELETE FROM Individual"));
    runWrite(all);
}

// The SQL names only columns of our own schema that the file has, taken from the schema's
// list by position; nothing a caller passes in is ever part of SQL text.
QString SqliteStore::selectList(const QList<int>& positions) const
{
    QString cols = QStringLiteral("rowid");
    for (int p : positions)
        cols += QStringLiteral(", ")
                + (p >= 0 && p < schema::ColumnCount && present_[static_cast<size_t>(p)] ? QLatin1Char('"') + schema::columnName(p) + QLatin1Char('"')
                                                                                         : QStringLiteral("NULL"));
    return cols;
}

namespace {

// How many records a reader beside the program reads under one read lock: a write of the
// program waits for one such slice (a few milliseconds), never for a whole report.
constexpr int kReadSlice = 1000;

} // namespace

void SqliteStore::scan(const QList<int>& positions, const std::function<void(const StoredRow&)>& visit)
{
    RecordId last = 0;
    const auto take = [&](Statement& st) {
        StoredRow row(st.get(), &cellBytes);
        row.id = last = sqlite3_column_int64(st.get(), 0);
        visit(row);
    };
    if (!readOnly_) {
        beginRead();
        Statement st(db_, QStringLiteral("SELECT ") + selectList(positions) + QStringLiteral(" FROM Individual ORDER BY rowid"));
        while (st.step())
            take(st);
        return;
    }
    // A read-only store reads beside a program that may write: a slice at a time, each in a
    // read transaction of its own. Records changed meanwhile are read as they are then.
    Statement st(db_, QStringLiteral("SELECT ") + selectList(positions)
                          + QStringLiteral(" FROM Individual WHERE rowid > ?1 ORDER BY rowid LIMIT %1").arg(kReadSlice));
    endRead();
    for (RecordId after = 0;;) {
        int read = 0;
        beginRead();
        st.bindInt(1, after);
        try {
            while (st.step()) {
                take(st);
                after = last;
                ++read;
            }
        } catch (...) {
            st.reset();
            endRead();
            throw;
        }
        st.reset();
        endRead();
        if (read < kReadSlice)
            return;
    }
}

bool SqliteStore::fetchOne(RecordId id, const QList<int>& positions, const std::function<void(const StoredRow&)>& visit)
{
    // A report fetches every record it prints with the same columns: one statement for all.
    if (!fetch_.valid() || positions != fetchPositions_) {
        fetch_ = Statement(db_, QStringLiteral("SELECT ") + selectList(positions) + QStringLiteral(" FROM Individual WHERE rowid = ?1"));
        fetchPositions_ = positions;
    }
    fetch_.bindInt(1, id);
    bool found = false;
    try {
        found = fetch_.step();
        if (found) {
            StoredRow row(fetch_.get(), &cellBytes);
            row.id = id;
            visit(row);
        }
    } catch (...) {
        fetch_.reset();
        throw;
    }
    fetch_.reset();
    return found;
}

bool SqliteStore::fetch(RecordId id, const QList<int>& positions, const std::function<void(const StoredRow&)>& visit)
{
    return fetchMany({id}, positions, visit) > 0;
}

int SqliteStore::fetchMany(const std::vector<RecordId>& ids, const QList<int>& positions,
                           const std::function<void(const StoredRow&)>& visit)
{
    // A read-only store lets go of the file after every call, so that nothing holds it
    // between two calls of a reader busy with other work.
    const bool ownRead = readOnly_ && sqlite3_get_autocommit(db_);
    beginRead();
    const auto release = qScopeGuard([&] {
        if (ownRead)
            endRead();
    });
    int found = 0;
    for (RecordId id : ids)
        found += fetchOne(id, positions, visit) ? 1 : 0;
    return found;
}

namespace {

// Rows bound to one INSERT of many: the statement's cursors on the table and on every index
// made before the rows are opened once for these, not once a row.
constexpr size_t kRowsAStatement = 256;

constexpr qint64 kBuildMapBytes = qint64(256) << 20;

// The reference columns few people have a value in: a second spouse, a fourth child, a fifth
// brother or sister and beyond. A build after the rows scans the whole table for each of
// them whatever it finds; kept up while the rows go in, each costs a few index entries.
bool rarelyFilled(int column)
{
    return (column >= schema::spouseColumn(2) && column <= schema::spouseColumn(schema::MaxSpouses))
           || (column >= schema::childColumn(4) && column <= schema::childColumn(schema::MaxChildren))
           || (column >= schema::siblingColumn(5) && column <= schema::siblingColumn(schema::MaxSiblings));
}

} // namespace

QString SqliteStore::bulkInsertSql(size_t rows)
{
    QStringList cols, values;
    for (int i = 0; i < schema::ColumnCount; ++i)
        cols << schema::columnName(i);
    for (size_t r = 0; r < rows; ++r) {
        // Plain marks, numbered in order as ?1, ?2, ... would be: SQLite looks every
        // ?NNN up among the names of those before it, and a statement of 256 rows has
        // nearly 15,000 of them (a third of a second to prepare).
        QStringList marks(schema::ColumnCount, QStringLiteral("?"));
        values << QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // OR FAIL: a statement of many rows that may stop with ABORT halfway keeps a journal of
    // its own of every page it changes, to take back its first rows; at 256 rows that is
    // some fifty index pages a statement, written to a temporary file. A load is thrown
    // away whole when a row fails, so the rows before it need no taking back.
    return QStringLiteral("INSERT OR FAIL INTO Individual (%1) VALUES %2").arg(cols.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
}

void SqliteStore::bulkLoadSettings(sqlite3* db)
{
    // The new file is thrown away on any failure, so it needs no journal, and it is synced
    // once, whole, when the load is done.
    execSql(db, QStringLiteral("PRAGMA journal_mode=OFF"));
    execSql(db, QStringLiteral("PRAGMA synchronous=OFF"));
    // The rows are appended, and the indexes kept up meanwhile are small: a larger cache
    // stores them no faster, and while they go in the import holds the whole family besides.
    execSql(db, QStringLiteral("PRAGMA cache_size=-16384"));
    execSql(db, QStringLiteral("PRAGMA threads=4")); // the index builds sort in parallel
}

void SqliteStore::bulkIndexSettings(sqlite3* db)
{
    // The sorter of an index build works in pieces of the cache's size, sorted on worker
    // threads and merged, but only with its temporary data in files: sorted in memory,
    // the million keys of an index are one list sorted on one thread, two to three times
    // slower. A table scan from the system's file cache costs little more than from
    // SQLite's own; a small cache keeps the pieces within the processor's caches.
    execSql(db, QStringLiteral("PRAGMA temp_store=FILE"));
    execSql(db, QStringLiteral("PRAGMA cache_size=-2048"));
    // Each build scans the whole table; read through a map, its pages are not copied out of
    // the system's cache one system call at a time. The mapped pages count in the resident
    // set, so the map stops at about what a million people's table takes, below the peak
    // the reading of the file has already reached.
    execSql(db, QStringLiteral("PRAGMA mmap_size=%1").arg(kBuildMapBytes));
}

QStringList SqliteStore::bulkIndexSql(BulkPhase phase)
{
    // The name index and the references most people have are built after the rows, sorted:
    // kept up row by row they cost more than their scans (random inserts into large
    // B-trees), and their pages come out less dense.
    const QStringList all = schema::createIndexSql();
    QStringList out;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const bool before = i > 0 && rarelyFilled(schema::referenceColumns()[static_cast<size_t>(i - 1)]);
        if (before == (phase == BulkPhase::BeforeRows))
            out << all[i];
    }
    return out;
}

void SqliteStore::beginBulkLoad()
{
    endRead();
    bulkLoadSettings(db_);
    execSql(db_, QStringLiteral("BEGIN"));
    for (const QString& sql : bulkIndexSql(BulkPhase::BeforeRows))
        execSql(db_, sql);
    // Prepared once the indexes exist: a statement prepared before is prepared again at its
    // first step.
    bulkInsert_ = Statement(db_, bulkInsertSql(1));
    // A library built to take fewer bound values gets the rows one at a time.
    if (sqlite3_limit(db_, SQLITE_LIMIT_VARIABLE_NUMBER, -1) >= static_cast<int>(kRowsAStatement) * schema::ColumnCount)
        bulkInsertMany_ = Statement(db_, bulkInsertSql(kRowsAStatement));
}

void SqliteStore::bulkInsert(const NewRow& row)
{
    try {
        for (int i = 0; i < row.count(); ++i) {
            const NewRow::Cell& c = row.cell(i);
            // Empty text is bound as empty text, never as NULL: the two differ in the file.
            bulkInsert_.bindUtf8(c.position + 1, row.bytes(c), c.len);
        }
        bulkInsert_.exec();
    } catch (...) {
        bulkInsert_.reset();
        throw;
    }
}

void SqliteStore::bulkInsert(const NewRow* rows, size_t count, size_t& failed)
{
    size_t done = 0;
    for (; bulkInsertMany_.valid() && count - done >= kRowsAStatement; done += kRowsAStatement) {
        failed = done;
        try {
            for (size_t r = done; r < done + kRowsAStatement; ++r, ++failed) {
                const int base = static_cast<int>(r - done) * schema::ColumnCount + 1;
                for (int i = 0; i < rows[r].count(); ++i) {
                    const NewRow::Cell& c = rows[r].cell(i);
                    bulkInsertMany_.bindUtf8(base + c.position, rows[r].bytes(c), c.len);
                }
            }
            bulkInsertMany_.exec();
        } catch (const DbError&) {
            bulkInsertMany_.reset();
            if (failed < done + kRowsAStatement)
                throw; // a value the file cannot take: nothing of these rows was stored
            // A record as a whole fails only once it is stored, and the statement does not
            // say which. The load is lost either way; storing the rows one at a time finds
            // the record to name (those before it, kept by OR FAIL, are then there twice).
            for (failed = done; failed < done + kRowsAStatement; ++failed)
                bulkInsert(rows[failed]);
            failed = done;
            throw;
        }
    }
    for (failed = done; failed < count; ++failed)
        bulkInsert(rows[failed]);
}

void SqliteStore::finishBulkLoad(const IndexProgress& progress)
{
    bulkInsert_ = Statement();
    bulkInsertMany_ = Statement();
    execSql(db_, QStringLiteral("COMMIT"));
    // Nothing of the load has been synced: its pages go to disk while the indexes are built.
    writeback_ = std::make_unique<Writeback>(QString::fromUtf8(sqlite3_db_filename(db_, "main")));
    writeback_->start();
    bulkIndexSettings(db_);
    buildIndexes(bulkIndexSql(BulkPhase::AfterRows), progress);
    // Back to the settings of every family file, for whoever writes it next on this connection.
    execSql(db_, QStringLiteral("PRAGMA mmap_size=0"));
    execSql(db_, QStringLiteral("PRAGMA journal_mode=DELETE"));
    execSql(db_, QStringLiteral("PRAGMA synchronous=FULL"));
}

namespace {

// What the progress handler needs while the indexes are built.
struct IndexBuild {
    const IndexProgress* progress;
    int done, total;
    bool cancelled = false;
};

int indexBuildProgress(void* p)
{
    auto* b = static_cast<IndexBuild*>(p);
    if ((*b->progress)(b->done, b->total))
        return 0;
    b->cancelled = true;
    return 1; // SQLite stops the statement with SQLITE_INTERRUPT
}

} // namespace

void SqliteStore::buildIndexes() { buildIndexes({}); }

void SqliteStore::buildIndexes(const IndexProgress& progress) { buildIndexes(schema::createIndexSql(), progress); }

void SqliteStore::buildIndexes(const QStringList& statements, const IndexProgress& progress)
{
    endRead();
    IndexBuild build{&progress, 0, static_cast<int>(statements.size())};
    // Every few thousand steps of the engine: often enough for a window to stay alive.
    if (progress)
        sqlite3_progress_handler(db_, 4000, &indexBuildProgress, &build);
    const auto endProgress = qScopeGuard([this] { sqlite3_progress_handler(db_, 0, nullptr, nullptr); });
    execSql(db_, QStringLiteral("BEGIN"));
    try {
        for (const QString& sql : statements) {
            if (progress && !progress(build.done, build.total))
                build.cancelled = true;
            if (build.cancelled)
                throw DbError(DbError::Cancelled, QString());
            execSql(db_, sql);
            ++build.done;
            if (writeback_)
                writeback_->start();
        }
        execSql(db_, QStringLiteral("COMMIT"));
    } catch (const DbError&) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        if (build.cancelled)
            throw DbError(DbError::Cancelled, QStringLiteral("the indexes were not built; the file is as it was."));
        throw;
    }
    if (progress)
        progress(build.total, build.total);
}

sqlite3* sqliteHandle(const Database& db) { return static_cast<SqliteStore&>(db.store()).handle(); }
