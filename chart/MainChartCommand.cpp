#include "chart/MainChartCommand.h"

#include "chart/frmChart.h"
#include "mainview/MainView.h"

void ShowKinChart(MainView& main)
{
    if (!main.state().familyOpen() || !main.rs().hasCurrent())
        return;
    // A fresh window every time: each opening starts from the main window's individual.
    frmChart chart(main);
    chart.exec();
}
