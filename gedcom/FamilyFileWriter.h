#pragma once
// Writes a whole new family file at once. The records go into a temporary file beside
// the target, are indexed after the load, and the finished file is renamed into place:
// the target never exists half-written, even when the process is killed on the way.
#include "db/FileLock.h"
#include "gedcom/FamilyRows.h"
#include "gedcom/GedcomProgress.h"

#include <QString>
#include <vector>

namespace gedcom {

struct WriteOptions {
    bool replaceExisting = false; // otherwise an existing target is refused
    bool targetLocked = false;    // the caller holds the lock checkTarget gave it
};

// Throws GedcomError (also for a cancel through `progress`); nothing is left behind then.
// `progress` gets 0..100 of this step.
void writeFamilyFile(const std::vector<PersonRow>& rows, const QString& target, const WriteOptions& options,
                     const GedcomProgress& progress = {});

// Throws GedcomError when `target` cannot be written as a new family file: it exists and
// may not be replaced, it is open in a program, or its folder is missing. An existing file
// that may be replaced is locked as an open family is, until the returned lock goes: a
// program that opens it meanwhile is refused instead of losing the file under it.
[[nodiscard]] FileLock checkTarget(const QString& target, bool replaceExisting);

} // namespace gedcom
