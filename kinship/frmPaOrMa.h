#pragma once
// The single parent dialog: the new child's other parent, handed back in OtherParentName.
#include "kinship/RelationDialog.h"

class MainView;
class QLabel;
class QLineEdit;
class QPushButton;

class frmPaOrMa : public RelationDialog {
    Q_OBJECT
public:
    explicit frmPaOrMa(MainView& main);
    ~frmPaOrMa() override;

    QLabel* labParent = nullptr;
    QLabel* labName = nullptr;
    QLineEdit* tName = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdOK = nullptr;

public slots:
    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdSelect_Click();
    // Closing from the frame is Cancel.
    void reject() override;

private:
    MainView& main_;
};
