// The main window's "Kin Chart" command.
#include "app/frmMain.h"

void frmMain::mnuViewChart_Click() {}
