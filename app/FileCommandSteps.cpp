#include "app/FileCommandSteps.h"

#include "mainview/Module1.h"
#include "app/frmMain.h"
#include "db/RecordStore.h"
#include "platform/MsgBox.h"

#include <QFileInfo>
#include <QPushButton>

bool unsavedNewFamilyOpen(const frmMain& f)
{
    // The store knows which file is open; the caption only shows it, and a file of the
    // user's own such as "MyUntitled.mdb" is no work file.
    return f.state().familyOpen() && QFileInfo(f.state().familyPath()).fileName() == QLatin1String("Untitled.mdb");
}

bool keepUnsavedNewFamily(frmMain& f)
{
    if (!unsavedNewFamilyOpen(f) || f.rs().RecordCount() == 0)
        return false;
    MsgBox(QStringLiteral("Assign a file name to the family database you just created, please."), MsgButtons::OK,
           MsgIcon::None, QStringLiteral("Save Family Database."), 1, &f);
    f.SaveNewFile();
    if (f.SaveAsState != QLatin1String("CancelSaveAs"))
        return false;
    f.SaveAsState.clear();
    if (!f.state().familyOpen())
        showNoFamily(f);
    return true;
}

void showNoFamily(frmMain& f)
{
    f.setWindowTitle(QStringLiteral("Lineary"));
    ClearRecordView(f);
    DisableRecordControls(f);
}

void showOpenedFamily(frmMain& f, const QString& path)
{
    f.setWindowTitle(recordstore::shown(path)); // a shared family's address, never with a password
    ClearRecordView(f);
    if (f.rs().AbsolutePosition() == -1) {
        MsgBox(QStringLiteral("The database contains no individual records. You can now start to build a new family "
                              "database by entering a individual record of any family member."),
               MsgButtons::OK, MsgIcon::Information, QStringLiteral("Lineary"), 1, &f);
        DisableRecordControls(f);
        f.cIndividual->setEnabled(true);
    } else {
        EnableRecordControls(f);
        ShowRecord(f);
    }
}
