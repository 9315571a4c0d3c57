/*
 * Hands the benchmarks their family files and the names to query them with. FamilyFixture()
 * returns the kept file for a size when there is one, and otherwise has GenerateFamily() write a
 * part file that is then renamed into place. SampleFamily() opens such a file through ReadOnlyFile
 * and picks names that exist, names that do not, and one person with many relations. BenchSizes()
 * strips its own option from the command line, so the rest can go to another parser.
 */
#include "bench/family/FamilyFixture.h"

#include "bench/family/FamilyGenerator.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/sqlite/SqliteStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Raised whenever the generator's output changes, so that kept files are not reused.
constexpr int GeneratorVersion = 1;

// Owns a read-only SQLite handle; copying is disabled because two owners would close the same
// handle twice. It has to outlive the Statements prepared on it, which SampleFamily() ensures by
// declaring it first.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            // The error text is read from the handle, so it is fetched before the close. A
            // destructor does not run when its constructor throws, hence the close here.
            const QString why = sqliteErrorText(db_);
            sqlite3_close(db_);
            db_ = nullptr;
            throw DbError(DbError::CannotOpen, QStringLiteral("Cannot read %1: %2").arg(path, why));
        }
        SqliteStore::distrustSchema(db_);
    }
    ~ReadOnlyFile() { sqlite3_close(db_); }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    sqlite3* get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

} // namespace

QString BenchDir()
{
    const QString dir = qEnvironmentVariable("LINEARY_BENCH_DIR");
    return dir.isEmpty() ? QStringLiteral("/tmp/lineary-bench") : dir;
}

QString FamilyFixture(int n)
{
    const QString dir = BenchDir();
    QDir().mkpath(dir);
    const QString path = QStringLiteral("%1/family-v%2-%3.mdb").arg(dir).arg(GeneratorVersion).arg(n);
    if (QFileInfo::exists(path))
        return path;
    // The process id keeps two runs generating the same size at once out of each other's file. A
    // leftover of that name goes first, because the generator needs a path that does not exist.
    const QString part = QStringLiteral("%1.part%2").arg(path).arg(::getpid());
    QFile::remove(part);
    std::fprintf(stderr, "Generating a family of %d people into %s ...\n", n, qPrintable(path));
    try {
        const GenerationStats s = GenerateFamily(part, n);
        std::fprintf(stderr, "  done in %.1f s (build %.1f s, insert %.1f s, indexes %.1f s)\n",
                     s.buildSeconds + s.insertSeconds + s.indexSeconds, s.buildSeconds, s.insertSeconds, s.indexSeconds);
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    // Another run may have finished the same file meanwhile; either copy is the same family.
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(part);
        throw DbError(DbError::WriteFailed, QStringLiteral("Cannot rename %1: %2").arg(part, QString::fromUtf8(std::strerror(errno))));
    }
    return path;
}

FamilySamples SampleFamily(const QString& path, int count)
{
    ReadOnlyFile f(path);
    FamilySamples out;
    Statement total(f.get(), QStringLiteral("SELECT max(rowid) FROM Individual"));
    total.step();
    const qint64 rows = total.columnInt(0);
    if (rows <= 0)
        return out;

    Statement byRow(f.get(), QStringLiteral("SELECT Name FROM Individual WHERE rowid = ?1"));
    for (int i = 0; i < count; ++i) {
        // Rowids start at 1 and the division spreads the picks: 10,000 rows and a count of 1000
        // give 1, 11, 21 up to 9991. A count above the number of rows picks some rows more than
        // once.
        byRow.bindInt(1, 1 + (static_cast<qint64>(i) * rows) / count);
        if (byRow.step()) {
            const QString name = byRow.columnText(0);
            out.existing << name;
            // No surname ends in "qx", so this name is nobody's.
            out.missing << name + QStringLiteral("qx");
        }
        byRow.reset();
    }

    // From the middle of the file on: someone with parents, spouses, children and siblings.
    // Relations are stored on both sides, so each filled slot of theirs is one record naming them.
    QStringList filled;
    // IS NOT NULL yields 0 or 1 in SQLite, so the terms joined with + count the filled slots.
    for (int c : schema::referenceColumns())
        filled << QStringLiteral("(%1 IS NOT NULL)").arg(schema::columnName(c));
    Statement cand(f.get(), QStringLiteral("SELECT Name, %1 FROM Individual WHERE rowid >= ?1 AND Father IS NOT NULL AND "
                                           "Mother IS NOT NULL AND Spouse1 IS NOT NULL AND Child1 IS NOT NULL AND "
                                           "Sibling1 IS NOT NULL ORDER BY rowid LIMIT 200")
                                .arg(filled.join(QLatin1Char('+'))));
    cand.bindInt(1, rows / 2);
    while (cand.step()) {
        const int refs = static_cast<int>(cand.columnInt(1));
        // Strictly greater, so the first of several equals stays.
        if (refs > out.referenceCount) {
            out.referenceCount = refs;
            out.referenced = cand.columnText(0);
        }
    }
    return out;
}

std::vector<int> BenchSizes(int* argc, char** argv)
{
    bool large = qEnvironmentVariable("LINEARY_BENCH_LARGE") == QLatin1String("1");
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp(argv[i], "--large") == 0)
            large = true;
        else
            argv[kept++] = argv[i];
    }
    *argc = kept;
    argv[kept] = nullptr;
    std::vector<int> sizes{10000, 100000};
    if (large)
        sizes.push_back(1000000);
    return sizes;
}
