// The windows collect the names; the family operations write every record involved, all
// of a command in one transaction, and leave the individual current. None redisplays the
// record, since the dialogs have already set the lists; after a failure nothing is
// stored and the individual is shown as stored.
#include "kinship/MainKinshipCommands.h"

#include "mainview/MainView.h"
#include "mainview/RecordLists.h"
#include "family/Children.h"
#include "family/InputChecks.h"
#include "family/Parents.h"
#include "family/Siblings.h"
#include "family/Transaction.h"
#include "individuals/NameDialogs.h"
#include "kinship/KeepIndividual.h"
#include "kinship/frmInputParent.h"
#include "kinship/frmPaOrMa.h"
#include "kinship/frmSpouseInput.h"
#include "platform/RefusalBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace {

const QString kPressed = QStringLiteral("ICPressed");

// Opens the name entry dialog for a brother, sister or child. False when the command
// stops there: the user cancelled, closed the dialog from its frame (which set nothing and
// added no line), or the name already has a record and was only listed.
bool askRelativeName(MainView& f, const QString& mode, const QListWidget* list)
{
    AppState& st = f.state();
    st.InputMode = mode;
    const int linesBefore = list->count();
    ShowNameEntry(f);
    if (st.ICFlag == kPressed) {
        st.ICFlag.clear();
        return false;
    }
    return list->count() > linesBefore;
}

// The sex prompt for the person being created, shown by the family operation between
// the new record's start and its store.
familyops::AskSex sexPrompt(MainView& f)
{
    return [&f] { return AskSexOf(f, f.form()); };
}

void addParents(MainView& f)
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
                                       .mother = LineOf(f.listParent, 1)});
}

void addSibling(MainView& f)
{
    AppState& st = f.state();
    if (!askRelativeName(f, QStringLiteral("Sibling"), f.listSibling))
        return;
    st.NewSiblingName = LastLineOf(f.listSibling);
    familyops::AddSibling(st.store(), {.individual = f.tName->text(), .siblings = LinesOf(f.listSibling), .parents = LinesOf(f.listParent)},
                          sexPrompt(f));
}

void addChild(MainView& f)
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
    familyops::AddChild(st.store(), {.individual = f.tName->text(), .individualSex = f.cboSex->currentText(), .children = LinesOf(f.listChild), .otherParent = other},
                        sexPrompt(f));
    // The spouse list shows the other parent, as the individual's spouse slots now do.
    if (familyops::SpouseListGainsOtherParent(LinesOf(f.listSpouse), other)) {
        f.listSpouse->addItem(other);
        f.listDate->addItem(QString());
    }
    st.OtherParentName.clear();
}

// The dialogs of a relation command write the individual's own record as they close;
// the command's transaction, opened before them, makes those writes and the command's
// own one commit.
void runRelationCommand(MainView& f, void (*command)(MainView&))
{
    KeepIndividual keep(f);
    familyops::Transaction transaction(f.state().store());
    command(f);
    transaction.commit();
}

} // namespace

void AddParentsCommand(MainView& main)
{
    if (Refused(familyops::CanAddParents(LinesOf(main.listParent)), main.form()))
        return;
    runRelationCommand(main, addParents);
}

void AddSiblingCommand(MainView& main)
{
    if (Refused(familyops::CanAddSibling(LinesOf(main.listSibling)), main.form()))
        return;
    runRelationCommand(main, addSibling);
}

void AddChildCommand(MainView& main)
{
    if (Refused(familyops::CanAddChild(LinesOf(main.listChild)), main.form()))
        return;
    runRelationCommand(main, addChild);
}

void AddSpouseCommand(MainView& main)
{
    if (Refused(familyops::CanAddSpouse(LinesOf(main.listSpouse)), main.form()))
        return;
    KeepIndividual keep(main);
    main.state().InputMode = QStringLiteral("Spouse");
    frmSpouseInput dialog(main);
    dialog.exec();
    dialog.rethrowFailure();
}

void EditPeriodCommand(MainView& main)
{
    AppState& st = main.state();
    const QString individual = main.tName->text();
    const int row = SelectedRow(main.listSpouse);
    if (Refused(familyops::CanEditPeriod(individual, LinesOf(main.listSpouse), row), main.form()))
        return;
    KeepIndividual keep(main);
    st.InputMode = QStringLiteral("SpouseEdit");
    st.EditSpouseName = main.listSpouse->item(row)->text();
    st.EditPeriodText = row < main.listDate->count() ? main.listDate->item(row)->text() : QString();
    frmSpouseInput dialog(main);
    dialog.exec();
    dialog.rethrowFailure();
}
