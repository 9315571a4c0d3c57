/*
 * Looks a name up in a list box, and writes a list box's lines into consecutive fields of the
 * current record.
 */
#include "app/RecordLists.h"

#include "app/frmMain.h"
#include "db/Schema.h"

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

static void saveList(frmMain& f, const QListWidget* list, int firstColumn)
{
    Recordset& rs = f.rs();
    rs.Edit();
    // Line i goes to column firstColumn + i: three lines from column 5 fill 5, 6 and 7, and
    // columns after those are not touched.
    for (int i = 0; i < list->count(); ++i)
        rs.setField(firstColumn + i, list->item(i)->text());
    rs.Update();
}

void SaveSiblingList(frmMain& f) { saveList(f, f.listSibling, schema::siblingColumn(1)); }
void SaveChildList(frmMain& f) { saveList(f, f.listChild, schema::childColumn(1)); }
