// The main window's report commands.
#include "app/frmMain.h"
#include "reports/frmBirthReport.h"
#include "reports/frmReports.h"

void frmMain::mnuDetail_Click()
{
    frmReports dialog(*this);
    dialog.exec();
}

void frmMain::munBirthday_Click()
{
    frmBirthReport dialog(*this);
    dialog.exec();
}
