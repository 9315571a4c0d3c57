// The main window's "Kin Chart" command.
#include "app/frmMain.h"
#include "chart/frmChart.h"

void frmMain::mnuViewChart_Click()
{
    if (!state().familyOpen() || !rs().hasCurrent())
        return;
    // A fresh window every time: each opening starts from the main window's individual.
    frmChart chart(*this);
    chart.exec();
}
