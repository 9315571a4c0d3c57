#pragma once
// Relation lists of the main window and the individual's slots they are written to.
#include <QString>

class QListWidget;
class MainView;

// True when a line of the list equals the name exactly (letter case and blanks count).
bool ListContains(const QString& name, const QListWidget* list);
// Writes listSibling (listChild) into the current record from Sibling1 (Child1) on;
// slots past the list's last line keep what they held.
void SaveSiblingList(MainView& f);
void SaveChildList(MainView& f);
