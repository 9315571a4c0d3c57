#pragma once
// What the family check finds, and what a repair may do about it.
#include "db/RecordStore.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace familycheck {

// The one change that mends a finding, when it has one right answer.
struct Mend {
    enum class Op {
        None,       // nothing to write: `why` says why it is left
        Rewrite,    // slot `column` of `record` holds `expected`: write `text`, the record's own name
        CloseGaps,  // the group starting at `column` of `record`: names moved up, marriage dates with them
        AddToGroup, // `text` into the first free slot of the group starting at `column` (with `start`, `end` for spouses)
        SetParent,  // Father or Mother (`column`) of `record`, now unset, becomes `text`
        CopyDate,   // the marriage date column `column` of `record`, now Null, becomes `start`; its spouse slot holds `expected`
    };
    Op op = Op::None;
    RecordId record = 0;
    int column = 0;
    QString text;
    QString expected;
    QVariant start, end;
    QString why;
};

struct Finding {
    enum class State {
        Found,
        Mended,
        Left
    };

    QString kind;             // a short code: "one-sided", "gap", "case-twins" ...
    bool information = false; // reported, but not a fault: it never keeps a family from being sound
    QStringList people;       // the names involved, the record that holds the problem first
    QString problem;          // what is wrong, as a sentence
    Mend mend;
    State state = State::Found;
    QString done; // after a repair: what was done, or why it was left
};

// True when some finding is a fault that is still there.
bool FaultsRemain(const std::vector<Finding>& findings);
// True when a repair would write something.
bool AnythingToMend(const std::vector<Finding>& findings);

} // namespace familycheck
