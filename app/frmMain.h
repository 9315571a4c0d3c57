#pragma once
// The main window: shows the current individual, edits its own fields in place and
// carries every command. Handlers keep their given names: the file commands are the
// window's own (FileCommands.cpp, GedcomCommands.cpp, CheckCommand.cpp); the record
// commands hand the window's view (MainView) to their feature (MainCommands.cpp).
#include "mainview/MainView.h"
#include "platform/CommonDialog.h"

#include <QMainWindow>
#include <functional>

class QAction;
class QListWidget;
class QMenu;
class ShownRecordSync;

class frmMain : public QMainWindow, public MainView {
    Q_OBJECT
public:
    explicit frmMain(AppState& state, QWidget* parent = nullptr);
    ~frmMain() override;

    // The record controls are the view's (MainView); the window adds its dialogs and menus.
    CommonDialog CMDialog1;
    // The GEDCOM commands' own file dialog: what they choose must not become the file the
    // database file commands take for the open family.
    CommonDialog GedcomDialog;

    QMenu* mnuFile = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuOpenShared = nullptr;
    QAction* mnuClear = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuImportGedcom = nullptr;
    QAction* mnuExportGedcom = nullptr;
    QAction* mnuCheck = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuDelete = nullptr;
    QAction* mnuDCRecord = nullptr;
    QAction* mnuDSRecord = nullptr;
    QAction* mnuDARecord = nullptr;
    QAction* mnuFind = nullptr;
    QAction* mnuViewChart = nullptr;
    QAction* mnuDetail = nullptr;
    QAction* munBirthday = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelp1 = nullptr;
    QAction* mnuAbout = nullptr;

    // Window variables of the file commands.
    QString SaveAsState; // "CancelSaveAs" when a save dialog wrote nothing
    QString NewFileName; // the path chosen in the last Save as dialog
    QString HelpFile;    // named by Form_Load, used by F1

    // How the program ends at once (closing the database is the caller's part). Tests
    // replace it to observe the end without leaving the test.
    std::function<void()> EndProgram;

    // What a command does first with a box holding an edit not yet stored.
    enum class PendingEdit {
        Store,       // stores it; a refused date or write stops the command
        StoreOrDrop, // stores it; a refused date is told, left unstored, and the command goes on
        Leave,       // leaves it in the box as it is
    };
    // Every command reached from the menu, a shortcut or a button runs through here:
    // a box holding an edit not yet stored is dealt with first, then the handler runs
    // under the record-store error guard.
    void runCommand(const std::function<void()>& handler, PendingEdit pending = PendingEdit::Store);
    // Stores the box that has the focus, as its LostFocus would; false when it refused
    // its text (a date that fails the test), and the command should not run.
    bool StorePendingEdit();

public slots:
    void Form_Load();

    // Database files.
    bool OpenDB(const QString& path);
    void OpenExistDB();
    void mnuOpen_Click();
    void mnuOpenShared_Click();
    void mnuClear_Click();
    void mnuSave_Click();
    void mnuExit_Click();
    void SaveNewFile();
    void DeleteAllRecords();
    void ExitLineary();
    void mnuImportGedcom_Click(); // GedcomCommands.cpp
    void mnuExportGedcom_Click();
    void mnuCheck_Click(); // CheckCommand.cpp

    // Individuals.
    void cIndividual_Click();
    void mnuFind_Click();
    void mnuDCRecord_Click();
    void mnuDSRecord_Click();
    void mnuDARecord_Click();
    void cboSex_LostFocus();
    void tBornDate_LostFocus();
    void tBornPlace_LostFocus();
    void tDeadDate_LostFocus();
    void tDeadPlace_LostFocus();
    void tNote_LostFocus();

    // Kinship.
    void cParents_Click();
    void cSibling_Click();
    void cChild_Click();
    void cSpouse_Click();
    void cHEdit_Click();

    // Chart and reports.
    void mnuViewChart_Click();
    void mnuDetail_Click();
    void munBirthday_Click();

    // Record view.
    void ShowClickedInd(QListWidget* ListControl);
    void listParent_DblClick();
    void listSibling_DblClick();
    void listChild_DblClick();
    void listSpouse_DblClick();
    void listSpouse_Click();
    void listDate_Click();

    // Help.
    void mnuHelp1_Click();
    void mnuAbout_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    QAction* addCommand(QMenu* menu, const QString& caption, const QKeySequence& key,
                        void (frmMain::*handler)(), bool separatorBefore);
    void runStorer(void (frmMain::*handler)());
    static PendingEdit pendingEditOf(void (frmMain::*handler)());

    QList<QAction*> commandActions_;
    bool storing_ = false;
    ShownRecordSync* shownSync_ = nullptr; // other programs' changes to the shown individual
};
