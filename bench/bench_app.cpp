// The program as a whole, each measurement in a fresh process of its own:
//  - start to main window shown: from starting the process to the main window's first
//    paint, as app/main.cpp starts it (QApplication, icon, frmMain, show);
//  - memory with the family open: the resident set after OpenDB, a FindIndividual and
//    ShowRecord in the shown main window (the time column is OpenDB to the new record painted).
// The same executable is started again as the child with --child-... arguments.
#include "mainview/AppState.h"
#include "mainview/Module1.h"
#include "app/Picture.h"
#include "app/frmMain.h"
#include "bench/family/BenchRunner.h"
#include "bench/family/FamilyFixture.h"
#include "db/NameLookups.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Calls `then` once, after the window's first paint has been flushed.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* w, std::function<void()> then) : then_(std::move(then)) { w->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && then_) {
            QTimer::singleShot(0, std::exchange(then_, nullptr));
            o->removeEventFilter(this);
        }
        return false;
    }

private:
    std::function<void()> then_;
};

qint64 statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

int childStartup(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lineary"));
    QApplication::setWindowIcon(QIcon(LinearyPicture(64)));
    AppState state;
    frmMain w(state);
    FirstPaint painted(&w, [] {
        say("shown");
        std::_Exit(0); // the parent has its figure; tearing down is not part of it
    });
    w.show();
    return app.exec();
}

int childMemory(int argc, char** argv, const QString& path, const QString& name)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lineary"));
    QApplication::setWindowIcon(QIcon(LinearyPicture(64)));
    AppState state;
    frmMain w(state);
    QElapsedTimer clock;
    qint64 before = 0;
    std::unique_ptr<FirstPaint> repainted;
    FirstPaint shown(&w, [&] {
        before = statusKb("VmRSS");
        clock.start();
        if (!w.OpenDB(path) || !FindIndividual(*state.rsIndividual, name)) {
            say("error");
            std::_Exit(1);
        }
        ClearRecordView(w);
        ShowRecord(w);
        EnableRecordControls(w);
        w.update();
        repainted = std::make_unique<FirstPaint>(&w, [&] {
            say(std::to_string(clock.nsecsElapsed()) + " " + std::to_string(before) + " " + std::to_string(statusKb("VmRSS")) + " "
                + std::to_string(statusKb("VmHWM")));
            std::_Exit(0);
        });
    });
    w.show();
    return app.exec();
}

// Starts this program again with `args` and returns what it wrote up to its first line
// break, with the time from the start to that line.
struct ChildAnswer {
    std::string line;
    double seconds = 0;
};

ChildAnswer runChild(const std::vector<std::string>& args)
{
    int out[2];
    if (::pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    static char self[] = "/proc/self/exe";
    argv.push_back(self);
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ChildAnswer answer;
    if (rc == 0) {
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            answer.line += c;
        answer.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ::close(out[0]);
    return answer;
}

void BM_StartToMainWindowShown(benchmark::State& state)
{
    for (auto _ : state) {
        const ChildAnswer a = runChild({"--child-startup"});
        if (a.line != "shown") {
            state.SkipWithError("the program did not show its main window");
            break;
        }
        state.SetIterationTime(a.seconds);
    }
}

void BM_MemoryWithFamilyOpen(benchmark::State& state, int n)
{
    const QString path = FamilyFixture(n);
    const std::string name = SampleFamily(path, 2).existing.value(1).toStdString();
    double before = 0, rss = 0, peak = 0;
    for (auto _ : state) {
        const ChildAnswer a = runChild({"--child-memory", path.toStdString(), name});
        long long ns = 0, b = 0, r = 0, h = 0;
        if (std::sscanf(a.line.c_str(), "%lld %lld %lld %lld", &ns, &b, &r, &h) != 4) {
            state.SkipWithError("the program did not open the family");
            break;
        }
        state.SetIterationTime(static_cast<double>(ns) / 1e9);
        before = static_cast<double>(b) / 1024;
        rss = static_cast<double>(r) / 1024;
        peak = static_cast<double>(h) / 1024;
    }
    state.counters["RSS_MB"] = rss;
    state.counters["before_open_MB"] = before;
    state.counters["peak_MB"] = peak;
}

} // namespace

int main(int argc, char** argv)
{
    UseOffscreenWithoutDisplay();
    if (argc >= 2 && std::strcmp(argv[1], "--child-startup") == 0)
        return childStartup(argc, argv);
    if (argc >= 4 && std::strcmp(argv[1], "--child-memory") == 0)
        return childMemory(argc, argv, QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]));

    benchmark::RegisterBenchmark("StartToMainWindowShown", BM_StartToMainWindowShown)
        ->UseManualTime()
        ->Iterations(10)
        ->Unit(benchmark::kMillisecond);
    for (int n : BenchSizes(&argc, argv)) {
        FamilyFixture(n);
        benchmark::RegisterBenchmark(("MemoryWithFamilyOpen/" + std::to_string(n)).c_str(), BM_MemoryWithFamilyOpen, n)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    benchmark::AddCustomContext("qt_platform", platform ? platform : (std::getenv("DISPLAY") ? "xcb" : "default"));
    return RunBenchmarks(argc, argv);
}
