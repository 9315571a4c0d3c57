#pragma once
// The main window's report commands: each opens its report's dialog over the window.
class MainView;

void ShowDetailedReport(MainView& main);
void ShowBirthdayReport(MainView& main);
