#pragma once
// The main window's "Kin Chart" command.
class MainView;

// Shows the chart of the individual the window shows; nothing without one.
void ShowKinChart(MainView& main);
