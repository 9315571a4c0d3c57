// The database file commands: Open, New, Save as, Exit.
#include "app/frmMain.h"

#include "mainview/Module1.h"
#include "app/FileCommandSteps.h"
#include "app/IndexBuildProgress.h"
#include "db/DbError.h"
#include "db/FamilyCopy.h"
#include "db/RecordStore.h"
#include "db/FileLock.h"
#include "family/Individuals.h"
#include "platform/MsgBox.h"
#include "platform/ReplaceQuestion.h"
#include "platform/core/FamilyFileCopy.h"
#include "platform/core/SameFile.h"
#include "platform/core/ProgramDir.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kWorkFileName = QStringLiteral("Untitled.mdb");
const QString kTemplateName = QStringLiteral("Linearytemp.dbf");
const QString kCancelSaveAs = QStringLiteral("CancelSaveAs");
const QString kLineary = QStringLiteral("Lineary");

void prepareFileDialog(CommonDialog& d, const QString& title)
{
    d.Filter = QStringLiteral("Database files (*.mdb)|*.mdb|") + QStringLiteral("All Files (*.*)|*.*|");
    d.FilterIndex = 1;
    d.DefaultExt = QStringLiteral("mdb");
    d.DialogTitle = title;
    d.CancelError = true;
}

// A family of a million people is a file of some hundred megabytes: copying it takes a moment.
QString copyWithWaitCursor(const QString& from, const QString& to)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString problem = CopyFamilyFile(from, to);
    QApplication::restoreOverrideCursor();
    return problem;
}

// The copy replaces a file of that name only once it is complete.
QString copySharedFamily(const QString& from, const QString& to)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString problem;
    try {
        CopyFamily(from, to, {}, true);
    } catch (const DbError& e) {
        problem = e.text();
    }
    QApplication::restoreOverrideCursor();
    return problem;
}

void tell(frmMain& f, const QString& text) { MsgBox(text, MsgButtons::OK, MsgIcon::None, kLineary, 1, &f); }

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Brings the reopened family back to the individual the window showed; the first record
// when that name is not found (or nobody was shown).
void showIndividualAgain(frmMain& f, const QString& name)
{
    Recordset& rs = f.rs();
    if (name.isEmpty() || !FindIndividual(rs, name))
        rs.MoveFirst();
    ClearRecordView(f);
    if (rs.AbsolutePosition() == -1) {
        DisableRecordControls(f);
        f.cIndividual->setEnabled(true);
        return;
    }
    EnableRecordControls(f);
    ShowRecord(f);
}

} // namespace

bool openFamily(frmMain& f, const QString& path, std::unique_ptr<Database>& db, std::unique_ptr<Recordset>& rs)
{
    try {
        Database::OpenOptions options;
        options.indexProgress = IndexBuildProgress(&f);
        auto opened = Database::OpenDatabase(path, options);
        rs = opened->OpenRecordset(QStringLiteral("Individual"), 2);
        db = std::move(opened);
        return true;
    } catch (const DbError& e) {
        // A database whose recordset could not be opened is of no use: it closes here too.
        // A cancelled index build is the user's own choice: no family, and nothing to tell.
        // A shared family's failure names the server and what it said (never a password).
        if (e.number() != DbError::Cancelled)
            MsgBox(recordstore::isShared(path) ? QStringLiteral("Can't open database.\n%1").arg(e.text()) : QStringLiteral("Can't open database."),
                   MsgButtons::OK, MsgIcon::None, kLineary, 1, &f);
        return false;
    }
}

bool frmMain::OpenDB(const QString& path)
{
    if (openFamily(*this, path, state().dbFamily, state().rsIndividual))
        return true;
    state().closeFamily();
    return false;
}

void frmMain::OpenExistDB()
{
    prepareFileDialog(CMDialog1, QStringLiteral("Open Database File"));
    try {
        CMDialog1.ShowOpen(this);
    } catch (const CommonDialogError&) {
        return;
    }
    state().closeFamily();
    const QString chosen = CMDialog1.FileName;
    if (!OpenDB(chosen)) {
        showNoFamily(*this);
        return;
    }
    showOpenedFamily(*this, chosen);
}

void frmMain::mnuOpen_Click()
{
    if (keepUnsavedNewFamily(*this))
        return;
    mnuClear->setEnabled(true);
    OpenExistDB();
    // The guard may have moved the new family away and the dialog then been cancelled.
    if (!state().familyOpen())
        showNoFamily(*this);
}

void frmMain::mnuClear_Click()
{
    // New replaces the work file: an unsaved new family with individuals gets a name first.
    if (keepUnsavedNewFamily(*this))
        return;
    state().closeFamily();
    const QString workFile = WorkFile(kWorkFileName);
    const QString problem = FileLock::heldElsewhere(workFile)
                                ? QStringLiteral("%1 is open in another program.").arg(native(workFile))
                                : copyWithWaitCursor(ProgramFile(kTemplateName), workFile);
    if (!problem.isEmpty()) {
        showNoFamily(*this);
        tell(*this, QStringLiteral("Can't make a new family database.\n%1").arg(problem));
        return;
    }
    if (!OpenDB(workFile)) {
        QFile::remove(workFile); // a copy of a template that does not open is of no use
        showNoFamily(*this);
        return;
    }
    setWindowTitle(workFile);
    DeleteAllRecords();
    ClearRecordView(*this);
    DisableRecordControls(*this);
    mnuClear->setEnabled(false);
    cIndividual->setEnabled(true);
}

