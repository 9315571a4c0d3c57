// The individuals' commands at family sizes of 10,000, 100,000 and (with --large) 1,000,000:
//  - deleting an individual as the user does it (DeleteIndividual: the confirmation answered
//    Yes, the record deleted, every reference to the name removed, the main window redrawn);
//  - the family member list: filled with every name while the event loop runs, the longest
//    time the loop was held up meanwhile, a deletion from it, its type-to-find;
//  - the find of the name entry dialog, the first after Open and later ones.
// They work on a copy of the generated family, one per size, as deletion changes it and the
// generated file stays free for other benchmark programs running at the same time.
#include "mainview/AppState.h"
#include "mainview/Module1.h"
#include "app/frmMain.h"
#include "bench/family/BenchRunner.h"
#include "bench/family/FamilyFixture.h"
#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "individuals/Deletion.h"
#include "individuals/frmInput.h"
#include "individuals/frmListIndividual.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Every deletion takes a name of its own, so the runs of one size share these.
constexpr int kDeletionsPerRun = 100;
constexpr int kListDeletionsPerRun = 20;
constexpr int kFindNames = 200;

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

// A sample name no deletion has taken yet; empty when none is left.
QString NextVictim(Family& f)
{
    return f.nextVictim < f.samples.existing.size() ? f.samples.existing[f.nextVictim++] : QString();
}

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
        const QString name = NextVictim(*f);
        if (name.isEmpty()) {
            state.ResumeTiming();
            state.SkipWithError("no names left to delete");
            break;
        }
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

// The event loop as the user's session runs it while the member list opens: a timer that
// fires as often as the loop lets it tells the longest time the loop was held up, and when
// the list first painted names. Runs until the list holds `names` names.
struct ListOpening {
    double filledMs = 0;     // opening the list to every name in it
    double frozenMs = 0;     // the longest time between two turns of the loop
    double namesShownMs = 0; // opening to the first paint of the list with names in it
    int names = 0;
};

class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::function<void()> painted) : painted_(std::move(painted)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted_();
        return false;
    }

private:
    std::function<void()> painted_;
};

ListOpening OpenMemberList(frmMain& w, qint64 names)
{
    ListOpening r;
    QElapsedTimer clock;
    QEventLoop loop;
    qint64 last = 0;
    std::unique_ptr<frmListIndividual> l;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        r.frozenMs = std::max(r.frozenMs, static_cast<double>(now - last) / 1e6);
        last = now;
        if (l && l->nameCount() >= names) {
            r.filledMs = static_cast<double>(now) / 1e6;
            loop.quit();
        }
    });
    QApplication::processEvents();
    clock.start();
    probe.start();
    l = std::make_unique<frmListIndividual>(w, &w);
    PaintWatch watch([&] {
        if (r.namesShownMs == 0 && l->nameCount() > 0)
            r.namesShownMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    });
    l->listIndividual->viewport()->installEventFilter(&watch);
    l->show();
    loop.exec();
    probe.stop();
    // The last turn before the list was complete may not have painted yet.
    QApplication::processEvents();
    if (r.namesShownMs == 0)
        r.namesShownMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    r.names = l->nameCount();
    l->listIndividual->viewport()->removeEventFilter(&watch);
    return r;
}

// One iteration: the list opened and filled with every name while the loop runs. The time
// is opening to the last name; frozen_ms is the longest the loop was held up on the way
// (its median over the iterations), names_shown_ms when the first names were painted.
void BM_MemberListFilled(benchmark::State& state, const Family* f)
{
    MainWindowOn m(f->copy);
    if (!m.ok) {
        state.SkipWithError("the family did not open");
        return;
    }
    const qint64 count = m.w.rs().RecordCount();
    std::vector<double> frozen, shown;
    int names = 0;
    for (auto _ : state) {
        const ListOpening r = OpenMemberList(m.w, count);
        state.SetIterationTime(r.filledMs / 1e3);
        frozen.push_back(r.frozenMs);
        shown.push_back(r.namesShownMs);
        names = r.names;
    }
    if (names != count)
        state.SkipWithError("the list does not hold every name");
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["names"] = names;
    state.counters["frozen_ms"] = median(frozen);
    state.counters["names_shown_ms"] = median(shown);
}

// A list in its delete use, every name loaded.
struct FilledList {
    std::unique_ptr<frmListIndividual> l;
    FilledList(MainWindowOn& m, bool deleteUse)
    {
        m.st.DeleteMode = deleteUse ? QStringLiteral("DeleteRec") : QString();
        l = std::make_unique<frmListIndividual>(m.w, &m.w);
        l->show();
        const qint64 count = m.w.rs().RecordCount();
        QElapsedTimer waited;
        waited.start();
        while (l->nameCount() < count && waited.elapsed() < 60000)
            QApplication::processEvents();
        QApplication::processEvents();
    }
    int rowOf(const QString& name) const
    {
        for (int r = 0; r < l->nameCount(); ++r)
            if (l->nameAt(r) == name)
                return r;
        return -1;
    }
};

