#pragma once
// The name entry dialog: one person's full name, for the modes in InputMode.
#include <QDialog>

class frmMain;
class QLabel;
class QLineEdit;
class QPushButton;

class frmInput : public QDialog {
    Q_OBJECT
public:
    explicit frmInput(frmMain& main);
    ~frmInput() override;

    QLineEdit* tInputName = nullptr;
    QLabel* lInputName = nullptr;
    QPushButton* cCancel = nullptr;
    QPushButton* cIndividual = nullptr; // "&Select"
    QPushButton* cOK = nullptr;

public slots:
    void Form_Load();
    void cOK_Click();
    void cCancel_Click();
    void cIndividual_Click();

private:
    frmMain& main_;
};
