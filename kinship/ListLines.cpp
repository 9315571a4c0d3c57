/*
 * Reads the relation lists as text and row numbers; a missing line or selection gives a value, not
 * an error.
 */
#include "kinship/ListLines.h"

#include "family/RelationGroups.h"

#include <QListWidget>

QString LineOf(const QListWidget* list, int i)
{
    if (i < 0 || i >= list->count())
        return QStringLiteral("");
    return familyops::AsStoredText(list->item(i)->text());
}

// An empty list asks for line -1, which LineOf answers with empty text.
QString LastLineOf(const QListWidget* list) { return LineOf(list, list->count() - 1); }

QStringList LinesOf(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

int SelectedRow(const QListWidget* list)
{
    const int row = list->currentRow();
    if (row >= 0 && list->item(row)->isSelected())
        return row;
    // The current row can be unselected, so the first selected line is taken instead.
    const auto picked = list->selectedItems();
    return picked.isEmpty() ? -1 : list->row(picked.first());
}
