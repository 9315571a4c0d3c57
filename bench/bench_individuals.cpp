// The individuals' commands at family sizes of 10,000, 100,000 and (with --large) 1,000,000:
//  - deleting an individual as the user does it (DeleteIndividual: the confirmation answered
//    Yes, the record deleted, every reference to the name removed, the main window redrawn);
//  - the family member list filled with every name (frmListIndividual opened, its names
//    loaded and the window painted).
// Both work on a copy of the generated family, one per size, as deletion changes it and the
// generated file stays free for other benchmark programs running at the same time.
#include "mainview/AppState.h"
#include "mainview/Module1.h"
#include "app/frmMain.h"
#include "bench/family/BenchRunner.h"
#include "bench/family/FamilyFixture.h"
#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "individuals/Deletion.h"
#include "individuals/frmListIndividual.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Every deletion takes a name of its own, so the runs of one size share these.
constexpr int kDeletionsPerRun = 100;

struct Family {
    int n;
    QString path;
    QString copy;
    FamilySamples samples;
    qsizetype nextVictim = 0;
};

// A copy whose pages are on the disk before it is opened: otherwise the first commit
// would pay for writing the whole copy.
QString WorkingCopy(const QString& from, const QTemporaryDir& dir, int n)
{
    const QString to = dir.filePath(QStringLiteral("individuals-work-%1.mdb").arg(n));
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return {};
    QFile f(to);
    if (f.open(QIODevice::ReadWrite))
        ::fsync(f.handle());
    return to;
}

struct MainWindowOn {
    AppState st;
    frmMain w{st};
    bool ok = false;
    explicit MainWindowOn(const QString& path)
    {
        w.show();
        QApplication::processEvents();
        ok = w.OpenDB(path);
        if (ok) {
            ClearRecordView(w);
            ShowRecord(w);
            EnableRecordControls(w);
        }
    }
    ~MainWindowOn() { st.closeFamily(); }
};

void BM_DeleteIndividual(benchmark::State& state, Family* f)
{
    MainWindowOn m(f->copy);
    if (!m.ok) {
        state.SkipWithError("the family did not open");
        return;
    }
    msgbox_test::enable(); // every confirmation takes its default button, Yes
    qint64 references = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (f->nextVictim >= f->samples.existing.size()) {
            state.ResumeTiming();
            state.SkipWithError("no names left to delete");
            break;
        }
        const QString name = f->samples.existing[f->nextVictim++];
        references += m.w.rs().BookmarksReferencing(name).size();
        const qint64 before = m.w.rs().RecordCount();
        msgbox_test::clear();
        state.ResumeTiming();
        DeleteIndividual(m.w, name);
        state.PauseTiming();
        if (m.w.rs().RecordCount() != before - 1)
            state.SkipWithError("the individual was not deleted");
        state.ResumeTiming();
    }
    msgbox_test::disable();
    state.counters["references"] = benchmark::Counter(static_cast<double>(references), benchmark::Counter::kAvgIterations);
}

void BM_MemberListFilled(benchmark::State& state, const Family* f)
{
    MainWindowOn m(f->copy);
    if (!m.ok) {
        state.SkipWithError("the family did not open");
        return;
    }
    int names = 0;
    for (auto _ : state) {
        frmListIndividual l(m.w, &m.w);
        l.show();
        QApplication::processEvents();
        names = l.nameCount();
        state.PauseTiming();
        l.hide();
        state.ResumeTiming();
    }
    if (names != m.w.rs().RecordCount())
        state.SkipWithError("the list does not hold every name");
    state.counters["names"] = names;
}

void registerAt(Family* f)
{
    const std::string n = std::to_string(f->n);
    benchmark::RegisterBenchmark(("DeleteIndividual/" + n).c_str(), BM_DeleteIndividual, f)
        ->Iterations(kDeletionsPerRun)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("MemberListFilled/" + n).c_str(), BM_MemberListFilled, f)->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    UseOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    std::vector<std::unique_ptr<Family>> families;
    QTemporaryDir copies(QDir::tempPath() + QStringLiteral("/lineary-individuals-XXXXXX"));
    for (int n : BenchSizes(&argc, argv)) {
        auto f = std::make_unique<Family>();
        f->n = n;
        f->path = FamilyFixture(n);
        f->samples = SampleFamily(f->path);
        f->copy = WorkingCopy(f->path, copies, n);
        registerAt(f.get());
        families.push_back(std::move(f));
    }
    return RunBenchmarks(argc, argv);
}
