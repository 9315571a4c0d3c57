// The reports at family sizes of 10,000 and 100,000 (and with --large 1,000,000): the
// detailed report of every member, sorted by name, and the birthday report, each made by
// the report engine from its template and written to a PDF, as the command line and the
// file destination do. One iteration is one whole report: reading and ordering the
// family, the measuring pass and writing every page. LongRemarkPdf is the detailed report
// of one member whose remark runs over hundreds of pages, in words, in words with a line
// break every few words, and in one word without blanks.
#include "bench/family/BenchRunner.h"
#include "bench/family/FamilyFixture.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "reports/engine/RangeFormula.h"
#include "reports/engine/ReportEngine.h"
#include "reports/engine/ReportError.h"
#include "reports/render/PageRenderer.h"
#include "reports/render/ReportLayout.h"
#include "reports/render/ReportOutput.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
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

enum class Remark {
    Words,
    Lines,
    NoBlanks
};

// A family of one member with a remark of `chars` characters.
QString longRemarkFamily(int chars, Remark kind)
{
    static const char* const names[] = {"words", "lines", "noblanks"};
    const QString path = QDir(BenchDir()).filePath(QStringLiteral("remark-v1-%1-%2.mdb").arg(chars).arg(QLatin1String(names[static_cast<int>(kind)])));
    if (QFile::exists(path))
        return path;
    QString remark;
    remark.reserve(chars + 16);
    for (int i = 0; remark.size() < chars; ++i) {
        if (kind != Remark::NoBlanks && i > 0)
            remark += kind == Remark::Lines && i % 7 == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
        remark += QStringLiteral("w%1").arg(i, 6, 10, QLatin1Char('0'));
    }
    remark.truncate(chars);
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    {
        auto db = Database::CreateDatabase(part);
        auto rs = db->OpenRecordset(QStringLiteral("Individual"));
        rs->AddNew();
        rs->setField(QStringLiteral("Name"), QStringLiteral("Long Remark"));
        rs->setField(QStringLiteral("Remark"), remark);
        rs->Update();
        rs->Close();
        db->Close();
    }
    QFile::rename(part, path);
    return path;
}

void BM_LongRemark(benchmark::State& state, int chars, Remark kind)
{
    const Family f{chars, longRemarkFamily(chars, kind)};
    BM_Report(state, &f, true);
    state.counters["chars"] = chars;
}

// The window's renderer stops the report when its Cancel is pressed; this one stops it
// half-way through `phase` (in sorting at its eighth step) as a press of Cancel would, and
// the time measured is from that answer until the engine has returned: the report's next
// step, the unwinding and the removal of the PDF begun. The progress window hands out the
// events every 25 ms on top of it.
class StopHalfWay : public ReportRenderer {
public:
    explicit StopHalfWay(ReportPhase phase) : phase_(phase) {}
    bool progress(ReportPhase phase, qsizetype done, qsizetype total) override
    {
        if (stopped.isValid())
            return false;
        const bool now = phase == phase_ && (phase == ReportPhase::Sorting ? ++sortSteps_ >= 8 : done * 2 >= total);
        if (now)
            stopped.start();
        return !now;
    }
    int render(const ReportRun& run) override
    {
        const ReportProgress step = [this](ReportPhase phase, qsizetype done, qsizetype total) { return progress(phase, done, total); };
        ReportLayout layout(run);
        layout.measure(step);
        WriteReportPdf(layout, run.outputFile, run.layout.title, step);
        return layout.pageCount();
    }
    QElapsedTimer stopped;

private:
    ReportPhase phase_;
    int sortSteps_ = 0;
};

void BM_Cancel(benchmark::State& state, const Family* f, ReportPhase phase)
{
    const QString pdf = QDir(BenchDir()).filePath(QStringLiteral("report-cancel-%1.pdf").arg(f->n));
    for (auto _ : state) {
        auto renderer = std::make_unique<StopHalfWay>(phase);
        StopHalfWay* stop = renderer.get();
        ReportEngine engine(std::move(renderer));
        engine.setDestination(ReportEngine::ToFile);
        engine.setOutputFile(pdf);
        engine.setDataFile(0, f->path);
        engine.setTemplateFile(QStringLiteral("Indlist.rpt"));
        engine.setSortField(0, rangeformula::sortField(rangeformula::Order::NameAscending));
        engine.setSelectionFormula(rangeformula::selectionFormula(rangeformula::Range::All));
        bool cancelled = false;
        try {
            engine.setAction(1);
        } catch (const ReportError& e) {
            cancelled = e.isCancelled();
        }
        if (!cancelled || !stop->stopped.isValid() || QFile::exists(pdf)) {
            state.SkipWithError("the report was not stopped, or left its PDF");
            break;
        }
        state.SetIterationTime(static_cast<double>(stop->stopped.nsecsElapsed()) / 1e9);
    }
}

void registerAt(const Family* f)
{
    const std::string n = std::to_string(f->n);
    for (auto [phase, name] : {std::pair{ReportPhase::Reading, "reading"}, std::pair{ReportPhase::Sorting, "sorting"},
                               std::pair{ReportPhase::LayingOut, "laying-out"}, std::pair{ReportPhase::Writing, "writing"}})
        benchmark::RegisterBenchmark(("CancelDetailedReport/" + std::string(name) + "/" + n).c_str(), BM_Cancel, f, phase)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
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
    for (int chars : {200000, 400000, 800000, 1600000, 6400000}) {
        for (auto [kind, name] : {std::pair{Remark::Words, "words"}, std::pair{Remark::Lines, "lines"}, std::pair{Remark::NoBlanks, "noblanks"}})
            benchmark::RegisterBenchmark(("LongRemarkPdf/" + std::to_string(chars) + "/" + name).c_str(), BM_LongRemark, chars, kind)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
    }
    return RunBenchmarks(argc, argv);
}
