#pragma once
// Driving the family member list as the user does: a click on a line, and what it lists.
#include "individuals/frmListIndividual.h"

#include <QListView>
#include <QStringList>
#include <QTest>

// Highlights the line at `row` with a click of the mouse.
inline void clickRow(frmListIndividual& l, int row)
{
    const QPoint at = l.listIndividual->visualRect(l.listIndividual->model()->index(row, 0)).center();
    QTest::mouseClick(l.listIndividual->viewport(), Qt::LeftButton, {}, at);
}

// The names the list shows so far, in order.
inline QStringList listed(const frmListIndividual& l)
{
    QStringList out;
    for (int i = 0; i < l.nameCount(); ++i)
        out << l.nameAt(i);
    return out;
}
