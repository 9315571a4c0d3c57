// The record store at family sizes of 10,000, 100,000 and (with --large) 1,000,000:
// opening a family, FindIndividual, the record read behind ShowRecord, ShowRecord into the
// main window, and finding every record that names a person.
#include "mainview/AppState.h"
#include "mainview/Module1.h"
#include "app/frmMain.h"
#include "bench/family/BenchRunner.h"
#include "bench/family/FamilyFixture.h"
#include "db/Database.h"
#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "db/sqlite/SqliteStore.h"

#include <QApplication>
#include <QSet>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// One generated family and the sample names taken from it. main owns each one on the heap until
// RunBenchmarks returns, and the benchmarks only borrow a const pointer, so several of them can
// share the same path and samples.
struct Family {
    int n;
    QString path;
    FamilySamples samples;
};

// rs is opened from db, so the member order matters: db is initialised first and destroyed last.
struct OpenFamily {
    std::unique_ptr<Database> db;
    std::unique_ptr<Recordset> rs;
    explicit OpenFamily(const QString& path)
        : db(Database::OpenDatabase(path)),
          rs(db->OpenRecordset(QStringLiteral("Individual"), 2)) {}
};

// What the program does on Open: the database, then its recordset on the first record.
void BM_OpenDatabase(benchmark::State& state, const Family* f)
{
    for (auto _ : state) {
        auto db = Database::OpenDatabase(f->path);
        auto rs = db->OpenRecordset(QStringLiteral("Individual"), 2);
        benchmark::DoNotOptimize(rs->AbsolutePosition());
        state.PauseTiming();
        // Closing stays outside the measured time. The recordset goes before the database it was
        // opened from.
        rs.reset();
        db.reset();
        state.ResumeTiming();
    }
}

// `hit` picks the list of names and is also the expected answer, so one comparison catches both a
// lost name and a false match. The chosen list must not be empty, as names[0] is read before the
// index wraps.
void BM_FindIndividual(benchmark::State& state, const Family* f, bool hit)
{
    OpenFamily o(f->path);
    const QStringList& names = hit ? f->samples.existing : f->samples.missing;
    qsizetype i = 0;
    for (auto _ : state) {
        if (FindIndividual(*o.rs, names[i]) != hit) {
            state.SkipWithError(hit ? "a name of the family was not found" : "a missing name was found");
            break;
        }
        i = (i + 1) % names.size();
    }
}

// ShowRecord's record read: making a record current (by the bookmark a find leaves) reads
// the whole record; ShowRecord then reads its fields.
void BM_RecordRead(benchmark::State& state, const Family* f)
{
    OpenFamily o(f->path);
    // The finds run here, ahead of the timed loop, so that the loop measures only the move to a
    // bookmark and the field reads. A name that is not found adds no mark.
    QList<QVariant> marks;
    for (const QString& name : f->samples.existing)
        if (FindIndividual(*o.rs, name))
            marks << o.rs->Bookmark();
    qsizetype i = 0;
    for (auto _ : state) {
        o.rs->setBookmark(marks[i]);
        for (int c = 0; c < schema::ColumnCount; ++c)
            benchmark::DoNotOptimize(o.rs->field(c));
        i = (i + 1) % marks.size();
    }
}

// ShowRecord after a find, into the real main window; with `paint`, until the window has
// painted the new record as well.
void BM_ShowRecord(benchmark::State& state, const Family* f, bool paint)
{
    AppState st;
    frmMain w(st);
    w.show();
    // Handles the events of the first show now, so that they do not count towards the first
    // iteration.
    QApplication::processEvents();
    if (!w.OpenDB(f->path)) {
        state.SkipWithError("the family did not open");
        return;
    }
    EnableRecordControls(w);
    const QStringList& names = f->samples.existing;
    qsizetype i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The find makes the record current that ShowRecord then displays. It is left out of the
        // time because BM_FindIndividual measures it.
        const bool found = FindIndividual(*st.rsIndividual, names[i]);
        state.ResumeTiming();
        if (!found) {
            state.SkipWithError("a name of the family was not found");
            break;
        }
        ClearRecordView(w);
        ShowRecord(w);
        if (paint)
            QApplication::processEvents();
        i = (i + 1) % names.size();
    }
    // A failed find breaks out of the loop to here, so the family is closed in that case too.
    st.closeFamily();
}

void BM_BookmarksReferencing(benchmark::State& state, const Family* f)
{
    OpenFamily o(f->path);
    for (auto _ : state) {
        const QList<QVariant> refs = o.rs->BookmarksReferencing(f->samples.referenced);
        // The expected count comes with the samples, so a fast but incomplete answer ends the run
        // as an error.
        if (refs.size() != f->samples.referenceCount) {
            state.SkipWithError("a different number of records names the person");
            break;
        }
    }
    state.counters["records"] = f->samples.referenceCount;
}

