#pragma once
// The family member list: picks a name into the open name dialog, or serves deletion
// when DeleteMode is "DeleteRec" as it opens. It opens with the first names and reads the
// rest while the window answers.
#include <QDialog>

class MainView;
class NameListModel;
class QListView;
class QPushButton;
class QTimer;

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
    // The names the list shows so far; a long family's come in while the event loop runs.
    int nameCount() const;
    QString nameAt(int row) const;
    bool namesComplete() const;

public slots:
    void Form_Load();
    void LoadNames();
    void SelectIndividual();
    void cOK_Click();
    void cCancel_Click();
    void cDelete_Click();
    void listIndividual_DblClick();

private:
    void fillSome();
    void showNear(int row);

    MainView& main_;
    NameListModel* names_ = nullptr;
    QTimer* filling_ = nullptr; // the next slice of names, from the event loop
    bool deleteUse_ = false;
};
