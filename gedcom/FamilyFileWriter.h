#pragma once
// Writes a whole new family file at once. The records go into a temporary file beside
// the target, which the store indexes as it loads them, and the finished file is renamed into place:
// the target never exists half-written, even when the process is killed on the way.
#include "db/FileLock.h"
#include "gedcom/FamilyRows.h"
#include "gedcom/GedcomProgress.h"

#include <QString>
#include <memory>
#include <vector>

class Database;
class NewRow;

namespace gedcom {

class BulkInsertThread;

struct WriteOptions {
    bool replaceExisting = false; // otherwise an existing target is refused
    bool targetLocked = false;    // the caller holds the lock checkTarget gave it
};

// The same, a record at a time, so that a large family never has to be held whole: the
// records are stored as they come, and finish() indexes the file and puts it in place.
// Until then nothing exists but the temporary file, which goes with the builder when it
// is destroyed unfinished (a failure, a cancel). Throws GedcomError.
class FamilyFileBuilder {
public:
    FamilyFileBuilder(const QString& target, const WriteOptions& options);
    ~FamilyFileBuilder();
    FamilyFileBuilder(const FamilyFileBuilder&) = delete;
    FamilyFileBuilder& operator=(const FamilyFileBuilder&) = delete;

    // A record of a family file is stored on a thread of its own while the caller makes
    // the next one; a failure to store it is thrown by a later add() or by finish().
    void add(const PersonRow& row);
    // Waits until the records given so far are stored, and throws the failure of the first
    // that could not be. A caller that fails itself asks first: a record that failed before
    // is the cause to report, as it would have been had the records been stored at once.
    void throwStoreFailure();
    // `progress` gets 70..100 of the whole writing (the records are the first 70).
    void finish(const GedcomProgress& progress = {});

private:
    QString target_, tmp_;
    WriteOptions options_;
    FileLock targetLock_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<NewRow> values_;
    std::unique_ptr<BulkInsertThread> inserts_; // none for a server's family
    bool done_ = false;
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
