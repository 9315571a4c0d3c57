#pragma once
// The program directory: the one fixed place for the template, the report templates and the
// help, and the folder of the work file. The read-only files lie beside the executable in a
// build or a portable copy, and in the install's share/lineary otherwise. The work file stays
// beside the executable while that folder is writable; an installed program's folder is not,
// so its work file goes to the user's data folder. Tests point the executable's folder at a
// folder of their own.
#include <QString>

// The folder of the read-only program files.
QString ProgramDirectory();
// Joins a bare file name to the program directory with "/".
QString ProgramFile(const QString& name);
// The folder of the work file, created when it is the user's data folder and missing.
QString WorkDirectory();
QString WorkFile(const QString& name);
void SetProgramDirectory(const QString& dir); // empty: back to the executable's folder
