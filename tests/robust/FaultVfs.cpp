// The system library has the pre-update hook; its header shows it only on request.
#define SQLITE_ENABLE_PREUPDATE_HOOK
#include "tests/robust/FaultVfs.h"

#include <cstring>
#include <map>
#include <sqlite3.h>

namespace faultvfs {
namespace {

// Registered as the layer's zName and returned by name(); SQLite finds a layer by this string, so
// both must use the same one.
constexpr const char* kName = "lineary-faulty";

// Calls of one kind since the last reset, and which of them fail. With failAt 3, calls 1 and 2
// pass and call 3 fails; call 4 passes again unless sticky is set.
struct Counter {
    int calls = 0;
    int failAt = 0; // 0: never
    bool sticky = false;
};

// Shared by all files opened through the layer, so a write to a journal and a write to the
// database advance the same count.
Counter g_write, g_sync;
int g_failed = 0;
bool g_skipSyncs = false;
std::function<void()> g_onJournalDeleted;
std::function<void(bool)> g_onDatabaseWrite;
// Null until registerOnce() has run, which is also how that function knows whether its work is
// done.
sqlite3_vfs* g_real = nullptr;
// SQLite keeps the pointers to these two tables after registration, so they need static storage.
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

// Counts one call and tells whether it is to fail.
bool hit(Counter& c)
{
    // Counting comes before the test, which makes failAt 1-based: the first call after arming sees
    // calls == 1.
    ++c.calls;
    const bool fail = c.failAt > 0 && (c.calls == c.failAt || (c.sticky && c.calls > c.failAt));
    if (fail)
        ++g_failed;
    return fail;
}

// Our file: the real layer's file object lives right behind it.
struct File {
    // Must stay the first member: SQLite hands back a pointer to this base, and real() casts it to
    // File.
    sqlite3_file base;
    sqlite3_file* real;
    // Set from the open flags, so that xWrite reports writes to the database and not those to its
    // journal.
    bool mainDb;
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

int xClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int xRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) { return real(f)->pMethods->xRead(real(f), buf, n, off); }
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off)
{
    // Counted before the callback, which therefore also runs for a write that is about to fail.
    const bool fail = hit(g_write);
    if (reinterpret_cast<File*>(f)->mainDb && g_onDatabaseWrite) {
        sqlite3_int64 size = 0;
        real(f)->pMethods->xFileSize(real(f), &size);
        // The size is read before the write. In a file of 8192 bytes, 4096 bytes at offset 4096
        // end at 8192 and don't lengthen it; at offset 8192 they do.
        g_onDatabaseWrite(off + n > size);
    }
    // Returns before the real layer is called, so no part of a failed write reaches the file.
    if (fail)
        return SQLITE_FULL;
    return real(f)->pMethods->xWrite(real(f), buf, n, off);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int xSync(sqlite3_file* f, int flags)
{
    // Comes before the skip test, so syncs are counted and can be made to fail even while the real
    // ones are skipped.
    if (hit(g_sync))
        return SQLITE_IOERR_FSYNC;
    if (g_skipSyncs)
        return SQLITE_OK;
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int xUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
// Journals may come with methods of an older version than the database file's.
bool realHas(sqlite3_file* f, int version) { return real(f)->pMethods->iVersion >= version; }

int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p)
{
    // The shared memory methods exist from version 2 of the method table; in an older table these
    // pointers must not be read.
    if (!realHas(f, 2))
        return SQLITE_IOERR_SHMMAP;
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, p);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) { return !realHas(f, 2) ? SQLITE_IOERR_SHMLOCK : real(f)->pMethods->xShmLock(real(f), offset, n, flags); }
void xShmBarrier(sqlite3_file* f)
{
    if (realHas(f, 2)) real(f)->pMethods->xShmBarrier(real(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return !realHas(f, 2) ? SQLITE_OK : real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
int xFetch(sqlite3_file* f, sqlite3_int64 off, int amt, void** p)
{
    // A null pointer with SQLITE_OK tells SQLite that the page isn't mapped, and it reads it
    // through xRead instead.
    if (!realHas(f, 3)) {
        *p = nullptr;
        return SQLITE_OK;
    }
    return real(f)->pMethods->xFetch(real(f), off, amt, p);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return !realHas(f, 3) ? SQLITE_OK : real(f)->pMethods->xUnfetch(real(f), off, p); }

int vOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* ours = reinterpret_cast<File*>(f);
    // One File further on is the first byte past our own part; szOsFile in registerOnce() reserves
    // the room there.
    ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
    ours->base.pMethods = nullptr;
    ours->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int rc = g_real->xOpen(g_real, name, ours->real, flags, outFlags);
    // SQLite calls xClose only when pMethods is set, so a failed open leaves it null.
    if (ours->real->pMethods)
        ours->base.pMethods = &g_methods;
    return rc;
}

int vDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    const int rc = g_real->xDelete(g_real, name, syncDir);
    const size_t n = std::strlen(name);
    // "-journal" has 8 characters, so the length test keeps name + n - 8 inside the string. A
    // delete that fails isn't reported.
    if (rc == SQLITE_OK && n > 8 && std::strcmp(name + n - 8, "-journal") == 0 && g_onJournalDeleted)
        g_onJournalDeleted();
    return rc;
}
// Like the other forwarders, passes g_real in place of the layer it was called with, because the
// real layer expects its own structure.
int vAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int vFullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return g_real->xFullPathname(g_real, name, n, out); }
void* vDlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void vDlError(sqlite3_vfs*, int n, char* out) { g_real->xDlError(g_real, n, out); }
void (*vDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return g_real->xDlSym(g_real, h, sym); }
void vDlClose(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int vRandomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int vSleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int vCurrentTime(sqlite3_vfs*, double* t) { return g_real->xCurrentTime(g_real, t); }
int vGetLastError(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError(g_real, n, out); }
int vCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return g_real->xCurrentTimeInt64(g_real, t); }

void registerOnce()
{
    if (g_real)
        return;
    // Initialising registers SQLite's built-in layers, among them the "unix" one looked up next.
    sqlite3_initialize();
    g_real = sqlite3_vfs_find("unix");
    g_vfs = sqlite3_vfs{};
    // Version 2 reaches as far as xCurrentTimeInt64; the system call methods of version 3 are not
    // offered.
    g_vfs.iVersion = 2;
    // SQLite allocates this many bytes for each open file: our File, then the real layer's object
    // that vOpen places behind it.
    g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = kName;
    g_vfs.xOpen = vOpen;
    g_vfs.xDelete = vDelete;
    g_vfs.xAccess = vAccess;
    g_vfs.xFullPathname = vFullPathname;
    g_vfs.xDlOpen = vDlOpen;
    g_vfs.xDlError = vDlError;
    g_vfs.xDlSym = vDlSym;
    g_vfs.xDlClose = vDlClose;
    g_vfs.xRandomness = vRandomness;
    g_vfs.xSleep = vSleep;
    g_vfs.xCurrentTime = vCurrentTime;
    g_vfs.xGetLastError = vGetLastError;
    g_vfs.xCurrentTimeInt64 = vCurrentTimeInt64;

    g_methods = sqlite3_io_methods{};
    // Promised for each file whatever the real one supports, which is why the shared memory and
    // fetch methods ask realHas() first.
    g_methods.iVersion = 3;
    g_methods.xClose = xClose;
    g_methods.xRead = xRead;
    g_methods.xWrite = xWrite;
    g_methods.xTruncate = xTruncate;
    g_methods.xSync = xSync;
    g_methods.xFileSize = xFileSize;
    g_methods.xLock = xLock;
    g_methods.xUnlock = xUnlock;
    g_methods.xCheckReservedLock = xCheckReservedLock;
    g_methods.xFileControl = xFileControl;
    g_methods.xSectorSize = xSectorSize;
    g_methods.xDeviceCharacteristics = xDeviceCharacteristics;
    g_methods.xShmMap = xShmMap;
    g_methods.xShmLock = xShmLock;
    g_methods.xShmBarrier = xShmBarrier;
    g_methods.xShmUnmap = xShmUnmap;
    g_methods.xFetch = xFetch;
    g_methods.xUnfetch = xUnfetch;
    // The 0 keeps the default layer as it is: only connections that ask for this one by name go
    // through it.
    sqlite3_vfs_register(&g_vfs, 0);
}

} // namespace

