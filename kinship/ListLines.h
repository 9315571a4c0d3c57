#pragma once
// Reading the main window's relation lists line by line.
#include <QString>
#include <QStringList>

class QListWidget;

// Line i of the list, or empty text when the list has no such line (an empty parent list
// reads as two empty lines).
QString LineOf(const QListWidget* list, int i);
QString LastLineOf(const QListWidget* list);
QStringList LinesOf(const QListWidget* list);
// The selected line's index, or -1 when no line is selected.
int SelectedRow(const QListWidget* list);
