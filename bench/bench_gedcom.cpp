// GEDCOM import and export: a generated family of 200,000 people (budget: under 2 s each),
// its steps one by one (reading the family, writing the GEDCOM text, mapping a GEDCOM file,
// writing the family file), the pres2020.ged sample, and the mapping of one huge family
// and of many namesakes. `lineary-cli import` itself, with its peak memory, at 200,000
// (1,000,000 with --large), against what SQLite alone needs for the same rows and indexes.
#include "bench/family/BenchRunner.h"
#include "bench/family/FamilyFixture.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/sqlite/Sql.h"
#include "db/sqlite/SqliteStore.h"
#include "gedcom/FamilyFileWriter.h"
#include "gedcom/GedcomExport.h"
#include "gedcom/GedcomImport.h"
#include "platform/core/Writeback.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Case {
    QString name;
    QString family; // a family file
    QString gedcom; // the same family as GEDCOM 5.5.1
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString scratch(const QString& name) { return BenchDir() + QStringLiteral("/scratch-") + name; }

void BM_Export(benchmark::State& state, const Case* c, gedcom::GedcomVersion v)
{
    auto db = Database::OpenDatabase(c->family);
    const QString out = scratch(QStringLiteral("export.ged"));
    for (auto _ : state)
        gedcom::exportGedcomFile(*db, out, v, true);
    QFile::remove(out);
}

void BM_ReadFamily(benchmark::State& state, const Case* c)
{
    auto db = Database::OpenDatabase(c->family);
    for (auto _ : state)
        benchmark::DoNotOptimize(gedcom::readFamilyRows(*db).size());
}

void BM_WriteGedcomText(benchmark::State& state, const Case* c)
{
    auto db = Database::OpenDatabase(c->family);
    const std::vector<gedcom::PersonRow> rows = gedcom::readFamilyRows(*db);
    for (auto _ : state) {
        gedcom::ExportReport r;
        benchmark::DoNotOptimize(gedcom::exportRows(rows, gedcom::GedcomVersion::V551, QString(), r).size());
    }
}

void BM_Import(benchmark::State& state, const Case* c)
{
    const QString out = scratch(QStringLiteral("import.mdb"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(out);
        state.ResumeTiming();
        gedcom::importGedcomFile(c->gedcom, out);
    }
    QFile::remove(out);
}

void BM_MapGedcom(benchmark::State& state, const Case* c)
{
    const QByteArray bytes = readAll(c->gedcom);
    for (auto _ : state)
        benchmark::DoNotOptimize(gedcom::mapGedcom(bytes).rows.size());
}

void BM_WriteFamilyFile(benchmark::State& state, const Case* c)
{
    const gedcom::MappedFamily m = gedcom::mapGedcom(readAll(c->gedcom));
    const QString out = scratch(QStringLiteral("write.mdb"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(out);
        state.ResumeTiming();
        gedcom::writeFamilyFile(m.rows, out, {});
    }
    QFile::remove(out);
}

// Shapes that cost the mapping more than their size: one family of `count` children, and
// `count` people of one name. Both must stay linear.
QByteArray oneFamilyOf(int count)
{
    QByteArray f("0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n0 @H@ INDI\n1 NAME Hans /Berg/\n0 @W@ INDI\n1 NAME Wilma /Berg/\n");
    QByteArray fam("0 @F1@ FAM\n1 HUSB @H@\n1 WIFE @W@\n");
    for (int k = 1; k <= count; ++k) {
        f += "0 @C" + QByteArray::number(k) + "@ INDI\n1 NAME Child" + QByteArray::number(k) + " /Berg/\n1 FAMC @F1@\n";
        fam += "1 CHIL @C" + QByteArray::number(k) + "@\n";
    }
    return f + fam + "0 TRLR\n";
}

QByteArray namesakes(int count)
{
    QByteArray f("0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n");
    for (int k = 1; k <= count; ++k)
        f += "0 @I" + QByteArray::number(k) + "@ INDI\n1 NAME John /Smith/\n";
    return f + "0 TRLR\n";
}

void BM_MapShape(benchmark::State& state, QByteArray (*make)(int), int count)
{
    const QByteArray bytes = make(count);
    for (auto _ : state)
        benchmark::DoNotOptimize(gedcom::mapGedcom(bytes).rows.size());
}

// The rows of a family file as SQLite stores them: every column's bytes, or Null.
struct StoredRows {
    std::vector<QByteArray> cells; // ColumnCount a row
    std::vector<char> isNull;
    size_t count = 0;
};

StoredRows readStoredRows(const QString& family)
{
    StoredRows r;
    auto db = Database::OpenReadOnly(family);
    QStringList cols;
    for (int i = 0; i < schema::ColumnCount; ++i)
        cols << schema::columnName(i);
    Statement st(sqliteHandle(*db), QStringLiteral("SELECT %1 FROM Individual ORDER BY rowid").arg(cols.join(QLatin1Char(','))));
    while (st.step()) {
        for (int i = 0; i < schema::ColumnCount; ++i) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), i));
            r.isNull.push_back(p ? 0 : 1);
            r.cells.emplace_back(p ? QByteArray(p, sqlite3_column_bytes(st.get(), i)) : QByteArray());
        }
        ++r.count;
    }
    return r;
}

