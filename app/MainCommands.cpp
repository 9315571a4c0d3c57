// The main window's handlers of the record commands: each hands the window's view to the
// feature that carries the command.
#include "app/frmMain.h"

#include "chart/MainChartCommand.h"
#include "reports/MainReportCommands.h"

void frmMain::mnuViewChart_Click() { ShowKinChart(*this); }

void frmMain::mnuDetail_Click() { ShowDetailedReport(*this); }
void frmMain::munBirthday_Click() { ShowBirthdayReport(*this); }
