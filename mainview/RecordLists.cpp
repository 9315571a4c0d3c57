/*
 * Reads the main window's relation lists as text and hands the newest line on to be stored. The
 * two Save functions pass on the last line only, so a new name must already stand at the end of
 * its list when they run.
 */
#include "mainview/RecordLists.h"

#include "mainview/MainView.h"
#include "family/Children.h"
#include "family/RelationGroups.h"
#include "family/Siblings.h"

#include <QListWidget>

bool ListContains(const QString& name, const QListWidget* list)
{
    if (list->count() == 0)
        return false;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == name)
            return true;
    return false;
}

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
    // The current row can stay set after its selection is gone, so it counts only while selected.
    const int row = list->currentRow();
    if (row >= 0 && list->item(row)->isSelected())
        return row;
    const auto picked = list->selectedItems();
    return picked.isEmpty() ? -1 : list->row(picked.first());
}

void SaveSiblingList(MainView& f) { familyops::AddToSiblingList(f.state().store(), LastLineOf(f.listSibling)); }
void SaveChildList(MainView& f) { familyops::AddToChildList(f.state().store(), LastLineOf(f.listChild)); }
