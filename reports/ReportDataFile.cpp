#include "reports/ReportDataFile.h"

#include "app/frmMain.h"

QString ReportDataFile(const frmMain& main) { return main.state().familyPath(); }
