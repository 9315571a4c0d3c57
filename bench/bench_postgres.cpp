// The record store on a local PostgreSQL server beside the same family as a file, at
// 10,000 and 100,000 people (1,000,000 with --large): open, find, the kin chart, delete with
// reference removal, and the member list's read of every name. The server is one of the
// test rig's own (tests/support/PgTestServer: a private socket, fsync off), and the family
// is the generated family copied onto it with lineary-cli copy's own function.
#include "bench/family/BenchRunner.h"
#include "bench/family/FamilyFixture.h"
#include "chart/ChartModel.h"
#include "db/Database.h"
#include "db/FamilyCopy.h"
#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "db/postgres/PgStore.h"
#include "family/Individuals.h"
#include "tests/support/PgTestServer.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

struct Family {
    int n;
    QString store; // "sqlite" or "postgresql"
    QString location;
    FamilySamples samples;
};

struct OpenFamily {
    std::unique_ptr<Database> db;
    std::unique_ptr<Recordset> rs;
    explicit OpenFamily(const QString& location)
        : db(Database::OpenDatabase(location)),
          rs(db->OpenRecordset(QStringLiteral("Individual"), 2)) {}
};

void BM_Open(benchmark::State& state, const Family* f)
{
    for (auto _ : state) {
        OpenFamily o(f->location);
        benchmark::DoNotOptimize(o.rs->AbsolutePosition());
        state.PauseTiming();
        o.rs.reset();
        o.db.reset();
        state.ResumeTiming();
    }
}

void BM_Find(benchmark::State& state, const Family* f)
{
    OpenFamily o(f->location);
    qsizetype i = 0;
    for (auto _ : state) {
        if (!FindIndividual(*o.rs, f->samples.existing[i])) {
            state.SkipWithError("a name of the family was not found");
            break;
        }
        i = (i + 1) % f->samples.existing.size();
    }
}

// The kin chart's model around a person: the person's record and every relative's.
void BM_Chart(benchmark::State& state, const Family* f)
{
    OpenFamily o(f->location);
    qsizetype i = 0;
    for (auto _ : state) {
        ChartModel chart;
        if (!chart.LoadChartFor(*o.rs, f->samples.existing[i])) {
            state.SkipWithError("no chart for a name of the family");
            break;
        }
        i = (i + 1) % f->samples.existing.size();
    }
}

// The user's delete: the record and the name out of every record naming it, one
// transaction. Each iteration deletes another sample, so a run changes the family: the
// copy is made afresh for every run.
void BM_Delete(benchmark::State& state, const Family* f)
{
    OpenFamily o(f->location);
    qsizetype i = 0;
    for (auto _ : state) {
        const QString& name = f->samples.existing[i++ % f->samples.existing.size()];
        if (!FindIndividual(*o.rs, name))
            continue;
        familyops::DeleteIndividual({*o.db, *o.rs}, name);
    }
}

void BM_MemberList(benchmark::State& state, const Family* f)
{
    OpenFamily o(f->location);
    for (auto _ : state) {
        qint64 names = 0;
        o.rs->ForEachName([&](QStringView) { ++names; });
        benchmark::DoNotOptimize(names);
    }
}

// The member list's way: slices of 2,048 names after a bookmark, until the family ends.
void BM_MemberListSlices(benchmark::State& state, const Family* f)
{
    OpenFamily o(f->location);
    for (auto _ : state) {
        qint64 after = 0, names = 0;
        while (o.rs->NamesAfter(after, 2048, [&](qint64 bookmark, QStringView) { after = bookmark; ++names; }) > 0) {
        }
        benchmark::DoNotOptimize(names);
    }
}

void registerAt(const Family* f)
{
    const std::string n = "/" + f->store.toStdString() + "/" + std::to_string(f->n);
    benchmark::RegisterBenchmark(("Open" + n).c_str(), BM_Open, f)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Find" + n).c_str(), BM_Find, f)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Chart" + n).c_str(), BM_Chart, f)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Delete" + n).c_str(), BM_Delete, f)->Unit(benchmark::kMillisecond)->Iterations(100);
    benchmark::RegisterBenchmark(("MemberList" + n).c_str(), BM_MemberList, f)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("MemberListSlices" + n).c_str(), BM_MemberListSlices, f)->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PgTestServer* server = PgTestServer::instance();
    if (!server) {
        std::fprintf(stderr, "bench_postgres: no PostgreSQL server: %s\n", qPrintable(PgTestServer::unavailableReason()));
        return 0;
    }
    std::vector<std::unique_ptr<Family>> families;
    for (int n : BenchSizes(&argc, argv)) {
        const QString file = FamilyFixture(n);
        const FamilySamples samples = SampleFamily(file, 200);
        // The deletes change the family: both stores get a copy of their own.
        const QString fileCopy = BenchDir() + QStringLiteral("/pg-bench-copy-%1.mdb").arg(n);
        QFile::remove(fileCopy);
        CopyFamily(file, fileCopy);
        const QString uri = server->uri(QStringLiteral("bench_%1").arg(n));
        PgStore::drop(uri);
        std::fprintf(stderr, "bench_postgres: copying the family of %d to the server\n", n);
        CopyFamily(file, uri);
        for (const QString& location : {fileCopy, uri}) {
            auto f = std::make_unique<Family>();
            f->n = n;
            f->store = location == uri ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
            f->location = location;
            f->samples = samples;
            registerAt(f.get());
            families.push_back(std::move(f));
        }
    }
    return RunBenchmarks(argc, argv);
}
