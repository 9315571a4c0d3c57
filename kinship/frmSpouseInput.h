#pragma once
// The marriage dialog: adds a spouse with a marriage period ("Spouse") or changes the
// period of the selected spouse ("SpouseEdit"). Its OK updates the main window's spouse
// and period lists, rewrites the individual's spouse slots from them and brings the
// spouse's own record in line.
#include "kinship/RelationDialog.h"

class MainView;
class QLabel;
class QLineEdit;
class QPushButton;

class frmSpouseInput : public RelationDialog {
    Q_OBJECT
public:
    explicit frmSpouseInput(MainView& main);
    ~frmSpouseInput() override;

    QLabel* labSpouse = nullptr;
    QLineEdit* tInputName = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* tStartDate = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* tEndDate = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* cCancel = nullptr;
    QPushButton* cIndividual = nullptr; // "&Select"
    QPushButton* cOK = nullptr;

public slots:
    void Form_Load();
    void cOK_Click();
    void cCancel_Click();
    void cIndividual_Click();
    // Closing from the frame is Cancel.
    void reject() override;

private:
    MainView& main_;
    bool editing_ = false;
    int editedRow_ = -1;
};
