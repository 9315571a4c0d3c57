#pragma once
// The program directory: the one fixed place for the template, the work file, the report
// templates and the help. Tests point it at a folder of their own.
#include <QString>

QString ProgramDirectory();
// Joins a bare file name to the program directory with "/".
QString ProgramFile(const QString& name);
void SetProgramDirectory(const QString& dir); // empty: back to the executable's folder
