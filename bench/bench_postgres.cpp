// The record store on a local PostgreSQL server beside the same family as a file, at
// 10,000 and 100,000 people (1,000,000 with --large): open, find, the kin chart, delete with
// reference removal, and the member list's read of every name. The server is one of the
// test rig's own (tests/support/PgTestServer: a private socket, fsync off), here also on a
// TCP port of 127.0.0.1, and the family is the generated family copied onto it with
// lineary-cli copy's own function. LINEARY_BENCH_PG_SETTINGS="name=value ..." gives the
// server further settings (fsync=on for deletes that reach the disk).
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
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Family {
    int n;
    QString store; // "sqlite", "postgresql" (the socket) or "postgresql-tcp"
    QString location;
    FamilySamples samples;
    QStringList toDelete;               // each deleted once, in turn, over every run
    std::shared_ptr<qsizetype> deleted; // shared by the addresses of one family on the server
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
// transaction, the person current as at the window (the find is not timed). Each
// iteration deletes another person, never one deleted before: a run that ran out of
// them fails instead of timing deletes of nobody.
void BM_Delete(benchmark::State& state, const Family* f)
{
    OpenFamily o(f->location);
    qsizetype& next = *f->deleted;
    for (auto _ : state) {
        state.PauseTiming();
        const bool found = next < f->toDelete.size() && FindIndividual(*o.rs, f->toDelete[next]);
        state.ResumeTiming();
        if (!found) {
            state.SkipWithError("no person left to delete");
            break;
        }
        familyops::DeleteIndividual({*o.db, *o.rs}, f->toDelete[next++]);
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

// What the member list reads before its window shows.
void BM_MemberListFirstSlice(benchmark::State& state, const Family* f)
{
    OpenFamily o(f->location);
    for (auto _ : state) {
        qint64 names = 0;
        o.rs->NamesAfter(0, 2048, [&](qint64, QStringView) { ++names; });
        benchmark::DoNotOptimize(names);
    }
}

void registerAt(const Family* f)
{
    const std::string n = "/" + f->store.toStdString() + "/" + std::to_string(f->n);
    benchmark::RegisterBenchmark(("Open" + n).c_str(), BM_Open, f)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Find" + n).c_str(), BM_Find, f)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Chart" + n).c_str(), BM_Chart, f)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("MemberList" + n).c_str(), BM_MemberList, f)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("MemberListSlices" + n).c_str(), BM_MemberListSlices, f)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("MemberListFirstSlice" + n).c_str(), BM_MemberListFirstSlice, f)->Unit(benchmark::kMillisecond);
}

// After every store's reads of the family: the deletes take names the reads look for.
void registerDeleteAt(const Family* f)
{
    const std::string n = "/" + f->store.toStdString() + "/" + std::to_string(f->n);
    benchmark::RegisterBenchmark(("Delete" + n).c_str(), BM_Delete, f)->Unit(benchmark::kMillisecond)->Iterations(100);
}

// A port of 127.0.0.1 nobody listens on now.
quint16 freeLocalPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    quint16 port = 0;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (s >= 0)
        ::close(s);
    return port;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList settings = qEnvironmentVariable("LINEARY_BENCH_PG_SETTINGS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    PgTestServer::configure(freeLocalPort(), settings);
    benchmark::AddCustomContext("postgresql_settings", (QStringLiteral("fsync=off ") + settings.join(QLatin1Char(' '))).toStdString());
    PgTestServer* server = PgTestServer::instance();
    if (!server) {
        std::fprintf(stderr, "bench_postgres: no PostgreSQL server: %s\n", qPrintable(PgTestServer::unavailableReason()));
        return 0;
    }
    std::vector<std::unique_ptr<Family>> families;
    for (int n : BenchSizes(&argc, argv)) {
        const QString file = FamilyFixture(n);
        const FamilySamples samples = SampleFamily(file, 200);
        const QStringList toDelete = SampleFamily(file, 1000).existing;
        // The deletes change the family: both stores get a copy of their own.
        const QString fileCopy = BenchDir() + QStringLiteral("/pg-bench-copy-%1.mdb").arg(n);
        QFile::remove(fileCopy);
        CopyFamily(file, fileCopy);
        const QString uri = server->uri(QStringLiteral("bench_%1").arg(n));
        PgStore::drop(uri);
        std::fprintf(stderr, "bench_postgres: copying the family of %d to the server\n", n);
        CopyFamily(file, uri);
        const auto onServer = std::make_shared<qsizetype>(0);
        const QString tcp = server->tcpUri(QStringLiteral("bench_%1").arg(n));
        for (const QString& location : {fileCopy, uri, tcp}) {
            if (location.isEmpty())
                continue;
            auto f = std::make_unique<Family>();
            f->n = n;
            f->store = location == fileCopy ? QStringLiteral("sqlite")
                                            : (location == uri ? QStringLiteral("postgresql") : QStringLiteral("postgresql-tcp"));
            f->location = location;
            f->samples = samples;
            f->toDelete = toDelete;
            f->deleted = location == fileCopy ? std::make_shared<qsizetype>(0) : onServer;
            registerAt(f.get());
            families.push_back(std::move(f));
        }
        for (auto it = families.end() - (tcp.isEmpty() ? 2 : 3); it != families.end(); ++it)
            registerDeleteAt(it->get());
    }
    return RunBenchmarks(argc, argv);
}
