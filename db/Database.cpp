/*
 * Opens, creates and closes a family, either as a local file guarded by a lock or as a shared
 * family without one. Both routes end in attach, which takes over the record store and counts the
 * family as open; Close undoes this and is also what the destructor runs. Recordsets are owned by
 * their callers but listed here by plain pointer, so that Rollback can bring them back in line and
 * Close can cut them off before the store goes.
 */
#include "db/Database.h"

#include "db/DbError.h"
#include "db/RecordStore.h"
#include "db/Recordset.h"
#include "db/sqlite/SqliteStore.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

// Raised in attach and lowered in Close only when there is a store, so an open that fails before
// attach does not change it.
int g_openCount = 0;

QString cantOpen(const QString& path, const QString& why)
{
    if (recordstore::isShared(path))
        return QStringLiteral("Cannot open the shared family '%1': %2").arg(recordstore::shown(path), why);
    return QStringLiteral("Cannot open the family file '%1': %2").arg(path, why);
}

[[noreturn]] void closed()
{
    throw DbError(DbError::Closed, QStringLiteral("The family database is closed."));
}

} // namespace

int Database::openCount() { return g_openCount; }

void Database::setVfsName(const QByteArray& name) { SqliteStore::setVfsName(name); }

void Database::attach(std::unique_ptr<RecordStore> store)
{
    store_ = std::move(store);
    ++g_openCount; // from here on the destructor closes and counts down
    const ColumnSet& cols = store_->columns();
    // Goes through the schema's positions, so present_ is in schema order whatever the order in
    // the file.
    for (int p = 0; p < schema::ColumnCount; ++p)
        if (cols[static_cast<size_t>(p)])
            present_ << schema::columnName(p);
}

std::unique_ptr<Database> Database::OpenDatabase(const QString& path) { return OpenDatabase(path, OpenOptions{}); }

std::unique_ptr<Database> Database::OpenReadOnly(const QString& path)
{
    OpenOptions reading;
    reading.readOnly = true;
    return OpenDatabase(path, reading);
}

std::unique_ptr<Database> Database::OpenDatabase(const QString& path, const OpenOptions& options)
{
    // A shared family has no file and no lock: the server's transactions keep programs apart.
    if (recordstore::isShared(path)) {
        // The constructor is private, so std::make_unique could not call it.
        std::unique_ptr<Database> d(new Database);
        d->path_ = path;
        try {
            d->attach(recordstore::open(path, options.readOnly ? recordstore::Access::Read : recordstore::Access::ReadWrite,
                                        options.indexProgress));
        } catch (const DbError& e) {
            // The number is passed on unchanged, because callers test it; only the text gains the
            // family's name.
            throw DbError(e.number(), cantOpen(path, e.text()));
        }
        return d;
    }
    const QFileInfo fi(path);
    if (!fi.exists())
        throw DbError(DbError::FileNotFound, cantOpen(path, QStringLiteral("the file does not exist.")));
    if (!fi.isFile())
        throw DbError(DbError::CannotOpen, cantOpen(path, QStringLiteral("it is not a file.")));

    std::unique_ptr<Database> d(new Database);
    // Kept absolute, so path() still names the same file if the working directory changes.
    // Messages use the path as the caller gave it.
    d->path_ = fi.absoluteFilePath();
    const bool readOnly = options.readOnly;

    // The program writes, so a file it cannot write is refused up front; a reader needs
    // neither write access to the file nor to its folder (a CD, a write-protected stick).
    // Readers share the lock with each other, never with the program that changes the file.
    switch (d->lock_.take(d->path_, readOnly ? FileLock::Access::SharedRead : FileLock::Access::ReadWrite)) {
    case FileLock::Result::Taken:
        break;
    case FileLock::Result::Held:
        throw DbError(DbError::CannotOpen, cantOpen(path, QStringLiteral("it is open in another program.")));
    case FileLock::Result::Missing:
        throw DbError(DbError::FileNotFound, cantOpen(path, QStringLiteral("the file does not exist.")));
    case FileLock::Result::NoAccess:
        throw DbError(DbError::CannotOpen, cantOpen(path, readOnly ? QStringLiteral("the file cannot be read.")
                                                                   : QStringLiteral("the file cannot be read and written.")));
    }
    try {
        d->attach(recordstore::open(d->path_, readOnly ? recordstore::Access::Read : recordstore::Access::ReadWrite,
                                    options.indexProgress));
    } catch (const DbError& e) {
        // Leaving by this throw destroys d, whose Close releases the lock taken above.
        throw DbError(e.number(), cantOpen(path, e.text()));
    }
    return d;
}

