#pragma once
// The family member list: picks a name into the open name dialog, or serves deletion.
#include <QDialog>

class frmMain;
class QListView;
class QPushButton;

class frmListIndividual : public QDialog {
    Q_OBJECT
public:
    frmListIndividual(frmMain& main, QWidget* parent);
    ~frmListIndividual() override;

    QPushButton* cOK = nullptr;
    QPushButton* cCancel = nullptr;
    QPushButton* cDelete = nullptr;

public slots:
    void Form_Load();
    void LoadNames();
    void SelectIndividual();

private:
    frmMain& main_;
};
