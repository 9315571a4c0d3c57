// The GEDCOM commands of the "Database file" menu: Import GEDCOM and Export GEDCOM.
#include "app/frmMain.h"

#include "app/Module1.h"
#include "app/frmGedcomReport.h"
#include "app/frmGedcomVersion.h"
#include "gedcom/GedcomError.h"
#include "gedcom/GedcomExport.h"
#include "gedcom/GedcomImport.h"
#include "platform/MsgBox.h"

#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>

namespace {

const QString kGedcomFilter = QStringLiteral("GEDCOM files (*.ged)|*.ged|") + QStringLiteral("All Files (*.*)|*.*|");

// A progress dialog the work can be cancelled from; it processes events while it is shown,
// so the window stays painted and the Cancel button answers.
struct Progress {
    QProgressDialog dialog;
    Progress(const QString& label, const QString& title, QWidget* parent) : dialog(label, QStringLiteral("Cancel"), 0, 100, parent)
    {
        dialog.setObjectName(QStringLiteral("GedcomProgress"));
        dialog.setWindowTitle(title);
        dialog.setWindowModality(Qt::WindowModal);
        dialog.setMinimumDuration(0);
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        dialog.setValue(0);
    }
    gedcom::GedcomProgress callback()
    {
        return [this](int percent, const QString& phase) {
            if (dialog.wasCanceled())
                return false;
            dialog.setLabelText(phase + QStringLiteral("..."));
            dialog.setValue(percent);
            return !dialog.wasCanceled();
        };
    }
};

// As Open does: the unsaved new family (still in the work file) that holds individuals gets
// a file name before another family replaces it. True when the user declined.
bool keepUnsavedNewFamily(frmMain& f)
{
    if (!f.state().familyOpen() || f.windowTitle().right(12) != QLatin1String("Untitled.mdb") || f.rs().RecordCount() == 0)
        return false;
    MsgBox(QStringLiteral("Assign a file name to the family database you just created, please."), MsgButtons::OK,
           MsgIcon::None, QStringLiteral("Save Family Database."), 1, &f);
    f.SaveNewFile();
    if (f.SaveAsState != QLatin1String("CancelSaveAs"))
        return false;
    f.SaveAsState.clear();
    return true;
}

QString withSuffix(const QString& path, const QString& suffix)
{
    const QFileInfo fi(path);
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + suffix;
}

} // namespace

void frmMain::mnuImportGedcom_Click()
{
    if (keepUnsavedNewFamily(*this))
        return;
    CMDialog1.Filter = kGedcomFilter;
    CMDialog1.FilterIndex = 1;
    CMDialog1.DefaultExt = QStringLiteral("ged");
    CMDialog1.DialogTitle = QStringLiteral("Import GEDCOM");
    CMDialog1.CancelError = true;
    try {
        CMDialog1.ShowOpen(this);
    } catch (const CommonDialogError&) {
        return;
    }
    const QString gedcomPath = CMDialog1.FileName;

    CMDialog1.Filter = QStringLiteral("Database files (*.mdb)|*.mdb|") + QStringLiteral("All Files (*.*)|*.*|");
    CMDialog1.FilterIndex = 1;
    CMDialog1.DefaultExt = QStringLiteral("mdb");
    CMDialog1.DialogTitle = QStringLiteral("New Family File");
    CMDialog1.FileName = withSuffix(gedcomPath, QStringLiteral(".mdb"));
    try {
        CMDialog1.ShowSave(this);
    } catch (const CommonDialogError&) {
        return;
    }
    const QString familyPath = CMDialog1.FileName;

    gedcom::ImportReport report;
    {
        Progress progress(QStringLiteral("Importing GEDCOM..."), QStringLiteral("Import GEDCOM"), this);
        try {
            // The save dialog has asked before an existing file is replaced.
            gedcom::ImportOptions options;
            options.replaceExisting = QFileInfo::exists(familyPath);
            report = gedcom::importGedcomFile(gedcomPath, familyPath, options, progress.callback());
        } catch (const gedcom::GedcomError& e) {
            progress.dialog.close();
            if (!e.cancelled())
                MsgBox(e.text(), MsgButtons::OK, MsgIcon::None, QStringLiteral("Lineary"), 1, this);
            return;
        }
    }

    // The new family is opened as Open opens a family.
    mnuClear->setEnabled(true);
    state().closeFamily();
    if (!OpenDB(familyPath)) {
        setWindowTitle(QStringLiteral("Lineary"));
        ClearRecordView(*this);
        DisableRecordControls(*this);
        return;
    }
    setWindowTitle(familyPath);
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
    frmGedcomReport shown(report.toText(), this);
    shown.exec();
}

void frmMain::mnuExportGedcom_Click()
{
    if (!state().familyOpen()) {
        MsgBox(QStringLiteral("Open a family database first; the export writes the open family."), MsgButtons::OK,
               MsgIcon::Information, QStringLiteral("Lineary"), 1, this);
        return;
    }
    frmGedcomVersion ask(this);
    if (ask.exec() != QDialog::Accepted)
        return;
    const gedcom::GedcomVersion version = ask.version();

    CMDialog1.Filter = kGedcomFilter;
    CMDialog1.FilterIndex = 1;
    CMDialog1.DefaultExt = QStringLiteral("ged");
    CMDialog1.DialogTitle = QStringLiteral("Export GEDCOM");
    CMDialog1.CancelError = true;
    CMDialog1.FileName = withSuffix(state().dbFamily->path(), QStringLiteral(".ged"));
    try {
        CMDialog1.ShowSave(this);
    } catch (const CommonDialogError&) {
        return;
    }
    const QString target = CMDialog1.FileName;
    gedcom::ExportReport report;
    {
        Progress progress(QStringLiteral("Exporting GEDCOM..."), QStringLiteral("Export GEDCOM"), this);
        try {
            report = gedcom::exportGedcomFile(*state().dbFamily, target, version, true, progress.callback());
        } catch (const gedcom::GedcomError& e) {
            progress.dialog.close();
            if (!e.cancelled())
                MsgBox(e.text(), MsgButtons::OK, MsgIcon::None, QStringLiteral("Lineary"), 1, this);
            return;
        }
    }
    MsgBox(report.toText().trimmed(), MsgButtons::OK, MsgIcon::Information, QStringLiteral("Export GEDCOM"), 1, this);
}