QByteArray name()
{
    registerOnce();
    return QByteArray(kName);
}

// Clears both counters before arming one, so at most one kind of call is armed at a time; arming a
// sync drops an armed write.
void failAt(Op op, int n, bool sticky)
{
    g_write = Counter{};
    g_sync = Counter{};
    g_failed = 0;
    Counter& c = op == Op::Write ? g_write : g_sync;
    c.failAt = n;
    c.sticky = sticky;
}

// Leaves the callbacks, the skipping of syncs and the refusals of refuseChange() in place; each
// has its own setter.
void reset()
{
    g_write = Counter{};
    g_sync = Counter{};
    g_failed = 0;
}

int count(Op op) { return op == Op::Write ? g_write.calls : g_sync.calls; }
int failed() { return g_failed; }
void setSyncsSkipped(bool skipped) { g_skipSyncs = skipped; }
void setOnDatabaseWrite(std::function<void(bool)> callback) { g_onDatabaseWrite = std::move(callback); }
void setOnJournalDeleted(std::function<void()> callback) { g_onJournalDeleted = std::move(callback); }

namespace {

using Refusal = std::function<bool(int, const ColumnValue&, const ColumnValue&)>;
// Keyed by connection, so one connection's rule doesn't touch another's. An entry stays until
// refuseChange() is called with a null function.
std::map<sqlite3*, Refusal> g_refusals;

// Whatever the stored type, a value comes out as text: an integer 42 becomes "42". NULL gives an
// invalid QVariant, which differs from an empty string.
QVariant valueOf(sqlite3_value* v)
{
    if (!v || sqlite3_value_type(v) == SQLITE_NULL)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// SQLite calls this before it changes a row. The hook returns nothing and so can't veto the change
// itself; it arms a write failure instead.
void beforeChange(void*, sqlite3* db, int op, const char*, const char* table, sqlite3_int64, sqlite3_int64)
{
    const auto it = g_refusals.find(db);
    if (it == g_refusals.end() || sqlite3_stricmp(table, "Individual") != 0)
        return;
    // Usable only during this call, since SQLite gives out the row's values only inside the hook;
    // `refuse` must not keep either function for later.
    const ColumnValue before = [db, op](int c) {
        sqlite3_value* v = nullptr;
        // An insert has no old row, so SQLite isn't asked. A column position out of range makes
        // the call fail and also gives a null value.
        return op != SQLITE_INSERT && sqlite3_preupdate_old(db, c, &v) == SQLITE_OK ? valueOf(v) : QVariant();
    };
    const ColumnValue after = [db, op](int c) {
        sqlite3_value* v = nullptr;
        return op != SQLITE_DELETE && sqlite3_preupdate_new(db, c, &v) == SQLITE_OK ? valueOf(v) : QVariant();
    };
    // Arming starts the counts again from zero, so count() and failed() then cover only what
    // follows the refused change.
    if (it->second(op, before, after))
        failAt(Op::Write, 1);
}

} // namespace

void refuseChange(sqlite3* db, std::function<bool(int, const ColumnValue&, const ColumnValue&)> refuse)
{
    if (refuse) {
        // Stored before the hook is set, so the hook finds its rule from the first change on. A
        // second call for the same connection replaces the earlier rule.
        g_refusals[db] = std::move(refuse);
        sqlite3_preupdate_hook(db, &beforeChange, nullptr);
    } else {
        g_refusals.erase(db);
        sqlite3_preupdate_hook(db, nullptr, nullptr);
    }
}

} // namespace faultvfs
