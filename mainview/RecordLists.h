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

// Adds the last line of listSibling (listChild) after the brothers and sisters (children)
// the current record holds as stored; the other slots keep what they held.
void SaveSiblingList(MainView& f);
void SaveChildList(MainView& f);