// The SQL the record store really runs for a find and for the referencing records, caught
// as it runs, with the plans SQLite chooses for it.
int traceStatement(unsigned, void* ctx, void* stmt, void*)
{
    // sqlite3_sql gives the text with its parameters unexpanded, so runs that differ only in bound
    // values become one entry in the set.
    static_cast<QSet<QString>*>(ctx)->insert(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt))));
    return 0;
}

// The 37 searches of a multi-index OR told as one line each for the first and the last.
QString summarisePlan(const QString& plan)
{
    QStringList steps = plan.split(QLatin1Char('\n'));
    // Without the INDEX lines the searches stand next to each other, which the index arithmetic
    // below relies on. The "MULTI-INDEX OR" heading does not start with "INDEX " and stays.
    steps.removeIf([](const QString& s) { return s.startsWith(QLatin1String("INDEX ")); });
    const auto searches = std::count_if(steps.begin(), steps.end(), [](const QString& s) { return s.startsWith(QLatin1String("SEARCH ")); });
    if (searches > 3) {
        const auto first = std::find_if(steps.begin(), steps.end(), [](const QString& s) { return s.startsWith(QLatin1String("SEARCH ")); });
        const qsizetype at = first - steps.begin();
        // With the heading at 0 and 37 searches, `at` is 1 and the last search is steps[37].
        // Removing 36 lines from 2 on leaves the first search, and the summary line goes in at 2.
        // The last line is copied before the removal deletes it.
        const QString last = steps[at + searches - 1];
        steps.remove(at + 1, searches - 1);
        steps.insert(at + 1, QStringLiteral("... %1 index searches in all, the last: %2").arg(searches).arg(last));
    }
    return steps.join(QLatin1String("\n  "));
}

void reportPlans(const Family& f)
{
    OpenFamily o(f.path);
    QSet<QString> seen;
    sqlite3_trace_v2(sqliteHandle(*o.db), SQLITE_TRACE_STMT, traceStatement, &seen);
    FindIndividual(*o.rs, f.samples.existing.front());
    o.rs->BookmarksReferencing(f.samples.referenced);
    // Tracing has to end before QueryPlan uses the same connection, or its statements could be
    // added to `seen` while the loop below walks it.
    sqlite3_trace_v2(sqliteHandle(*o.db), 0, nullptr, nullptr);
    for (const QString& sql : seen) {
        // The fold function marks the find and " OR " the reference search. A statement with both
        // counts as a find, and one with neither is skipped.
        const bool find = sql.contains(QLatin1String(schema::FoldFunction));
        const bool refs = sql.contains(QLatin1String(" OR "));
        if (!find && !refs)
            continue;
        const QString plan = QueryPlan(*o.db, sql);
        // Judged on the full plan, since summarisePlan drops lines. A single SCAN spoils the
        // reference search even if its other branches use indexes.
        const bool good = find ? plan.contains(QLatin1String("USING INDEX IndividualNameFolded"))
                               : plan.startsWith(QLatin1String("MULTI-INDEX OR")) && !plan.contains(QLatin1String("SCAN "));
        std::printf("Plan at %d, %s: %s\n  %s\n", f.n, find ? "FindIndividual" : "BookmarksReferencing",
                    good ? "uses the indexes" : "WARNING: does not use the indexes", qPrintable(summarisePlan(plan)));
    }
    std::fflush(stdout);
}

// Only registers: the runs start in RunBenchmarks, so `f` must stay valid until that returns.
void registerAt(const Family* f)
{
    const std::string n = std::to_string(f->n);
    benchmark::RegisterBenchmark(("OpenDatabase/" + n).c_str(), BM_OpenDatabase, f)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("FindIndividual/hit/" + n).c_str(), BM_FindIndividual, f, true)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("FindIndividual/miss/" + n).c_str(), BM_FindIndividual, f, false)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("RecordRead/" + n).c_str(), BM_RecordRead, f)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("ShowRecord/" + n).c_str(), BM_ShowRecord, f, false)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("ShowRecord/painted/" + n).c_str(), BM_ShowRecord, f, true)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BookmarksReferencing/" + n).c_str(), BM_BookmarksReferencing, f)->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which chooses its platform plugin during construction.
    UseOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    // Held by pointer so that a growing vector never moves a Family whose address the registered
    // benchmarks already hold.
    std::vector<std::unique_ptr<Family>> families;
    for (int n : BenchSizes(&argc, argv)) {
        auto f = std::make_unique<Family>();
        f->n = n;
        f->path = FamilyFixture(n);
        f->samples = SampleFamily(f->path);
        reportPlans(*f);
        registerAt(f.get());
        families.push_back(std::move(f));
    }
    // Recorded with the results because painting times depend on the platform plugin. The name is
    // known only once the application object exists.
    benchmark::AddCustomContext("qt_platform", QGuiApplication::platformName().toStdString());
    return RunBenchmarks(argc, argv);
}
