#pragma once
// The family check: reads every record once (two scans of the store) and finds what keeps
// a family from being sound: relations stored on one side only, names in relation slots
// that match a record only when letter case or blanks are ignored, names without a record,
// people named in their own slots, repeated names and parent cycles, gaps in relation
// groups, dates that contradict each other or are no dates, and names of a bad form.
// It only reads; Repair.h mends.
#include "check/Finding.h"

#include <functional>

class RecordStore;

namespace familycheck {

// Called now and then with the share done (0..100); returning false stops the check.
using Progress = std::function<bool(int percent)>;

struct Report {
    std::vector<Finding> findings;
    qint64 people = 0;
    bool cancelled = false; // stopped by Progress; the findings are then incomplete
};

// Throws DbError when the store cannot be read.
Report Check(RecordStore& store, const Progress& progress = {});

} // namespace familycheck
