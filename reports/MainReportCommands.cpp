// The main window's report commands.
#include "app/frmMain.h"

void frmMain::mnuDetail_Click() {}
void frmMain::munBirthday_Click() {}
