#include "individuals/MainIndividualCommands.h"

#include "mainview/MainView.h"
#include "mainview/Module1.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "family/Individuals.h"
#include "individuals/Deletion.h"
#include "individuals/NameDialogs.h"
#include "individuals/frmListIndividual.h"
#include "platform/ChoiceBox.h"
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

bool hasRecord(MainView& f) { return f.state().familyOpen() && f.rs().hasCurrent(); }

void refuseDate(MainView& f, QLineEdit* box)
{
    MsgBox(QStringLiteral("The date format is mm/dd/yyyy."), MsgButtons::OK, MsgIcon::Information,
           QStringLiteral("Date Input"), 1, f.form());
    // Later, not now: this runs while the focus is leaving the box, and a box given the
    // focus back in the middle of that would be left without its cursor.
    QTimer::singleShot(0, box, [box] { box->setFocus(Qt::OtherFocusReason); });
}

void storeSex(MainView& f)
{
    if (auto* choices = qobject_cast<ChoiceBox*>(f.cboSex))
        choices->acceptCompletion();
    familyops::EditOwnField(f.state().store(), schema::Sex, f.cboSex->currentText());
    f.cboSex->lineEdit()->setModified(false);
}

void storeBornDate(MainView& f)
{
    if (familyops::EditOwnField(f.state().store(), schema::BirthDay, f.tBornDate->text()) == familyops::FieldEdit::NotADate) {
        refuseDate(f, f.tBornDate);
        return;
    }
    f.tBornDate->setModified(false);
    if (f.tBornDate->text().isEmpty())
        f.labAge->setText(QString());
    else
        ShowAge(f);
}

void storeBornPlace(MainView& f)
{
    familyops::EditOwnField(f.state().store(), schema::BornPlace, f.tBornPlace->text());
    f.tBornPlace->setModified(false);
}

void storeDeadDate(MainView& f)
{
    if (familyops::EditOwnField(f.state().store(), schema::DeathDay, f.tDeadDate->text()) == familyops::FieldEdit::NotADate) {
        refuseDate(f, f.tDeadDate);
        return;
    }
    f.tDeadDate->setModified(false);
    ShowAge(f);
}

void storeDeadPlace(MainView& f)
{
    familyops::EditOwnField(f.state().store(), schema::DeadPlace, f.tDeadPlace->text());
    f.tDeadPlace->setModified(false);
}

void storeNote(MainView& f)
{
    familyops::EditOwnField(f.state().store(), schema::Remark, f.tNote->toPlainText());
    f.tNote->document()->setModified(false);
}

// The Find launcher: an error on opening the entry is told and the entry opened again, a
// few times at most; "no current record" opens nothing and is no error.
void AddPerson(MainView& main)
{
    for (int attempt = 0;; ++attempt) {
        try {
            ShowNameEntry(main);
            return;
        } catch (const DbError& e) {
            if (e.number() == DbError::NoCurrentRecord)
                return;
            MsgBox(e.text(), MsgButtons::OK, MsgIcon::None, QStringLiteral("Lineary"), 1, main.form());
            if (attempt >= kAddPersonRetries)
                return;
        }
    }
}

} // namespace

void AddOrShowIndividual(MainView& main)
{
    AppState& st = main.state();
    st.InputMode = QStringLiteral("Individual");
    ShowNameEntry(main);
    if (st.ICFlag == QLatin1String("ICPressed"))
        st.ICFlag.clear();
}

void FindRecord(MainView& main)
{
    AppState& st = main.state();
    st.InputMode = QStringLiteral("FindRec");
    AddPerson(main);
    if (st.ICFlag == QLatin1String("ICPressed"))
        st.ICFlag.clear();
}

void DeleteShownIndividual(MainView& main)
{
    // With nobody shown there is nobody to delete (and no name to take out of the others).
    if (main.tName->text().isEmpty())
        return;
    // The shown individual is the current record: that one goes, not the first record
    // whose name equals the shown one letter case aside.
    DeleteIndividual(main, main.tName->text(), main.rs().hasCurrent() ? main.rs().Bookmark() : QVariant());
}

void DeleteFromFamilyList(MainView& main)
{
    main.state().DeleteMode = QStringLiteral("DeleteRec");
    frmListIndividual l(main, main.form());
    l.exec();
}

void DeleteEveryIndividual(MainView& main, const std::function<void()>& deleteAllRecords)
{
    if (MsgBox(QStringLiteral("Are you sure to delete all individual records in this family database?"), MsgButtons::YesNo,
               MsgIcon::Exclamation, QStringLiteral("Delete Individual Records"), 1, main.form())
        != MsgResult::Yes)
        return;
    deleteAllRecords();
    ClearRecordView(main);
    DisableRecordControls(main);
    main.cIndividual->setEnabled(true);
}

void StoreOwnBox(MainView& main, OwnBox box)
{
    if (!hasRecord(main))
        return;
    switch (box) {
    case OwnBox::Sex: storeSex(main); break;
    case OwnBox::BornDate: storeBornDate(main); break;
    case OwnBox::BornPlace: storeBornPlace(main); break;
    case OwnBox::DeadDate: storeDeadDate(main); break;
    case OwnBox::DeadPlace: storeDeadPlace(main); break;
    case OwnBox::Note: storeNote(main); break;
    }
}

bool OwnBoxPending(MainView& main, OwnBox box)
{
    switch (box) {
    case OwnBox::Sex: {
        // A choice from the list is no typing, and counts all the same.
        const QVariant stored = main.rs().hasCurrent() ? main.rs().field(schema::Sex) : QVariant();
        return main.cboSex->lineEdit()->isModified() || main.cboSex->currentText() != (stored.isNull() ? QString() : stored.toString());
    }
    case OwnBox::BornDate: return main.tBornDate->isModified();
    case OwnBox::BornPlace: return main.tBornPlace->isModified();
    case OwnBox::DeadDate: return main.tDeadDate->isModified();
    case OwnBox::DeadPlace: return main.tDeadPlace->isModified();
    case OwnBox::Note: return main.tNote->document()->isModified();
    }
    return false;
}
