#pragma once
// What every benchmark program shares: its command line and where its windows go.
#include <QString>

// Without an X or Wayland display, windows are made on Qt's offscreen platform, so the
// benchmarks also run on a machine without one. Call before creating the QApplication.
void UseOffscreenWithoutDisplay();

// Runs the benchmarks registered so far under Google Benchmark's own command line
// (--benchmark_filter, --benchmark_format=json, ...); returns the exit code.
int RunBenchmarks(int argc, char** argv);

// The plan SQLite reports for `sql` (EXPLAIN QUERY PLAN), one step a line.
class Database;
QString QueryPlan(const Database& db, const QString& sql);
