#pragma once
// Copying a family file whole, for New (from the template) and Save as.
#include <QString>

// Copies `from` onto `to`, replacing a file of that name only once the copy is complete:
// a failed copy leaves `to` as it was. Returns an empty text on success, otherwise what
// went wrong, naming the file at fault ("/a/b.mdb cannot be written: Permission denied").
QString CopyFamilyFile(const QString& from, const QString& to);
