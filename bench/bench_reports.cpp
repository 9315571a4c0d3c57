// The reports at family sizes of 10,000 and 100,000 (and with --large 1,000,000): the
// detailed report of every member, sorted by name, and the birthday report, each made by
// the report engine from its template and written to a PDF, as the command line and the
// file destination do. One iteration is one whole report: reading and ordering the
// family, the measuring pass and writing every page.
#include "bench/family/BenchRunner.h"
#include "bench/family/FamilyFixture.h"
#include "reports/engine/RangeFormula.h"
#include "reports/engine/ReportEngine.h"
#include "reports/render/PageRenderer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

struct Family {
    int n;
    QString path;
};

void BM_Report(benchmark::State& state, const Family* f, bool detailed)
{
    const QString pdf = QDir(BenchDir()).filePath(QStringLiteral("report-%1.pdf").arg(f->n));
    int pages = 0;
    for (auto _ : state) {
        ReportEngine engine(MakePageRenderer(nullptr));
        engine.setDestination(ReportEngine::ToFile);
        engine.setOutputFile(pdf);
        engine.setDataFile(0, f->path);
        engine.setTemplateFile(detailed ? QStringLiteral("Indlist.rpt") : QStringLiteral("birthday.rpt"));
        if (detailed)
            engine.setSortField(0, rangeformula::sortField(rangeformula::Order::NameAscending));
        engine.setSelectionFormula(rangeformula::selectionFormula(rangeformula::Range::All));
        try {
            engine.setAction(1);
        } catch (const std::exception&) {
            state.SkipWithError(qPrintable(engine.lastErrorText()));
            break;
        }
        pages = engine.pagesProduced();
    }
    state.counters["pages"] = pages;
    QFile::remove(pdf);
}

void registerAt(const Family* f)
{
    const std::string n = std::to_string(f->n);
    benchmark::RegisterBenchmark(("DetailedReportPdf/" + n).c_str(), BM_Report, f, true)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark(("BirthdayReportPdf/" + n).c_str(), BM_Report, f, false)->Unit(benchmark::kMillisecond)->Iterations(1);
}

} // namespace

int main(int argc, char** argv)
{
    UseOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    std::vector<std::unique_ptr<Family>> families;
    for (int n : BenchSizes(&argc, argv)) {
        auto f = std::make_unique<Family>();
        f->n = n;
        f->path = FamilyFixture(n);
        registerAt(f.get());
        families.push_back(std::move(f));
    }
    return RunBenchmarks(argc, argv);
}
