#include "db/Database.h"

#include "db/DbError.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "db/Sql.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

int g_openCount = 0;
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
    const QByteArray folded = QString::fromUtf8(p, n).toCaseFolded().toUtf8();
    sqlite3_result_text(ctx, folded.constData(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

QString cantOpen(const QString& path, const QString& why)
{
    return QStringLiteral("Cannot open the family file '%1': %2").arg(path, why);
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

} // namespace

int Database::openCount() { return g_openCount; }

void Database::setVfsName(const QByteArray& name) { g_vfsName = name; }

void Database::registerFunctions(sqlite3* db)
{
    sqlite3_create_function(db, schema::FoldFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                            nullptr, foldFunction, nullptr, nullptr);
}

std::unique_ptr<Database> Database::OpenDatabase(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        throw DbError(DbError::FileNotFound, cantOpen(path, QStringLiteral("the file does not exist.")));
    if (!fi.isFile())
        throw DbError(DbError::CannotOpen, cantOpen(path, QStringLiteral("it is not a file.")));

    std::unique_ptr<Database> d(new Database);
    d->path_ = fi.absoluteFilePath();

    // Every command writes, so a file that cannot be written is refused up front.
    const QByteArray native = QFile::encodeName(d->path_);
    switch (d->lock_.take(d->path_, FileLock::Access::ReadWrite)) {
    case FileLock::Result::Taken:
        break;
    case FileLock::Result::Held:
        throw DbError(DbError::CannotOpen, cantOpen(path, QStringLiteral("it is open in another program.")));
    case FileLock::Result::Missing:
        throw DbError(DbError::FileNotFound, cantOpen(path, QStringLiteral("the file does not exist.")));
    case FileLock::Result::NoAccess:
        throw DbError(DbError::CannotOpen, cantOpen(path, QStringLiteral("the file cannot be read and written.")));
    }
    // A journal beside the file is what a crash or a vanished drive leaves in the middle of
    // a change: the file may be half written, and SQLite puts it back from the journal on its
    // first read. Judging its length is only fair after that.
    const bool hotJournal = QFileInfo(d->path_ + QStringLiteral("-journal")).size() > 0;
    const QString damaged = cantOpen(path, QStringLiteral("the file is damaged or incomplete."));
    if (!hotJournal && looksTruncated(d->path_))
        throw DbError(DbError::NotADatabase, damaged);

    if (sqlite3_open_v2(native.constData(), &d->db_, SQLITE_OPEN_READWRITE, vfsName()) != SQLITE_OK) {
        const QString msg = sqliteErrorText(d->db_);
        sqlite3_close(d->db_);
        d->db_ = nullptr;
        throw DbError(DbError::CannotOpen, cantOpen(path, msg));
    }
    sqlite3_extended_result_codes(d->db_, 1);
    registerFunctions(d->db_);
    ++g_openCount; // from here on the destructor closes and counts down

    try {
        if (sqlite3_db_readonly(d->db_, "main") == 1)
            throw DbError(DbError::CannotOpen, cantOpen(path, QStringLiteral("the file is read-only.")));
        QSet<QString> cols;
        {
            Statement info(d->db_, QStringLiteral("PRAGMA table_info(Individual)"));
            while (info.step()) {
                const QString n = info.columnText(1);
                cols.insert(n);
                if (schema::columnPosition(n) >= 0)
                    d->present_ << n;
            }
        }
        if (hotJournal && looksTruncated(d->path_))
            throw DbError(DbError::NotADatabase, damaged);
        if (cols.isEmpty())
            throw DbError(DbError::NotADatabase, cantOpen(path, QStringLiteral("it holds no table Individual.")));
        for (int i = 0; i < schema::ColumnCount; ++i) {
            const int p = i;
            if (p == schema::Extra1 || p == schema::Extra2 || p == schema::Extra3 || p == schema::Extra4)
                continue;
            if (!cols.contains(schema::columnName(p)))
                throw DbError(DbError::NotADatabase,
                              cantOpen(path, QStringLiteral("the table Individual has no column %1.").arg(schema::columnName(p))));
        }
        execSql(d->db_, QStringLiteral("PRAGMA journal_mode=DELETE"));
        execSql(d->db_, QStringLiteral("PRAGMA synchronous=FULL"));
        execSql(d->db_, QStringLiteral("PRAGMA foreign_keys=OFF"));
        // The report engine may be reading the file; a write waits for it instead of failing.
        sqlite3_busy_timeout(d->db_, 10000);
        // Older files may lack the lookup indexes; they are part of a usable family file.
        Statement probe(d->db_, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name LIKE 'Individual%'"));
        probe.step();
        if (probe.columnInt(0) < static_cast<qint64>(schema::createIndexSql().size()))
            d->BuildIndexes();
    } catch (...) {
        d->Close();
        throw;
    }
    return d;
}

std::unique_ptr<Database> Database::CreateDatabase(const QString& path, bool withIndexes)
{
    if (QFileInfo::exists(path))
        throw DbError(DbError::CannotOpen, QStringLiteral("The file '%1' already exists.").arg(path));
    std::unique_ptr<Database> d(new Database);
    d->path_ = QFileInfo(path).absoluteFilePath();
    const QByteArray native = QFile::encodeName(d->path_);
    if (sqlite3_open_v2(native.constData(), &d->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfsName()) != SQLITE_OK) {
        const QString msg = sqliteErrorText(d->db_);
        sqlite3_close(d->db_);
        d->db_ = nullptr;
        throw DbError(DbError::CannotOpen, cantOpen(path, msg));
    }
    registerFunctions(d->db_);
    ++g_openCount;
    d->lock_.take(d->path_, FileLock::Access::ReadWrite);
    execSql(d->db_, QStringLiteral("PRAGMA journal_mode=DELETE"));
    execSql(d->db_, QStringLiteral("PRAGMA synchronous=FULL"));
    execSql(d->db_, schema::createTableSql());
    for (int i = 0; i < schema::ColumnCount; ++i)
        d->present_ << schema::columnName(i);
    if (withIndexes)
        d->BuildIndexes();
    return d;
}

void Database::BuildIndexes()
{
    execSql(db_, QStringLiteral("BEGIN"));
    try {
        for (const QString& sql : schema::createIndexSql())
            execSql(db_, sql);
        execSql(db_, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void Database::BeginTrans()
{
    if (!db_)
        throw DbError(DbError::Closed, QStringLiteral("The family database is closed."));
    if (inTrans_)
        throw DbError(DbError::WriteFailed, QStringLiteral("A transaction is already open."));
    // The recordset keeps a read transaction open between lookups; it holds no changes.
    if (!sqlite3_get_autocommit(db_))
        execSql(db_, QStringLiteral("COMMIT"));
    execSql(db_, QStringLiteral("BEGIN IMMEDIATE"));
    inTrans_ = true;
}

void Database::CommitTrans()
{
    if (!db_)
        throw DbError(DbError::Closed, QStringLiteral("The family database is closed."));
    // A transaction the engine has already rolled back stored nothing: that is no success.
    if (sqlite3_get_autocommit(db_)) {
        inTrans_ = false;
        throw DbError(DbError::WriteFailed, QStringLiteral("The changes could not be stored."));
    }
    // A failed COMMIT leaves the transaction open for the caller's Rollback.
    execSql(db_, QStringLiteral("COMMIT"));
    inTrans_ = false;
}

void Database::Rollback()
{
    if (!db_)
        return;
    inTrans_ = false;
    if (!sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    for (Recordset* rs : recordsets_)
        rs->resync();
}

std::unique_ptr<Recordset> Database::OpenRecordset(const QString& table, int type)
{
    if (!db_)
        throw DbError(DbError::Closed, QStringLiteral("The family database is closed."));
    if (table != QLatin1String("Individual") || type != 2)
        throw DbError(DbError::CannotOpen, QStringLiteral("Only the table Individual can be opened, as a dynaset."));
    auto rs = std::unique_ptr<Recordset>(new Recordset(this));
    recordsets_.push_back(rs.get());
    return rs;
}

void Database::detach(Recordset* rs)
{
    std::erase(recordsets_, rs);
}

void Database::Close()
{
    for (Recordset* rs : recordsets_)
        rs->invalidate();
    recordsets_.clear();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        --g_openCount;
    }
    lock_.release();
}

Database::~Database() { Close(); }
