// The main window's relation commands: parents, brothers and sisters, children, spouses.
#include "app/frmMain.h"

void frmMain::cParents_Click() {}
void frmMain::cSibling_Click() {}
void frmMain::cChild_Click() {}
void frmMain::cSpouse_Click() {}
void frmMain::cHEdit_Click() {}