std::unique_ptr<Database> Database::CreateDatabase(const QString& path, bool withIndexes)
{
    if (recordstore::isShared(path)) {
        std::unique_ptr<Database> d(new Database);
        d->path_ = path;
        try {
            d->attach(recordstore::create(path, withIndexes));
        } catch (const DbError& e) {
            throw DbError(e.number(), cantOpen(path, e.text()));
        }
        return d;
    }
    // An empty file the caller has just made for it (under a name of its choosing) is taken;
    // a file with content, or a link, never.
    struct stat st {};
    // lstat looks at a link itself, where stat would follow it: a link to an empty file is
    // refused, and so is a link that points nowhere.
    const bool exists = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    if (exists && !(S_ISREG(st.st_mode) && st.st_size == 0))
        throw DbError(DbError::CannotOpen, QStringLiteral("The file '%1' already exists.").arg(path));
    std::unique_ptr<Database> d(new Database);
    d->path_ = QFileInfo(path).absoluteFilePath();
    std::unique_ptr<RecordStore> store;
    try {
        store = recordstore::create(d->path_, withIndexes);
    } catch (const DbError& e) {
        throw DbError(e.number(), cantOpen(path, e.text()));
    }
    d->lock_.take(d->path_, FileLock::Access::ReadWrite);
    d->attach(std::move(store));
    return d;
}

// The gate for calls that need an open family: BuildIndexes, BeginTrans and CommitTrans go through
// it and so throw Closed after Close. inTransaction answers false instead, and Rollback does
// nothing.
RecordStore& Database::store() const
{
    if (!store_)
        closed();
    return *store_;
}

void Database::BuildIndexes() { store().buildIndexes(); }

bool Database::inTransaction() const { return store_ && store_->inTransaction(); }

void Database::BeginTrans() { store().beginTransaction(); }

void Database::CommitTrans() { store().commitTransaction(); }

void Database::Rollback()
{
    if (!store_)
        return;
    // The store goes back first, because resync has to see the restored records.
    store_->rollbackTransaction();
    for (Recordset* rs : recordsets_)
        rs->resync();
}

std::unique_ptr<Recordset> Database::OpenRecordset(const QString& table, int type)
{
    if (!store_)
        closed();
    if (table != QLatin1String("Individual") || type != 2)
        throw DbError(DbError::CannotOpen, QStringLiteral("Only the table Individual can be opened, as a dynaset."));
    auto rs = std::unique_ptr<Recordset>(new Recordset(this));
    // The list does not own the recordset; the caller does. detach must take the pointer off
    // before the recordset dies, or Rollback and Close would call into freed memory.
    recordsets_.push_back(rs.get());
    return rs;
}

void Database::detach(Recordset* rs)
{
    // Does nothing when the pointer is no longer listed, as after Close has emptied the list.
    std::erase(recordsets_, rs);
}

// May be called repeatedly: a second call finds no recordsets and no store, so the count drops
// once. invalidate must not call detach, which would change the list during the loop.
void Database::Close()
{
    for (Recordset* rs : recordsets_)
        rs->invalidate();
    recordsets_.clear();
    if (store_) {
        store_->close();
        store_.reset();
        --g_openCount;
    }
    // Released after the store has closed, so no other program gets the file while this one may
    // still be writing.
    lock_.release();
}

Database::~Database() { Close(); }
