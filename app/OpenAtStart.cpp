#include "app/OpenAtStart.h"

#include "app/FileCommandSteps.h"
#include "app/frmMain.h"

#include <QFileInfo>

void OpenFamilyFromArguments(frmMain& f, const QStringList& arguments)
{
    if (arguments.size() < 2 || arguments.at(1).isEmpty())
        return;
    // The caption holds the full path, as the file dialog would give it.
    const QString file = QFileInfo(arguments.at(1)).absoluteFilePath();
    f.runCommand([&f, file] {
        // The next Open or Save as dialog starts with this file, as after the Open dialog.
        f.CMDialog1.FileName = file;
        if (!f.OpenDB(file)) {
            showNoFamily(f);
            return;
        }
        showOpenedFamily(f, file);
    });
}
