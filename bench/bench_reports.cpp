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
    for (int chars : {200000, 400000, 800000, 1600000, 6400000}) {
        for (auto [kind, name] : {std::pair{Remark::Words, "words"}, std::pair{Remark::Lines, "lines"}, std::pair{Remark::NoBlanks, "noblanks"}})
            benchmark::RegisterBenchmark(("LongRemarkPdf/" + std::to_string(chars) + "/" + name).c_str(), BM_LongRemark, chars, kind)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
    }
    return RunBenchmarks(argc, argv);
}
