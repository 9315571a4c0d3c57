#pragma once
// File-system work of the database file commands: copying a family file whole, telling
// whether two names are one file, and whether another program holds a family file open.
#include "platform/core/SameFile.h"

#include <QString>

// Copies `from` onto `to`, replacing a file of that name only once the copy is complete:
// a failed copy leaves `to` as it was. Returns an empty text on success, otherwise what
// went wrong, naming the file at fault ("/a/b.mdb cannot be written: Permission denied").
QString CopyFamilyFile(const QString& from, const QString& to);

// True when another open family database (in this or another program) holds the file.
bool FileInUse(const QString& path);
