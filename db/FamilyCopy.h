#pragma once
// A whole family copied into a new one: a file to a server, a server to a file, or between
// two of either. The copy is one bulk load, so it is all or nothing: a failure or a cancel
// leaves no target behind (a file target is written beside and renamed into place, a
// server's family is made inside the one transaction that loads it).
#include <QString>
#include <functional>

// Told how many of `total` records are copied; answers false to cancel.
using CopyProgress = std::function<bool(qint64 done, qint64 total)>;

// Throws DbError: the source cannot be read, the target exists or cannot be made, the
// target refuses a value (a server's date column takes only dates), or Cancelled.
// Returns the number of records copied.
// A file target that exists is replaced (once the copy is complete) only with `replace`.
qint64 CopyFamily(const QString& from, const QString& to, const CopyProgress& progress = {}, bool replace = false);
