/*
 * Handles what surrounds the measurements in a benchmark program: a Qt platform that works without
 * a display, the run with its default flags, and a SQLite query plan as text. RunBenchmarks edits
 * its own copy of the argument list, so the caller's array stays as it was. It also shuts the
 * benchmark library down, so it belongs at the end of main.
 */
#include "bench/family/BenchRunner.h"

#include "bench/family/FamilyFixture.h"
#include "db/Database.h"
#include "db/sqlite/SqliteStore.h"

#include <QStringList>
#include <algorithm>
#include <cstring>
#include <vector>
#include <benchmark/benchmark.h>

void UseOffscreenWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int RunBenchmarks(int argc, char** argv)
{
    // Medians of five runs unless the command line asks otherwise: single runs of the
    // shortest operations wander by more than the regressions to be caught.
    std::vector<char*> args(argv, argv + argc);
    // Only the start of an argument is compared, so "--benchmark_repetitions=3" counts as given
    // and keeps the default of five out.
    auto given = [&](const char* flag) {
        return std::any_of(args.begin(), args.end(), [&](const char* a) { return std::strncmp(a, flag, std::strlen(flag)) == 0; });
    };
    static char repetitions[] = "--benchmark_repetitions=5";
    static char aggregates[] = "--benchmark_display_aggregates_only=true";
    if (!given("--benchmark_repetitions")) {
        args.insert(args.begin() + 1, repetitions);
        if (!given("--benchmark_display_aggregates_only") && !given("--benchmark_report_aggregates_only"))
            args.insert(args.begin() + 1, aggregates);
    }
    argc = static_cast<int>(args.size());
    // Added after argc is taken, so the closing null is not counted as an argument.
    args.push_back(nullptr);
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::AddCustomContext("family_files", BenchDir().toStdString());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

QString QueryPlan(const Database& db, const QString& sql)
{
    Statement st(sqliteHandle(db), QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    QStringList steps;
    // Column 3 is the readable detail of a step.
    while (st.step())
        steps << st.columnText(3);
    return steps.join(QLatin1Char('\n'));
}
