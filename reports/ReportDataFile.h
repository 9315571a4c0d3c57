#pragma once
// The family file a report reads: the work file of the unsaved new family (the main
// window's caption then ends in "Untitled.mdb" and is that file's path), else the file
// last chosen in the main window's Open or Save as dialog.
#include <QString>

class frmMain;

QString ReportDataFile(const frmMain& main);