// One iteration: Delete pressed on a highlighted name in the member list, the deletion
// answered Yes, until the list and the main window show the result (the loop's next turn,
// where the view lays out again, included).
void BM_MemberListDelete(benchmark::State& state, Family* f)
{
    MainWindowOn m(f->copy);
    if (!m.ok) {
        state.SkipWithError("the family did not open");
        return;
    }
    FilledList list(m, true);
    msgbox_test::enable();
    for (auto _ : state) {
        state.PauseTiming();
        const QString name = NextVictim(*f);
        if (name.isEmpty()) {
            state.ResumeTiming();
            state.SkipWithError("no names left to delete");
            break;
        }
        const int row = list.rowOf(name);
        const int before = list.l->nameCount();
        list.l->listIndividual->setCurrentIndex(list.l->listIndividual->model()->index(row, 0));
        msgbox_test::clear();
        state.ResumeTiming();
        list.l->cDelete->click();
        QApplication::processEvents();
        state.PauseTiming();
        if (row < 0 || list.l->nameCount() != before - 1 || list.rowOf(name) >= 0)
            state.SkipWithError("the name did not leave the list");
        state.ResumeTiming();
    }
    msgbox_test::disable();
}

// A letter no name starts with, letter case ignored.
QString LetterNobodyStartsWith(const frmListIndividual& l)
{
    QString taken;
    for (int r = 0; r < l.nameCount(); ++r) {
        const QString n = l.nameAt(r);
        if (!n.isEmpty() && !taken.contains(n.at(0).toCaseFolded()))
            taken += n.at(0).toCaseFolded();
    }
    for (QChar c : QStringLiteral("qxzyjwvukohgfedcba"))
        if (!taken.contains(c))
            return QString(c).toUpper();
    return {};
}

// One iteration: a letter typed into the list (the view's type-to-find): `miss`, a letter
// no name starts with; `hit`, the first two letters of a sample name far down the list.
void BM_MemberListTypeToFind(benchmark::State& state, const Family* f, bool hit)
{
    MainWindowOn m(f->copy);
    if (!m.ok) {
        state.SkipWithError("the family did not open");
        return;
    }
    FilledList list(m, false);
    QListView* view = list.l->listIndividual;
    const QString miss = LetterNobodyStartsWith(*list.l);
    if (!hit && miss.isEmpty()) {
        state.SkipWithError("every letter starts a name");
        return;
    }
    QStringList prefixes;
    for (const QString& name : f->samples.existing)
        prefixes << name.left(2).toLower();
    qsizetype i = 0;
    bool landed = true;
    for (auto _ : state) {
        const QString text = hit ? prefixes[i++ % prefixes.size()] : miss;
        view->keyboardSearch(text);
        state.PauseTiming();
        const QModelIndex at = view->currentIndex();
        if (hit)
            landed = landed && at.isValid() && at.data().toString().startsWith(text, Qt::CaseInsensitive);
        else
            landed = landed && !(at.isValid() && at.data().toString().startsWith(text, Qt::CaseInsensitive));
        // The next letter starts a search of its own from the top.
        view->keyboardSearch(QString());
        view->setCurrentIndex(view->model()->index(0, 0));
        QApplication::processEvents();
        state.ResumeTiming();
    }
    if (!landed)
        state.SkipWithError(hit ? "a search did not land on a name it starts" : "a search landed on a name");
}

// One iteration: OK in the name entry dialog in its find mode, for a sample name: the find
// and the main window showing the person. `first` opens the family again before each one.
void BM_FindAtTheWindow(benchmark::State& state, const Family* f, bool first)
{
    auto m = std::make_unique<MainWindowOn>(f->copy);
    if (!m->ok) {
        state.SkipWithError("the family did not open");
        return;
    }
    qsizetype i = 0;
    bool found = true;
    for (auto _ : state) {
        state.PauseTiming();
        if (first) {
            m.reset();
            m = std::make_unique<MainWindowOn>(f->copy);
        }
        // From the end of the samples: the deletions take theirs from the front.
        const QString name = f->samples.existing[f->samples.existing.size() - 1 - i++ % kFindNames];
        m->st.InputMode = QStringLiteral("FindRec");
        frmInput d(m->w);
        d.tInputName->setText(name);
        state.ResumeTiming();
        d.cOK_Click();
        state.PauseTiming();
        found = found && m->w.tName->text() == name;
        state.ResumeTiming();
    }
    if (!found)
        state.SkipWithError("a find did not show the person");
}

void registerAt(Family* f)
{
    const std::string n = std::to_string(f->n);
    benchmark::RegisterBenchmark(("DeleteIndividual/" + n).c_str(), BM_DeleteIndividual, f)
        ->Iterations(kDeletionsPerRun)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("MemberListFilled/" + n).c_str(), BM_MemberListFilled, f)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("MemberListDelete/" + n).c_str(), BM_MemberListDelete, f)
        ->Iterations(kListDeletionsPerRun)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("MemberListTypeToFind/miss/" + n).c_str(), BM_MemberListTypeToFind, f, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("MemberListTypeToFind/hit/" + n).c_str(), BM_MemberListTypeToFind, f, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("FindAtTheWindow/first/" + n).c_str(), BM_FindAtTheWindow, f, true)
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("FindAtTheWindow/later/" + n).c_str(), BM_FindAtTheWindow, f, false)
        ->Unit(benchmark::kMillisecond);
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
