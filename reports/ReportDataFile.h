#pragma once
// The family file a report reads: the file of the open family, as the store opened it
// (the work file of the unsaved new family included); empty when no family is open.
#include <QString>

class MainView;

QString ReportDataFile(const MainView& main);
