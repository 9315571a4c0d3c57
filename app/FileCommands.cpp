// The database file commands: Open, New, Save as, Exit.
#include "app/frmMain.h"

#include "app/Module1.h"
#include "db/DbError.h"
#include "platform/MsgBox.h"

#include <QCloseEvent>
#include <QPushButton>

bool frmMain::OpenDB(const QString& path)
{
    try {
        state_.dbFamily = Database::OpenDatabase(path);
        state_.rsIndividual = state_.dbFamily->OpenRecordset(QStringLiteral("Individual"), 2);
        return true;
    } catch (const DbError&) {
        // A database whose recordset could not be opened is of no use: close it too.
        state_.closeFamily();
        MsgBox(QStringLiteral("Can't open database."), MsgButtons::OK, MsgIcon::None, QStringLiteral("Lineary"), 1, this);
        return false;
    }
}

void frmMain::OpenExistDB()
{
    CMDialog1.Filter = QStringLiteral("Database files (*.mdb)|*.mdb|") + QStringLiteral("All Files (*.*)|*.*|");
    CMDialog1.FilterIndex = 1;
    CMDialog1.DefaultExt = QStringLiteral("mdb");
    CMDialog1.DialogTitle = QStringLiteral("Open Database File");
    CMDialog1.CancelError = true;
    try {
        CMDialog1.ShowOpen(this);
    } catch (const CommonDialogError&) {
        return;
    }
    if (Workspace0DatabasesCount() != 0)
        state_.closeFamily();
    const QString chosen = CMDialog1.FileName;
    if (!OpenDB(chosen)) {
        ClearRecordView(*this);
        DisableRecordControls(*this);
        return;
    }
    setWindowTitle(chosen);
    ClearRecordView(*this);
    if (rs().AbsolutePosition() == -1) {
        MsgBox(QStringLiteral("The database contains no individual records. You can now start to build a new family "
                              "database by entering a individual record of any family member."),
               MsgButtons::OK, MsgIcon::Information, QStringLiteral("Lineary"), 1, this);
        DisableRecordControls(*this);
        cIndividual->setEnabled(true);
    } else {
        EnableRecordControls(*this);
        ShowRecord(*this);
    }
}

void frmMain::mnuOpen_Click()
{
    mnuClear->setEnabled(true);
    OpenExistDB();
}

void frmMain::mnuClear_Click() {}
void frmMain::mnuSave_Click() {}
void frmMain::mnuExit_Click() {}
void frmMain::SaveNewFile() {}
void frmMain::DeleteAllRecords()
{
    Recordset& r = rs();
    r.MoveFirst();
    while (r.AbsolutePosition() != -1) {
        r.Delete();
        r.MoveNext();
    }
}
void frmMain::ExitLineary() {}

void frmMain::closeEvent(QCloseEvent* event)
{
    event->accept();
}
