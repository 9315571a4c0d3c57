#pragma once
// A synthetic family for the benchmarks: n people in generations, every relation written
// on both sides as the program itself writes them (a child's Father/Mother and the
// parents' child slots; spouses both ways with the same marriage dates; brothers and
// sisters both ways), groups without gaps and within the limits of the family file.
#include <QString>
#include <QtGlobal>

struct GenerationStats {
    qint64 people = 0;
    qint64 couples = 0;
    qint64 generations = 0;
    int firstBirthYear = 0;
    int lastBirthYear = 0;
    double buildSeconds = 0;  // the family in memory
    double insertSeconds = 0; // the records, one transaction, no indexes yet
    double indexSeconds = 0;  // BuildIndexes
};

// Writes a new family file at `path` (which must not exist) holding exactly n people.
// The same n and seed always give the same file content. Throws DbError when the file
// cannot be written.
GenerationStats GenerateFamily(const QString& path, int n, quint32 seed = 1);
