/*
 * Asks for confirmation, deletes through familyops and brings the window into line with the
 * result. The outcome is either a redisplayed individual, an emptied window when no record
 * remains, or an error passed on after the view is restored.
 */
#include "individuals/Deletion.h"

#include "mainview/Module1.h"
#include "mainview/MainView.h"
#include "family/Individuals.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QPushButton>

QVariant DeleteIndividual(MainView& f, const QString& name, const QVariant& record)
{
    // An open dialog becomes the parent, so that the question stands over it and not behind it.
    QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : f.form();
    if (MsgBox(QStringLiteral("Are you sure to delete ") + name + QStringLiteral("'s individual record?"),
               MsgButtons::YesNo, MsgIcon::Exclamation, QStringLiteral("Confirmation of Deletion of Individual Record"), 1,
               parent)
        != MsgResult::Yes)
        return {};

    Recordset& rs = f.rs();
    bool remaining = false;
    QVariant deleted;
    // The bookmark is taken before the deletion, since the name can no longer lead to the record
    // afterwards.
    try {
        // Without a record given, the deletion takes the one FindIndividual finds.
        deleted = record.isValid() ? record : rs.FindBookmark(NameCriterion{name});
        remaining = familyops::DeleteIndividual(f.state().store(), name, record);
    } catch (...) {
        // Nothing was deleted: the window shows the individual as stored.
        ClearRecordView(f);
        if (rs.hasCurrent())
            ShowRecord(f);
        // The caller still gets the error, once the view is redrawn.
        throw;
    }

    if (!remaining) {
        MsgBox(QStringLiteral("There are no more records in the database"), MsgButtons::OK, MsgIcon::Information,
               QStringLiteral("Database information"), 1, parent);
        ClearRecordView(f);
        DisableRecordControls(f);
        f.cIndividual->setEnabled(true);
        return deleted;
    }
    ClearRecordView(f);
    ShowRecord(f);
    return deleted;
}
