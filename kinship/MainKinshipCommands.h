#pragma once
// The main window's relation commands: parents, brothers and sisters, children, spouses
// and their marriage periods. Each first checks the window's list against its limit.
class MainView;

void AddParentsCommand(MainView& main);
void AddSiblingCommand(MainView& main);
void AddChildCommand(MainView& main);
void AddSpouseCommand(MainView& main);
// Adds or changes the marriage period of the spouse selected in the window.
void EditPeriodCommand(MainView& main);
