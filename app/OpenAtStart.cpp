#include "app/OpenAtStart.h"

#include "app/FileCommandSteps.h"
#include "app/frmMain.h"
#include "db/RecordStore.h"

#include <QFileInfo>

void OpenFamilyFromArguments(frmMain& f, const QStringList& arguments)
{
    if (arguments.size() < 2 || arguments.at(1).isEmpty())
        return;
    // The caption holds the full path, as the file dialog would give it.
    // A shared family's address (postgresql://...) is taken as given.
    const QString& given = arguments.at(1);
    const bool shared = recordstore::isShared(given);
    const QString file = shared ? given : QFileInfo(given).absoluteFilePath();
    f.runCommand([&f, file, shared] {
        // The next Open or Save as dialog starts with this file, as after the Open dialog.
        if (!shared)
            f.CMDialog1.FileName = file;
        if (!f.OpenDB(file)) {
            showNoFamily(f);
            return;
        }
        showOpenedFamily(f, file);
    });
}
