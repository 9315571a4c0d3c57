#pragma once
// The sex prompt, shown between AddNew and Update of a person being created.
#include <QDialog>

class frmMain;
class QLabel;
class QPushButton;
class QRadioButton;

class frmSex : public QDialog {
    Q_OBJECT
public:
    frmSex(frmMain& main, QWidget* parent);
    ~frmSex() override;

    QRadioButton* optMale = nullptr;
    QRadioButton* optFemale = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Command1 = nullptr;

public slots:
    void Form_Load();
    void Command1_Click();

private:
    frmMain& main_;
};