void frmMain::DeleteAllRecords()
{
    // Deleting record by record commits each delete on its own: hours for a large family,
    // and a family half deleted if the program stops midway. One delete of every record
    // leaves the same empty table, at once or not at all.
    familyops::DeleteAllIndividuals(state().store());
}

void frmMain::SaveNewFile()
{
    if (!state().familyOpen()) {
        SaveAsState = kCancelSaveAs;
        return;
    }
    // The open database's own path: the work file for the unsaved new family, otherwise
    // the file last chosen in the Open or Save as dialog.
    const QString source = state().dbFamily->path();
    for (;;) {
        prepareFileDialog(CMDialog1, QStringLiteral("Save Database File"));
        const QString previous = CMDialog1.FileName;
        try {
            CMDialog1.ShowSave(this);
        } catch (const CommonDialogError&) {
            SaveAsState = kCancelSaveAs;
            return;
        }
        NewFileName = CMDialog1.FileName;
        if (SameFile(NewFileName, source)) {
            SaveAsState = kCancelSaveAs;
            return;
        }
        if (QFileInfo::exists(NewFileName) && !ConfirmReplace(NewFileName, this)) {
            CMDialog1.FileName = previous;
            continue;
        }

        const QString shown = tName->text();
        const QString problem = FileLock::heldElsewhere(NewFileName)
                                    ? QStringLiteral("%1 is open in another program.").arg(native(NewFileName))
                                    : QString();
        if (problem.isEmpty() && recordstore::isShared(source)) {
            // A shared family stays on its server for the others: Save as copies it into
            // the new family file, which is then the open family.
            const QString copyProblem = copySharedFamily(source, NewFileName);
            if (copyProblem.isEmpty()) {
                state().closeFamily();
                return;
            }
            tell(*this, QStringLiteral("Can't save the family database as %1.\n%2").arg(native(NewFileName), copyProblem));
        } else if (problem.isEmpty()) {
            state().closeFamily();
            const QString copyProblem = copyWithWaitCursor(source, NewFileName);
            if (copyProblem.isEmpty()) {
                QFile::remove(source);
                return;
            }
            // The family goes back to where it was, at the individual shown before.
            if (OpenDB(source))
                showIndividualAgain(*this, shown);
            else
                showNoFamily(*this);
            tell(*this, QStringLiteral("Can't save the family database as %1.\n%2\nThe family stays in %3.")
                            .arg(native(NewFileName), copyProblem, native(source)));
        } else {
            tell(*this, QStringLiteral("Can't save the family database as %1.\n%2").arg(native(NewFileName), problem));
        }
        CMDialog1.FileName = previous;
        NewFileName.clear();
        SaveAsState = kCancelSaveAs;
        return;
    }
}

void frmMain::mnuSave_Click()
{
    if (!state().familyOpen())
        return;
    if (rs().RecordCount() == 0) {
        MsgBox(QStringLiteral("There are no individual records in this database."), MsgButtons::OK, MsgIcon::None,
               QStringLiteral("Save Family Database"), 1, this);
        return;
    }
    const QString shown = tName->text();
    SaveNewFile();
    if (SaveAsState == kCancelSaveAs) {
        SaveAsState.clear();
        if (!state().familyOpen())
            showNoFamily(*this);
        return;
    }
    if (OpenDB(NewFileName)) {
        setWindowTitle(NewFileName);
        showIndividualAgain(*this, shown);
    } else {
        showNoFamily(*this);
    }
    mnuClear->setEnabled(true);
    NewFileName.clear();
}

void frmMain::mnuExit_Click()
{
    if (unsavedNewFamilyOpen(*this)) {
        if (rs().RecordCount() == 0) {
            state().closeFamily();
            const QString workFile = WorkFile(kWorkFileName);
            // Another program's new family in the same folder is not ours to delete.
            if (!FileLock::heldElsewhere(workFile))
                QFile::remove(workFile);
            EndProgram();
            return;
        }
        if (keepUnsavedNewFamily(*this))
            return;
    }
    ExitLineary();
}

void frmMain::ExitLineary()
{
    if (!state().familyOpen()) {
        state().closeFamily();
        EndProgram();
        return;
    }
    if (MsgBox(QStringLiteral("Are you sure to exit Lineary?"), MsgButtons::YesNo, MsgIcon::Exclamation,
               QStringLiteral("Confirmation of Exit"), 1, this)
        != MsgResult::Yes)
        return;
    state().closeFamily();
    EndProgram();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // The frame's close button is the Exit command; the program ends only through it,
    // so a No or a cancelled save keeps the window open.
    event->ignore();
    runCommand([this] { mnuExit_Click(); }, pendingEditOf(&frmMain::mnuExit_Click));
}
