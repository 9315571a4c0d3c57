#pragma once
// What the feature windows and commands see of the main window: the record controls under
// their given names, the shared state and the open family's recordset. The main window
// is one such view; the features depend on this header, never on the window's own.
#include "mainview/AppState.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QLineEdit;
class QPushButton;
class QWidget;

class MainView {
public:
    MainView(AppState& state, QWidget* form) : state_(state),
                                               form_(form) {}
    MainView(const MainView&) = delete;
    MainView& operator=(const MainView&) = delete;

    AppState& state() { return state_; }
    const AppState& state() const { return state_; }
    Recordset& rs() { return *state_.rsIndividual; }
    // The window itself: the parent of the dialogs and messages it opens.
    QWidget* form() const { return form_; }

    QPushButton* cIndividual = nullptr;
    QLineEdit* tName = nullptr;
    QComboBox* cboSex = nullptr;
    QLabel* labAge = nullptr;
    QListWidget* listParent = nullptr;
    QPushButton* cParents = nullptr;
    QGroupBox* frameBorn = nullptr;
    QLineEdit* tBornDate = nullptr;
    QLineEdit* tBornPlace = nullptr;
    QGroupBox* frameDead = nullptr;
    QLineEdit* tDeadDate = nullptr;
    QLineEdit* tDeadPlace = nullptr;
    QListWidget* listSibling = nullptr;
    QPushButton* cSibling = nullptr;
    QListWidget* listSpouse = nullptr;
    QPushButton* cSpouse = nullptr;
    QListWidget* listDate = nullptr;
    QPushButton* cHEdit = nullptr;
    QListWidget* listChild = nullptr;
    QPushButton* cChild = nullptr;
    QPlainTextEdit* tNote = nullptr;
    // The two menus the record controls' states switch with the boxes.
    QMenu* mnuRecord = nullptr;
    QMenu* mnuReports = nullptr;

protected:
    ~MainView() = default;

private:
    AppState& state_;
    QWidget* form_;
};
