/*
 * Runs each report dialog modally on the stack, so the call returns once the dialog is closed.
 */
#include "reports/MainReportCommands.h"

#include "reports/frmBirthReport.h"
#include "reports/frmReports.h"

void ShowDetailedReport(MainView& main)
{
    frmReports dialog(main);
    dialog.exec();
}

void ShowBirthdayReport(MainView& main)
{
    frmBirthReport dialog(main);
    dialog.exec();
}
