#pragma once
// Captions that name a list's lines or columns, placed by the list's own metrics so that
// they stay level with what they name at any font and style.
#include <QStringList>

class QLabel;
class QListWidget;
class QWidget;

// Labels beside `list`, one per caption, each level with the line of the same number;
// `list` is sized to show exactly that many lines.
QWidget* LineCaptions(QListWidget* list, const QStringList& captions, QWidget* parent);
// Sets `caption` (a heading above `list` whose words stand over the columns of its fixed
// width lines) in the list's font, its text starting where the lines' text starts.
void AlignColumnCaption(QLabel* caption, const QListWidget* list);
