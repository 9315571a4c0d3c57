// The main window's individual commands: adding, finding, deleting, and in-place editing.
#include "app/frmMain.h"

#include "mainview/Module1.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "family/Individuals.h"
#include "individuals/Deletion.h"
#include "individuals/frmInput.h"
#include "individuals/frmListIndividual.h"
#include "platform/ChoiceBox.h"
#include "platform/CommandGuard.h"
#include "platform/MsgBox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// How often AddPerson opens the dialog again after an error before it gives up.
constexpr int kAddPersonRetries = 3;

bool hasRecord(frmMain& f) { return f.state().familyOpen() && f.rs().hasCurrent(); }

void refuseDate(frmMain& f, QLineEdit* box)
{
    MsgBox(QStringLiteral("The date format is mm/dd/yyyy."), MsgButtons::OK, MsgIcon::Information,
           QStringLiteral("Date Input"), 1, &f);
    // Later, not now: this runs while the focus is leaving the box, and a box given the
    // focus back in the middle of that would be left without its cursor.
    QTimer::singleShot(0, box, [box] { box->setFocus(Qt::OtherFocusReason); });
}

} // namespace

void frmMain::cIndividual_Click()
{
    state().InputMode = QStringLiteral("Individual");
    {
        frmInput d(*this);
        d.exec();
    }
    if (state().ICFlag == QLatin1String("ICPressed"))
        state().ICFlag.clear();
}

void frmMain::mnuFind_Click()
{
    state().InputMode = QStringLiteral("FindRec");
    AddPerson();
    if (state().ICFlag == QLatin1String("ICPressed"))
        state().ICFlag.clear();
}

void frmMain::AddPerson()
{
    for (int attempt = 0;; ++attempt) {
        try {
            frmInput d(*this);
            d.exec();
            return;
        } catch (const DbError& e) {
            if (e.number() == DbError::NoCurrentRecord)
                return;
            MsgBox(e.text(), MsgButtons::OK, MsgIcon::None, QStringLiteral("Lineary"), 1, this);
            if (attempt >= kAddPersonRetries)
                return;
        }
    }
}

void frmMain::mnuDCRecord_Click()
{
    // With nobody shown there is nobody to delete (and no name to take out of the others).
    if (tName->text().isEmpty())
        return;
    DeleteIndividual(*this, tName->text());
}

void frmMain::mnuDSRecord_Click()
{
    state().DeleteMode = QStringLiteral("DeleteRec");
    frmListIndividual l(*this, this);
    l.exec();
}

void frmMain::mnuDARecord_Click()
{
    if (MsgBox(QStringLiteral("Are you sure to delete all individual records in this family database?"), MsgButtons::YesNo,
               MsgIcon::Exclamation, QStringLiteral("Delete Individual Records"), 1, this)
        != MsgResult::Yes)
        return;
    DeleteAllRecords();
    ClearRecordView(*this);
    DisableRecordControls(*this);
    cIndividual->setEnabled(true);
}

// In-place editing: each box writes its column when the focus leaves it.

void frmMain::cboSex_LostFocus()
{
    if (!hasRecord(*this))
        return;
    if (auto* choices = qobject_cast<ChoiceBox*>(cboSex))
        choices->acceptCompletion();
    familyops::EditOwnField(state().store(), schema::Sex, cboSex->currentText());
    cboSex->lineEdit()->setModified(false);
}

void frmMain::tBornDate_LostFocus()
{
    if (!hasRecord(*this))
        return;
    if (familyops::EditOwnField(state().store(), schema::BirthDay, tBornDate->text()) == familyops::FieldEdit::NotADate) {
        refuseDate(*this, tBornDate);
        return;
    }
    tBornDate->setModified(false);
    if (tBornDate->text().isEmpty())
        labAge->setText(QString());
    else
        ShowAge(*this);
}

void frmMain::tBornPlace_LostFocus()
{
    if (!hasRecord(*this))
        return;
    familyops::EditOwnField(state().store(), schema::BornPlace, tBornPlace->text());
    tBornPlace->setModified(false);
}

void frmMain::tDeadDate_LostFocus()
{
    if (!hasRecord(*this))
        return;
    if (familyops::EditOwnField(state().store(), schema::DeathDay, tDeadDate->text()) == familyops::FieldEdit::NotADate) {
        refuseDate(*this, tDeadDate);
        return;
    }
    tDeadDate->setModified(false);
    ShowAge(*this);
}

void frmMain::tDeadPlace_LostFocus()
{
    if (!hasRecord(*this))
        return;
    familyops::EditOwnField(state().store(), schema::DeadPlace, tDeadPlace->text());
    tDeadPlace->setModified(false);
}

void frmMain::tNote_LostFocus()
{
    if (!hasRecord(*this))
        return;
    familyops::EditOwnField(state().store(), schema::Remark, tNote->toPlainText());
    tNote->document()->setModified(false);
}

bool frmMain::StorePendingEdit()
{
    if (storing_ || !hasRecord(*this))
        return true;
    const QVariant sex = rs().field(schema::Sex);
    struct Box {
        bool (*pending)(frmMain&, const QVariant&);
        void (frmMain::*store)();
    };
    // An edit not yet stored: typed into a box since it was last shown or stored; for the
    // sex box also a choice from its list, which does not count as typing.
    static const Box boxes[] = {
        {[](frmMain& f, const QVariant& s) {
             return f.cboSex->lineEdit()->isModified() || f.cboSex->currentText() != (s.isNull() ? QString() : s.toString());
         },
         &frmMain::cboSex_LostFocus},
        {[](frmMain& f, const QVariant&) { return f.tBornDate->isModified(); }, &frmMain::tBornDate_LostFocus},
        {[](frmMain& f, const QVariant&) { return f.tBornPlace->isModified(); }, &frmMain::tBornPlace_LostFocus},
        {[](frmMain& f, const QVariant&) { return f.tDeadDate->isModified(); }, &frmMain::tDeadDate_LostFocus},
        {[](frmMain& f, const QVariant&) { return f.tDeadPlace->isModified(); }, &frmMain::tDeadPlace_LostFocus},
        {[](frmMain& f, const QVariant&) { return f.tNote->document()->isModified(); }, &frmMain::tNote_LostFocus},
    };
    for (const Box& b : boxes) {
        if (!b.pending(*this, sex))
            continue;
        storing_ = true;
        RunGuarded([this, &b] { (this->*b.store)(); }, this);
        storing_ = false;
        // Still pending: a date was refused or the store refused the write (already told).
        if (b.pending(*this, rs().hasCurrent() ? rs().field(schema::Sex) : QVariant()))
            return false;
    }
    return true;
}
