#include "mainview/RecordLists.h"

#include "mainview/MainView.h"
#include "family/Children.h"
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

static QStringList linesOf(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

void SaveSiblingList(MainView& f) { familyops::SaveSiblings(f.state().store(), linesOf(f.listSibling)); }
void SaveChildList(MainView& f) { familyops::SaveChildren(f.state().store(), linesOf(f.listChild)); }
