/*
 * Asks the main view's state anew on each call and stores nothing.
 */
#include "reports/ReportDataFile.h"

#include "mainview/MainView.h"

QString ReportDataFile(const MainView& main) { return main.state().familyPath(); }
