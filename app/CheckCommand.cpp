// "Check and repair..." of the "Database file" menu: the family check with a progress
// dialog that can be cancelled, then its findings, from which the user may repair.
#include "app/frmMain.h"

#include "mainview/Module1.h"
#include "app/frmCheck.h"
#include "check/Checker.h"
#include "check/Repair.h"

#include <QProgressDialog>

void frmMain::mnuCheck_Click()
{
    if (!state().familyOpen())
        return;
    Database& db = *state().dbFamily;
    Recordset& rs = *state().rsIndividual;

    familycheck::Report report;
    {
        QProgressDialog progress(QStringLiteral("Checking the family..."), QStringLiteral("Cancel"), 0, 100, this);
        progress.setObjectName(QStringLiteral("CheckProgress"));
        progress.setWindowTitle(QStringLiteral("Check and repair"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        progress.setValue(0);
        report = familycheck::Check(db.store(), [&progress](int percent) {
            if (progress.wasCanceled())
                return false;
            progress.setValue(percent);
            return !progress.wasCanceled();
        });
    }
    if (report.cancelled)
        return;

    frmCheck dialog(
        std::move(report.findings), report.people,
        [&db, &rs](std::vector<familycheck::Finding>& findings) { return familycheck::RepairFamily(db, rs, findings).copy; }, this);
    dialog.exec();
    if (dialog.repaired() && rs.hasCurrent()) {
        // The shown individual's own record may be one the repair wrote.
        ClearRecordView(*this);
        ShowRecord(*this);
    }
}
