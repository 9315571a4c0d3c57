/*
 * Lists the findings of a family check under a summary and lets the user run the repair. The
 * dialog keeps its own findings, and showFindings() renders them as they stand, with repaired_
 * choosing between the texts for before and after. cRepair_Click() hands the findings to the
 * caller's repair function, which changes them in place, then sets repaired_ and renders again. A
 * repair that fails with DbError leaves repaired_ unset, so the button can be pressed again.
 */
#include "app/frmCheck.h"

#include "db/DbError.h"
#include "platform/MsgBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmCheck::frmCheck(std::vector<familycheck::Finding> findings, qint64 people, RepairFn repair, QWidget* parent)
    : QDialog(parent),
      findings_(std::move(findings)),
      people_(people),
      repair_(std::move(repair))
{
    setObjectName(QStringLiteral("frmCheck"));
    setWindowTitle(QStringLiteral("Check and repair"));
    auto* root = new QVBoxLayout(this);
    labSummary = new QLabel(this);
    labSummary->setObjectName(QStringLiteral("labSummary"));
    // The summary can hold a file path, which must not be read as rich text.
    labSummary->setTextFormat(Qt::PlainText);
    labSummary->setWordWrap(true);
    listFindings = new QListWidget(this);
    listFindings->setObjectName(QStringLiteral("listFindings"));
    listFindings->setAccessibleName(QStringLiteral("Findings"));
    // The list measures one row and uses its height for the rest, which holds because
    // showFindings() keeps a finding on one line.
    listFindings->setUniformItemSizes(true);
    listFindings->setWordWrap(false);
    labSummary->setBuddy(listFindings);
    root->addWidget(labSummary);
    root->addWidget(listFindings, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cRepair = new QPushButton(QStringLiteral("&Repair"), this);
    cRepair->setObjectName(QStringLiteral("cRepair"));
    cRepair->setToolTip(QStringLiteral("Mend, on both sides, what has one right answer"));
    cClose = new QPushButton(QStringLiteral("&Close"), this);
    cClose->setObjectName(QStringLiteral("cClose"));
    // Enter closes the dialog rather than starting a repair, unless Repair has the focus.
    cClose->setDefault(true);
    buttons->addWidget(cRepair);
    buttons->addWidget(cClose);
    root->addLayout(buttons);
    connect(cRepair, &QPushButton::clicked, this, &frmCheck::cRepair_Click);
    connect(cClose, &QPushButton::clicked, this, &QDialog::accept);
    showFindings();
    resize(760, 440);
}

void frmCheck::showFindings()
{
    // Called a second time after a repair, so the earlier lines go first.
    listFindings->clear();
    // Information that was not mended counts in none of the three. Of five findings, one of them
    // information, with two faults mended: faults 4, mended 2, left 2.
    int faults = 0, left = 0, mended = 0;
    for (const familycheck::Finding& f : findings_) {
        QString line = f.kind + QStringLiteral(": ") + f.problem;
        if (repaired_)
            line += QStringLiteral(" => ") + f.done;
        // One line a finding, whatever a name holds.
        line.replace(QLatin1Char('\n'), QStringLiteral("\\n")).replace(QLatin1Char('\r'), QStringLiteral("\\r"));
        auto* item = new QListWidgetItem(line, listFindings);
        item->setToolTip(line);
        if (!f.information)
            ++faults;
        if (f.state == familycheck::Finding::State::Mended)
            ++mended;
        else if (!f.information)
            ++left;
    }
    QString summary;
    if (findings_.empty())
        summary = QStringLiteral("The family of %1 people is sound: nothing was found.").arg(people_);
    else if (!repaired_)
        summary = QStringLiteral("%1 findings among %2 people, %3 of them faults. Repair mends, on both sides, what has one right answer.")
                      .arg(findings_.size())
                      .arg(people_)
                      .arg(faults);
    else
        summary = QStringLiteral("%1 mended, %2 left as they were. The family as it was before the repair is kept in %3")
                      .arg(mended)
                      .arg(left)
                      .arg(copy_.isEmpty() ? QStringLiteral("no copy: nothing was written") : copy_);
    // The copy's path was filled in last, so a percent sign in it cannot be taken for a place
    // marker by a later arg().
    labSummary->setText(summary);
    cRepair->setEnabled(!repaired_ && familycheck::AnythingToMend(findings_));
    if (listFindings->count() > 0)
        listFindings->setCurrentRow(0);
}

void frmCheck::cRepair_Click()
{
    try {
        copy_ = repair_(findings_);
    } catch (const DbError& e) {
        MsgBox(e.text(), MsgButtons::OK, MsgIcon::None, QString(), 1, this);
        return;
    }
    // Must be set before showFindings(), which reads it for the texts and to disable Repair.
    repaired_ = true;
    showFindings();
    // Repair, which was just pressed, is now disabled, so the focus is put on the button that
    // still works.
    cClose->setFocus();
}
