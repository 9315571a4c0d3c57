// The main window's individual commands: adding, finding, deleting, and in-place editing.
#include "app/frmMain.h"

void frmMain::cIndividual_Click() {}
void frmMain::mnuFind_Click() {}
void frmMain::AddPerson() {}
void frmMain::mnuDCRecord_Click() {}
void frmMain::mnuDSRecord_Click() {}
void frmMain::mnuDARecord_Click() {}
void frmMain::cboSex_LostFocus() {}
void frmMain::tBornDate_LostFocus() {}
void frmMain::tBornPlace_LostFocus() {}
void frmMain::tDeadDate_LostFocus() {}
void frmMain::tDeadPlace_LostFocus() {}
void frmMain::tNote_LostFocus() {}

bool frmMain::StorePendingEdit() { return true; }
