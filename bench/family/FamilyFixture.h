#pragma once
// Family files for the benchmarks, generated once per size and kept between runs.
#include <QString>
#include <QStringList>
#include <vector>

// Where the generated families are kept: $LINEARY_BENCH_DIR, else /tmp/lineary-bench.
QString BenchDir();

// The path of a family of n people (seed 1), generated on first use. A family is written
// under a temporary name and renamed when complete, so an interrupted run leaves nothing
// half-made behind. The file name carries the generator's version: a changed generator
// makes new files. Progress goes to stderr. Throws DbError when it cannot be written.
QString FamilyFixture(int n);

// Names to look up in a family, read from the file itself (without locking it).
struct FamilySamples {
    QStringList existing;   // names of records spread evenly over the file
    QStringList missing;    // names no record has, letter case ignored
    QString referenced;     // a person named by parents, spouses, children and siblings
    int referenceCount = 0; // how many records name `referenced`
};
FamilySamples SampleFamily(const QString& path, int count = 1000);

// The family sizes to measure: 10,000 and 100,000, and 1,000,000 when the command line
// holds --large (removed from argv here) or LINEARY_BENCH_LARGE is set to 1.
std::vector<int> BenchSizes(int* argc, char** argv);
