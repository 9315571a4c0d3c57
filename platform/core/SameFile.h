#pragma once
#include <QString>

// True when both names lead to the same file: the same file system object for names that
// exist (through symbolic and hard links, "." and ".." parts and the file system's own
// letter case), the same canonical path otherwise.
bool SameFile(const QString& a, const QString& b);
