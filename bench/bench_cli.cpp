// lineary-cli as a user runs it, on the generated families: each iteration starts the
// program built beside this benchmark as a process of its own, so that the time is the
// whole run (start, open, work, exit) and the memory is that run's own peak resident set
// (`peak_MB`), not what earlier benchmarks of this process left behind.
//
//   List/N               lineary-cli list FAMILY > /dev/null
//   Export/5.5.1/N       lineary-cli export FAMILY OUT.ged --force
//   Export/7.0/N         the same with --gedcom 7.0
//   DetailedReport/N     lineary-cli report detailed FAMILY -o OUT.pdf --force (the report
//                        of every member, sorted by name; the window's report is the same
//                        engine and layout)
#include "bench/family/BenchRunner.h"
#include "bench/family/FamilyFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct RunResult {
    bool ok = false;
    double seconds = 0;
    double peakMB = 0;
};

// Runs lineary-cli with `args`, its standard output thrown away.
RunResult runCli(const std::vector<std::string>& args)
{
    const std::string program = (QCoreApplication::applicationDirPath() + QStringLiteral("/lineary-cli")).toStdString();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    RunResult r;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return r;
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peakMB = static_cast<double>(usage.ru_maxrss) / 1024; // kilobytes on Linux
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

void BM_Cli(benchmark::State& state, std::vector<std::string> args, std::string output)
{
    double peak = 0;
    for (auto _ : state) {
        const RunResult r = runCli(args);
        if (!r.ok) {
            state.SkipWithError("lineary-cli failed");
            break;
        }
        state.SetIterationTime(r.seconds);
        peak = r.peakMB;
    }
    state.counters["peak_MB"] = peak;
    if (!output.empty())
        QFile::remove(QString::fromStdString(output));
}

void registerAt(int n)
{
    const std::string family = FamilyFixture(n).toStdString();
    const std::string size = std::to_string(n);
    const std::string dir = BenchDir().toStdString();
    auto add = [](const std::string& name, std::vector<std::string> args, const std::string& output) {
        benchmark::RegisterBenchmark(name.c_str(), BM_Cli, std::move(args), output)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    };
    add("List/" + size, {"list", family}, {});
    const std::string ged = dir + "/bench-cli-" + size + ".ged";
    add("Export/5.5.1/" + size, {"export", family, ged, "--force"}, ged);
    add("Export/7.0/" + size, {"export", family, ged, "--gedcom", "7.0", "--force"}, ged);
    const std::string pdf = dir + "/bench-cli-" + size + ".pdf";
    add("DetailedReport/" + size, {"report", "detailed", family, "-o", pdf, "--force"}, pdf);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (int n : BenchSizes(&argc, argv))
        registerAt(n);
    return RunBenchmarks(argc, argv);
}
