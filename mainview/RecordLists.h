#pragma once
// Relation lists of the main window: read line by line, and written to the individual's
// slots.
#include <QString>
#include <QStringList>

class QListWidget;
class MainView;

// True when a line of the list equals the name exactly (letter case and blanks count).
bool ListContains(const QString& name, const QListWidget* list);
// Line i of the list, or empty text when the list has no such line (an empty parent list
// reads as two empty lines).
QString LineOf(const QListWidget* list, int i);
QString LastLineOf(const QListWidget* list);
QStringList LinesOf(const QListWidget* list);
// The selected line's index, or -1 when no line is selected.
int SelectedRow(const QListWidget* list);

// Writes listSibling (listChild) into the current record from Sibling1 (Child1) on;
// slots past the list's last line keep what they held.
void SaveSiblingList(MainView& f);
void SaveChildList(MainView& f);
