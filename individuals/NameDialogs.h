#pragma once
// What other windows use of the individuals' dialogs. Each dialog is modal, loaded afresh
// and unloaded when it closes.
#include <QString>

class MainView;
class QWidget;

// The name entry dialog, in the task that InputMode names.
void ShowNameEntry(MainView& main);

// The sex prompt for the person being created: "Male", "Female", or empty text when none
// was chosen.
QString AskSexOf(MainView& main, QWidget* parent);

// The family member list over `parent`: a picked name goes into the open name dialog's
// box, chosen by InputMode and ParentRole.
void PickFromFamilyList(MainView& main, QWidget* parent);
