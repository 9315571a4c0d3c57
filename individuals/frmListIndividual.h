#pragma once
// The family member list: picks a name into the open name dialog, or serves deletion
// when DeleteMode is "DeleteRec" as it opens.
#include <QDialog>

class MainView;
class NameListModel;
class QListView;
class QPushButton;

class frmListIndividual : public QDialog {
    Q_OBJECT
public:
    frmListIndividual(MainView& main, QWidget* parent);
    ~frmListIndividual() override;

    QListView* listIndividual = nullptr;
    QPushButton* cOK = nullptr;
    QPushButton* cCancel = nullptr;
    QPushButton* cDelete = nullptr;

    bool deleteUse() const { return deleteUse_; }
    // The highlighted line; -1 when none is.
    int highlightedRow() const;
    int nameCount() const;
    QString nameAt(int row) const;

public slots:
    void Form_Load();
    void LoadNames();
    void SelectIndividual();
    void cOK_Click();
    void cCancel_Click();
    void cDelete_Click();
    void listIndividual_DblClick();

private:
    void reloadNear(int row);

    MainView& main_;
    NameListModel* names_ = nullptr;
    bool deleteUse_ = false;
};
