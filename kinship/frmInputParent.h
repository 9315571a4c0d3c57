#pragma once
// The parent dialog: the father's and mother's names of the shown individual. Its OK
// writes them into listParent and into the individual's record; the parents command does
// the rest.
#include "kinship/RelationDialog.h"

class MainView;
class QLabel;
class QLineEdit;
class QPushButton;

class frmInputParent : public RelationDialog {
    Q_OBJECT
public:
    explicit frmInputParent(MainView& main);
    ~frmInputParent() override;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* tFather = nullptr;
    QPushButton* cSelect1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* tMother = nullptr;
    QPushButton* cSelect2 = nullptr;
    QPushButton* Command3 = nullptr; // "&Cancel"
    QPushButton* cOK = nullptr;

public slots:
    void Form_Load();
    void cOK_Click();
    void Command3_Click();
    void cSelect1_Click();
    void cSelect2_Click();
    // Closing from the frame is Cancel.
    void reject() override;

private:
    void selectFromList(const QString& role);

    MainView& main_;
};
