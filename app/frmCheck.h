#pragma once
// The findings of the family check in a scrolling list, with a button that mends what has
// one right answer and then shows, finding by finding, what it did.
#include "check/Finding.h"

#include <QDialog>
#include <functional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

class frmCheck : public QDialog {
    Q_OBJECT
public:
    // `repair` mends the findings in place and returns the before-repair copy's path; it
    // throws DbError when the repair fails (the findings are then as before).
    using RepairFn = std::function<QString(std::vector<familycheck::Finding>&)>;
    frmCheck(std::vector<familycheck::Finding> findings, qint64 people, RepairFn repair, QWidget* parent = nullptr);

    QLabel* labSummary = nullptr;
    QListWidget* listFindings = nullptr;
    QPushButton* cRepair = nullptr;
    QPushButton* cClose = nullptr;

    bool repaired() const { return repaired_; }

private:
    void cRepair_Click();
    void showFindings();

    std::vector<familycheck::Finding> findings_;
    qint64 people_;
    RepairFn repair_;
    QString copy_;
    bool repaired_ = false;
};