void syncFile(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The two orders a load can make the indexes in: all of them after the rows, or the
// import's (SqliteStore::bulkIndexSql: some on the empty table, the rest after).
enum class IndexOrder {
    RowsFirst,
    ImportOrder
};

// Every row bound straight from memory, with the store's statement, `kRows` rows at a time
// as the store does (the rest one by one).
void insertStoredRows(sqlite3* h, const StoredRows& rows)
{
    constexpr size_t kRows = 256;
    Statement many(h, SqliteStore::bulkInsertSql(kRows)), one(h, SqliteStore::bulkInsertSql(1));
    const auto bind = [&](sqlite3_stmt* s, size_t from, size_t n) {
        for (size_t k = 0; k < n * schema::ColumnCount; ++k) {
            const size_t cell = from * schema::ColumnCount + k;
            if (rows.isNull[cell])
                sqlite3_bind_null(s, static_cast<int>(k) + 1);
            else
                sqlite3_bind_text(s, static_cast<int>(k) + 1, rows.cells[cell].constData(), static_cast<int>(rows.cells[cell].size()), SQLITE_STATIC);
        }
        sqlite3_step(s);
        sqlite3_reset(s);
    };
    size_t r = 0;
    for (; rows.count - r >= kRows; r += kRows)
        bind(many.get(), r, kRows);
    for (; r < rows.count; ++r)
        bind(one.get(), r, 1);
}

// What any import of these rows must spend in SQLite: the same rows inserted into a new
// file in one transaction, with the settings of the import's temporary file, the indexes
// made in the order given, the file's write-out started after the rows and after each
// index as the store does, the file and its folder synced and the file renamed into place.
// Seconds.
double sqliteFloor(const StoredRows& rows, const QString& target, IndexOrder order)
{
    const QString tmp = target + QStringLiteral(".floor-tmp");
    QFile::remove(tmp);
    QFile::remove(target);
    QStringList before, after = schema::createIndexSql();
    if (order == IndexOrder::ImportOrder) {
        before = SqliteStore::bulkIndexSql(SqliteStore::BulkPhase::BeforeRows);
        after = SqliteStore::bulkIndexSql(SqliteStore::BulkPhase::AfterRows);
    }
    QElapsedTimer t;
    t.start();
    {
        auto db = Database::CreateDatabase(tmp, false);
        Writeback writeback(tmp); // goes after the connection: see Writeback.cpp
        sqlite3* h = sqliteHandle(*db);
        SqliteStore::bulkLoadSettings(h); // the import's own, whatever they become
        execSql(h, QStringLiteral("BEGIN"));
        for (const QString& sql : before)
            execSql(h, sql);
        insertStoredRows(h, rows);
        execSql(h, QStringLiteral("COMMIT"));
        writeback.start();
        SqliteStore::bulkIndexSettings(h);
        execSql(h, QStringLiteral("BEGIN"));
        for (const QString& sql : after) {
            execSql(h, sql);
            writeback.start();
        }
        execSql(h, QStringLiteral("COMMIT"));
        db->Close();
    }
    syncFile(tmp, O_RDONLY);
    QFile::rename(tmp, target);
    syncFile(QFileInfo(target).absolutePath(), O_RDONLY | O_DIRECTORY);
    const double seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
    QFile::remove(target);
    return seconds;
}

// The high-water mark of a running process's resident set, in kB (0 once it has ended).
long residentPeakKb(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// `lineary-cli import` as the user runs it, in a process of its own: seconds and the
// process's peak resident set in MB. The peak is the process's own high-water mark, read
// while it runs: the rusage of a child would count this process's memory too, which the
// child shares until it starts the program.
std::pair<double, double> runCliImport(const QString& gedcom, const QString& out)
{
    QFile::remove(out);
    const QByteArray cli = QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/lineary-cli"));
    const QByteArray in = QFile::encodeName(gedcom), to = QFile::encodeName(out);
    QElapsedTimer t;
    t.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        ::execl(cli.constData(), cli.constData(), "import", in.constData(), to.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    long peakKb = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || done < 0)
            break;
        // Only after the program has started: before, the process is a copy of this one.
        if (QFile(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget().endsWith(QLatin1String("/lineary-cli")))
            peakKb = std::max(peakKb, residentPeakKb(pid));
        ::usleep(5000);
    }
    const double seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {-1, -1};
    return {seconds, static_cast<double>(peakKb) / 1024.0};
}

struct CliCase {
    QString gedcom;
    QString family;
};

// One iteration: the CLI import, then the SQLite floor of the rows it wrote, both ways. The
// time is the import's; `floor_s` and `ratio` put it beside the floor of the same moment.
void BM_CliImport(benchmark::State& state, const CliCase* c)
{
    const QString out = scratch(QStringLiteral("cli-import.mdb"));
    StoredRows rows = readStoredRows(c->family);
    double floorSum = 0, rowsFirstSum = 0, importOrderSum = 0, ratioSum = 0, peak = 0;
    int n = 0;
    for (auto _ : state) {
        const auto [seconds, rssMb] = runCliImport(c->gedcom, out);
        if (seconds < 0) {
            state.SkipWithError("lineary-cli import failed");
            break;
        }
        // Whichever order costs SQLite less is the floor: an import cannot look better
        // against the floor by choosing the dearer order.
        const double rowsFirst = sqliteFloor(rows, scratch(QStringLiteral("floor.mdb")), IndexOrder::RowsFirst);
        const double importOrder = sqliteFloor(rows, scratch(QStringLiteral("floor.mdb")), IndexOrder::ImportOrder);
        const double floor = std::min(rowsFirst, importOrder);
        state.SetIterationTime(seconds);
        floorSum += floor;
        rowsFirstSum += rowsFirst;
        importOrderSum += importOrder;
        ratioSum += seconds / floor;
        peak = std::max(peak, rssMb);
        ++n;
    }
    QFile::remove(out);
    if (n > 0) {
        state.counters["floor_s"] = floorSum / n;
        state.counters["floor_rows_first_s"] = rowsFirstSum / n;
        state.counters["floor_import_order_s"] = importOrderSum / n;
        state.counters["ratio"] = ratioSum / n;
        state.counters["peak_MB"] = peak;
    }
}

void registerCase(const Case* c)
{
    const std::string n = c->name.toStdString();
    auto reg = [&](const std::string& what, auto fn, auto... args) {
        benchmark::RegisterBenchmark((what + "/" + n).c_str(), fn, c, args...)->Unit(benchmark::kMillisecond)->Iterations(1);
    };
    reg("Import", BM_Import);
    reg("Import/map", BM_MapGedcom);
    reg("Import/write", BM_WriteFamilyFile);
    reg("Export/5.5.1", BM_Export, gedcom::GedcomVersion::V551);
    reg("Export/7.0", BM_Export, gedcom::GedcomVersion::V70);
    reg("Export/read", BM_ReadFamily);
    reg("Export/text", BM_WriteGedcomText);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDir().mkpath(BenchDir());
    const std::vector<int> sizes = BenchSizes(&argc, argv);
    const bool large = std::find(sizes.begin(), sizes.end(), 1000000) != sizes.end();
    std::vector<std::unique_ptr<Case>> cases;

    // The generated family, and the same family as GEDCOM for the import.
    auto big = std::make_unique<Case>();
    big->name = QStringLiteral("200000");
    big->family = FamilyFixture(200000);
    big->gedcom = scratch(QStringLiteral("family-200000.ged"));
    {
        auto db = Database::OpenDatabase(big->family);
        gedcom::exportGedcomFile(*db, big->gedcom, gedcom::GedcomVersion::V551, true);
    }
    cases.push_back(std::move(big));

    // The sample as other programs wrote it, and its family file.
    auto pres = std::make_unique<Case>();
    pres->name = QStringLiteral("pres2020");
    pres->gedcom = QStringLiteral(LINEARY_FIXTURE_DIR) + QStringLiteral("/gedcom/samples/pres2020.ged");
    pres->family = scratch(QStringLiteral("pres2020.mdb"));
    QFile::remove(pres->family);
    gedcom::importGedcomFile(pres->gedcom, pres->family);
    cases.push_back(std::move(pres));

    for (const auto& c : cases)
        registerCase(c.get());
    std::vector<std::unique_ptr<CliCase>> cliCases;
    for (int n : {200000, 1000000}) {
        if (n == 1000000 && !large)
            continue;
        auto c = std::make_unique<CliCase>();
        c->family = FamilyFixture(n);
        c->gedcom = scratch(QStringLiteral("cli-%1.ged").arg(n));
        {
            auto db = Database::OpenDatabase(c->family);
            gedcom::exportGedcomFile(*db, c->gedcom, gedcom::GedcomVersion::V551, true);
        }
        benchmark::RegisterBenchmark(("Import/cli/" + std::to_string(n)).c_str(), BM_CliImport, c.get())
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->UseManualTime();
        cliCases.push_back(std::move(c));
    }
    for (int count : {1000, 10000}) {
        benchmark::RegisterBenchmark(("Import/map/one-family/" + std::to_string(count)).c_str(), BM_MapShape, &oneFamilyOf, count)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Import/map/namesakes/" + std::to_string(count * 2)).c_str(), BM_MapShape, &namesakes, count * 2)
            ->Unit(benchmark::kMillisecond);
    }
    const int rc = RunBenchmarks(argc, argv);
    QFile::remove(scratch(QStringLiteral("family-200000.ged")));
    QFile::remove(scratch(QStringLiteral("pres2020.mdb")));
    for (const auto& c : cliCases)
        QFile::remove(c->gedcom);
    return rc;
}
