// The main window's relation commands: parents, brothers and sisters, children, spouses.
// The windows collect the names; the family operations write every record involved, all
// of a command in one transaction, and leave the individual current. None redisplays the
// record, since the dialogs have already set the lists; after a failure nothing is
// stored and the individual is shown as stored.
#include "app/RecordLists.h"
#include "app/frmMain.h"
#include "db/Schema.h"
#include "family/Children.h"
#include "family/Parents.h"
#include "family/Siblings.h"
#include "family/Transaction.h"
#include "individuals/frmInput.h"
#include "individuals/frmSex.h"
#include "kinship/KeepIndividual.h"
#include "kinship/ListLines.h"
#include "kinship/frmInputParent.h"
#include "kinship/frmPaOrMa.h"
#include "kinship/frmSpouseInput.h"
#include "platform/MsgBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace {

const QString kPressed = QStringLiteral("ICPressed");

void inform(frmMain& f, const QString& prompt, const QString& title)
{
    MsgBox(prompt, MsgButtons::OK, MsgIcon::Information, title, 1, &f);
}

// Opens the name entry dialog for a brother, sister or child. False when the command
// stops there: the user cancelled, closed the dialog from its frame (which set nothing and
// added no line), or the name already has a record and was only listed.
bool askRelativeName(frmMain& f, const QString& mode, const QListWidget* list)
{
    AppState& st = f.state();
    st.InputMode = mode;
    const int linesBefore = list->count();
    {
        frmInput dialog(f);
        dialog.exec();
    }
    if (st.ICFlag == kPressed) {
        st.ICFlag.clear();
        return false;
    }
    return list->count() > linesBefore;
}

// The sex prompt for the person being created, shown by the family operation between
// the new record's start and its store.
familyops::AskSex sexPrompt(frmMain& f)
{
    return [&f] {
        frmSex prompt(f, &f);
        prompt.exec();
        return prompt.answer();
    };
}

void addParents(frmMain& f)
{
    AppState& st = f.state();
    st.InputMode = QStringLiteral("Parent");
    {
        frmInputParent dialog(f);
        dialog.exec();
        dialog.rethrowFailure();
    }
    if (st.PCFlag == QStringLiteral("PCPressed")) {
        st.PCFlag.clear();
        return;
    }
    familyops::AddParents(st.store(), {.individual = f.tName->text(),
                                    .father = LineOf(f.listParent, 0),
                                    .mother = LineOf(f.listParent, 1),
                                    .siblings = LinesOf(f.listSibling)});
}

void addSibling(frmMain& f)
{
    AppState& st = f.state();
    if (!askRelativeName(f, QStringLiteral("Sibling"), f.listSibling))
        return;
    st.NewSiblingName = LastLineOf(f.listSibling);
    familyops::AddSibling(st.store(), {.individual = f.tName->text(), .siblings = LinesOf(f.listSibling),
                                    .parents = LinesOf(f.listParent)},
                       sexPrompt(f));
}

void addChild(frmMain& f)
{
    AppState& st = f.state();
    if (!askRelativeName(f, QStringLiteral("Child"), f.listChild))
        return;
    st.NewChildName = LastLineOf(f.listChild);
    if (familyops::IsRecorded(st.store(), st.NewChildName))
        return;

    st.OtherParentName.clear();
    {
        frmPaOrMa dialog(f);
        dialog.exec();
    }
    const QString other = st.OtherParentName;
    familyops::AddChild(st.store(), {.individual = f.tName->text(), .individualSex = f.cboSex->currentText(),
                                  .children = LinesOf(f.listChild), .otherParent = other},
                     sexPrompt(f));
    // The spouse list shows the other parent, as the individual's spouse slots now do.
    if (!other.isEmpty() && f.listSpouse->count() < schema::MaxSpouses && !ListContains(other, f.listSpouse)) {
        f.listSpouse->addItem(other);
        f.listDate->addItem(QString());
    }
    st.OtherParentName.clear();
}

// The dialogs of a relation command write the individual's own record as they close;
// the command's transaction, opened before them, makes those writes and the command's
// own one commit.
void runRelationCommand(frmMain& f, void (*command)(frmMain&))
{
    KeepIndividual keep(f);
    familyops::Transaction transaction(f.state().store());
    command(f);
    transaction.commit();
}

} // namespace

void frmMain::cParents_Click()
{
    if (!LineOf(listParent, 0).isEmpty() && !LineOf(listParent, 1).isEmpty()) {
        inform(*this, QStringLiteral("A person cannot have more than two parents"), QStringLiteral("Addtion of Parents"));
        return;
    }
    runRelationCommand(*this, addParents);
}

void frmMain::cSibling_Click()
{
    if (listSibling->count() >= schema::MaxSiblings) {
        inform(*this, QStringLiteral("There are already 15 brothers/sisters. You cannot add more."),
               QStringLiteral("Addition of Brothers/Sisters"));
        return;
    }
    runRelationCommand(*this, addSibling);
}

void frmMain::cChild_Click()
{
    if (listChild->count() >= schema::MaxChildren) {
        inform(*this, QStringLiteral("There are already 15 children. This is the maxmum the program can handle for each record"),
               QStringLiteral("Addition of Children"));
        return;
    }
    runRelationCommand(*this, addChild);
}

void frmMain::cSpouse_Click()
{
    if (listSpouse->count() >= schema::MaxSpouses) {
        inform(*this, QStringLiteral("There are already 5 spouses. This is the maxmum the program can handle for each record"),
               QStringLiteral("Addition of Spouses"));
        return;
    }
    KeepIndividual keep(*this);
    state().InputMode = QStringLiteral("Spouse");
    frmSpouseInput dialog(*this);
    dialog.exec();
    dialog.rethrowFailure();
}

void frmMain::cHEdit_Click()
{
    AppState& st = state();
    const QString individual = tName->text();
    if (listSpouse->count() == 0) {
        inform(*this, QStringLiteral("Enter ") + individual + QStringLiteral("'s spouse first, please."),
               QStringLiteral("Period of Marriage"));
        return;
    }
    const int row = SelectedRow(listSpouse);
    if (row < 0) {
        inform(*this, QStringLiteral("Select ") + individual + QStringLiteral("'s spouse first, please."),
               QStringLiteral("Period of Marriage"));
        return;
    }
    KeepIndividual keep(*this);
    st.InputMode = QStringLiteral("SpouseEdit");
    st.EditSpouseName = listSpouse->item(row)->text();
    st.EditPeriodText = row < listDate->count() ? listDate->item(row)->text() : QString();
    frmSpouseInput dialog(*this);
    dialog.exec();
    dialog.rethrowFailure();
}
