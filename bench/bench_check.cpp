// The family check at family sizes of 10,000, 100,000 and (with --large) 1,000,000: one
// iteration opens the generated family to read and checks every record. A generated family
// is sound, so any finding fails the run: it is a fault of the checker or the generator.
#include "bench/family/BenchRunner.h"
#include "bench/family/FamilyFixture.h"
#include "check/Checker.h"
#include "db/RecordStore.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <sys/resource.h>

namespace {

struct Family {
    int n;
    QString path;
};

double peakMegabytes()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void BM_Check(benchmark::State& state, const Family* f)
{
    for (auto _ : state) {
        auto store = recordstore::open(f->path, recordstore::Access::Read);
        const familycheck::Report r = familycheck::Check(*store);
        if (!r.findings.empty()) {
            const familycheck::Finding& first = r.findings.front();
            state.SkipWithError(qPrintable(QStringLiteral("%1 findings, the first: %2: %3").arg(r.findings.size()).arg(first.kind, first.problem)));
            break;
        }
        benchmark::DoNotOptimize(r.people);
    }
    // The process's peak so far: run one size alone (--benchmark_filter) for its own figure.
    state.counters["peak_MB"] = peakMegabytes();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::unique_ptr<Family>> families;
    for (int n : BenchSizes(&argc, argv)) {
        auto f = std::make_unique<Family>();
        f->n = n;
        f->path = FamilyFixture(n);
        benchmark::RegisterBenchmark(("Check/" + std::to_string(n)).c_str(), BM_Check, f.get())->Unit(benchmark::kMillisecond);
        families.push_back(std::move(f));
    }
    return RunBenchmarks(argc, argv);
}
