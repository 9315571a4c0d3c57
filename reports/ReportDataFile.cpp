#include "reports/ReportDataFile.h"

#include "app/frmMain.h"

QString ReportDataFile(const frmMain& main)
{
    const QString caption = main.windowTitle();
    if (caption.right(12) == QLatin1String("Untitled.mdb"))
        return caption;
    return main.CMDialog1.FileName;
}
