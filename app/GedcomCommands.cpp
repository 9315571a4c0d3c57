// The GEDCOM commands of the "Database file" menu: Import GEDCOM and Export GEDCOM.
#include "app/frmMain.h"

#include "mainview/Module1.h"
#include "app/FileCommandSteps.h"
#include "app/frmGedcomReport.h"
#include "app/frmGedcomVersion.h"
#include "gedcom/GedcomError.h"
#include "gedcom/GedcomExport.h"
#include "gedcom/GedcomImport.h"
#include "platform/MsgBox.h"
#include "platform/ReplaceQuestion.h"
#include "platform/core/SameFile.h"

#include <QDir>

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

QString withSuffix(const QString& path, const QString& suffix)
{
    const QFileInfo fi(path);
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + suffix;
}

void prepareDialog(CommonDialog& d, const QString& title, bool gedcom)
{
    d.Filter = gedcom ? kGedcomFilter : QStringLiteral("Database files (*.mdb)|*.mdb|") + QStringLiteral("All Files (*.*)|*.*|");
    d.FilterIndex = 1;
    d.DefaultExt = gedcom ? QStringLiteral("ged") : QStringLiteral("mdb");
    d.DialogTitle = title;
    d.CancelError = true;
}

void tell(frmMain& f, const QString& text) { MsgBox(text, MsgButtons::OK, MsgIcon::None, QStringLiteral("Lineary"), 1, &f); }

// Asks for the file a GEDCOM command writes, starting from `suggested`, until the user
// picks one that may be written or cancels (an empty result). A file that exists is
// replaced only when the user says so, and `forbidden` never: a command must not write
// over what it reads or over the family that is open.
QString askTarget(frmMain& f, CommonDialog& d, const QString& suggested,
                  const std::initializer_list<std::pair<QString, QString>>& forbidden)
{
    d.FileName = suggested;
    for (;;) {
        const QString previous = d.FileName;
        try {
            d.ShowSave(&f);
        } catch (const CommonDialogError&) {
            return {};
        }
        const QString chosen = d.FileName;
        bool refused = false;
        for (const auto& [path, why] : forbidden) {
            if (!refused && !path.isEmpty() && SameFile(chosen, path)) {
                tell(f, QDir::toNativeSeparators(chosen) + why);
                refused = true;
            }
        }
        if (!refused && (!QFileInfo::exists(chosen) || ConfirmReplace(chosen, &f)))
            return chosen;
        d.FileName = previous;
    }
}

} // namespace

void frmMain::mnuImportGedcom_Click()
{
    if (keepUnsavedNewFamily(*this))
        return;
    // The guard may have moved the new family to a file of its own, which closed it; when
    // the import then goes no further, the window must not go on showing that family.
    struct ShowNoFamilyUnlessOpen {
        frmMain& f;
        ~ShowNoFamilyUnlessOpen()
        {
            if (!f.state().familyOpen())
                showNoFamily(f);
        }
    } afterwards{*this};

    prepareDialog(GedcomDialog, QStringLiteral("Import GEDCOM"), true);
    try {
        GedcomDialog.ShowOpen(this);
    } catch (const CommonDialogError&) {
        return;
    }
    const QString gedcomPath = GedcomDialog.FileName;

    prepareDialog(GedcomDialog, QStringLiteral("New Family File"), false);
    const QString familyPath =
        askTarget(*this, GedcomDialog, withSuffix(gedcomPath, QStringLiteral(".mdb")),
                  {{gedcomPath, QStringLiteral(" is the GEDCOM file itself; choose another name for the family file.")},
                   {state().familyPath(), QStringLiteral(" is the family that is open; choose another name for the new family.")}});
    if (familyPath.isEmpty())
        return;

    gedcom::ImportReport report;
    {
        Progress progress(QStringLiteral("Importing GEDCOM..."), QStringLiteral("Import GEDCOM"), this);
        try {
            gedcom::ImportOptions options;
            options.replaceExisting = true; // the user has been asked
            report = gedcom::importGedcomFile(gedcomPath, familyPath, options, progress.callback());
        } catch (const gedcom::GedcomError& e) {
            progress.dialog.close();
            if (!e.cancelled())
                tell(*this, e.text());
            return;
        }
    }

    // The new family is opened as Open opens a family.
    mnuClear->setEnabled(true);
    state().closeFamily();
    if (!OpenDB(familyPath))
        return;
    showOpenedFamily(*this, familyPath);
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

    const QString familyPath = state().familyPath();
    prepareDialog(GedcomDialog, QStringLiteral("Export GEDCOM"), true);
    const QString target =
        askTarget(*this, GedcomDialog, withSuffix(familyPath, QStringLiteral(".ged")),
                  {{familyPath, QStringLiteral(" is the family file itself; choose another name for the GEDCOM file.")}});
    if (target.isEmpty())
        return;
    gedcom::ExportReport report;
    {
        Progress progress(QStringLiteral("Exporting GEDCOM..."), QStringLiteral("Export GEDCOM"), this);
        try {
            report = gedcom::exportGedcomFile(*state().dbFamily, target, version, true, progress.callback());
        } catch (const gedcom::GedcomError& e) {
            progress.dialog.close();
            if (!e.cancelled())
                tell(*this, e.text());
            return;
        }
    }
    MsgBox(report.toText().trimmed(), MsgButtons::OK, MsgIcon::Information, QStringLiteral("Export GEDCOM"), 1, this);
}
