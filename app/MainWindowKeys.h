#pragma once
// Enter and Space in the main window. A main window has no default button of its own, so
// Enter that no box or list takes for itself presses "In&dividual" (a focused button takes
// it itself, as a dialog's would), and Enter or Space on a selected line of a relation
// list walks to that relative, as a double-click does.
class frmMain;

void InstallMainWindowKeys(frmMain& w);
