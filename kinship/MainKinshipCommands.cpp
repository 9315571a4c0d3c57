// The main window's relation commands: parents, brothers and sisters, children, spouses.
// Each writes the records of every person involved, by name, and leaves the individual
// current; none redisplays the record, since the dialogs have already set the lists.
#include "app/RecordLists.h"
#include "app/frmMain.h"
#include "db/NameLookups.h"
#include "db/Schema.h"
#include "individuals/frmInput.h"
#include "individuals/frmSex.h"
#include "kinship/KeepIndividual.h"
#include "kinship/ListLines.h"
#include "kinship/RelationWalk.h"
#include "kinship/frmInputParent.h"
#include "kinship/frmPaOrMa.h"
#include "kinship/frmSpouseInput.h"
#include "platform/MsgBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace {

const QString kMale = QStringLiteral("Male");
const QString kFemale = QStringLiteral("Female");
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

// Writes `names` into the current record's group from `firstSlot` (1-based) on, as many
// as the group holds.
void writeGroupFrom(Recordset& rs, RelationGroup group, int firstSlot, const QStringList& names)
{
    for (int i = 0; i < names.size() && firstSlot - 1 + i < group.size; ++i)
        rs.setField(group.first + firstSlot - 1 + i, names[i]);
}

} // namespace

void frmMain::cParents_Click()
{
    AppState& st = state();
    if (!LineOf(listParent, 0).isEmpty() && !LineOf(listParent, 1).isEmpty()) {
        inform(*this, QStringLiteral("A person cannot have more than two parents"), QStringLiteral("Addtion of Parents"));
        return;
    }
    KeepIndividual keep(*this);
    st.InputMode = QStringLiteral("Parent");
    {
        frmInputParent dialog(*this);
        dialog.exec();
        dialog.rethrowFailure();
    }
    if (st.PCFlag == QStringLiteral("PCPressed")) {
        st.PCFlag.clear();
        return;
    }

    Recordset& r = rs();
    const QString individual = tName->text();
    const QStringList siblings = LinesOf(listSibling);
    const QString names[2] = {LineOf(listParent, 0), LineOf(listParent, 1)};
    const QString sexes[2] = {kMale, kFemale};
    for (int p = 0; p < 2; ++p) {
        const QString& parent = names[p];
        const QString& other = names[1 - p];
        if (parent.isEmpty())
            continue;
        const QVariant bookmark = r.Bookmark();
        if (FindIndividual(r, parent)) {
            // A known parent is only linked to the other one; its children stay as they are.
            if (!other.isEmpty())
                AddToGroup(r, SpouseSlots, other, WhenListed::EndsWalk);
            r.setBookmark(bookmark);
        } else {
            r.setBookmark(bookmark);
            r.AddNew();
            r.setField(schema::Name, parent);
            r.setField(schema::Sex, sexes[p]);
            if (!other.isEmpty())
                r.setField(schema::spouseColumn(1), other);
            r.setField(schema::childColumn(1), individual);
            writeGroupFrom(r, ChildSlots, 2, siblings);
            r.Update();
        }
    }

    if (siblings.isEmpty())
        return;
    const QVariant bookmark = r.Bookmark();
    for (const QString& sibling : siblings) {
        if (!FindIndividual(r, sibling))
            continue;
        // A father or mother already recorded is never overwritten.
        auto unset = [&r](int column) {
            const QVariant v = r.field(column);
            return v.isNull() || v.toString().isEmpty();
        };
        const bool noFather = unset(schema::Father);
        const bool noMother = unset(schema::Mother);
        r.Edit();
        if (noFather)
            r.setField(schema::Father, names[0]);
        if (noMother)
            r.setField(schema::Mother, names[1]);
        r.Update();
    }
    r.setBookmark(bookmark);
}

void frmMain::cSibling_Click()
{
    AppState& st = state();
    if (listSibling->count() >= schema::MaxSiblings) {
        inform(*this, QStringLiteral("There are already 15 brothers/sisters. You cannot add more."),
               QStringLiteral("Addition of Brothers/Sisters"));
        return;
    }
    KeepIndividual keep(*this);
    if (!askRelativeName(*this, QStringLiteral("Sibling"), listSibling))
        return;

    Recordset& r = rs();
    st.NewSiblingName = LastLineOf(listSibling);
    const QString newName = st.NewSiblingName;
    QVariant bookmark = r.Bookmark();
    if (FindIndividual(r, newName)) {
        r.setBookmark(bookmark);
        return;
    }
    r.setBookmark(bookmark);

    const QStringList lines = LinesOf(listSibling);
    const QStringList others = lines.mid(0, lines.size() - 1);
    r.AddNew();
    r.setField(schema::Name, newName);
    {
        frmSex sex(*this, this);
        sex.exec();
    }
    r.setField(schema::siblingColumn(1), tName->text());
    writeGroupFrom(r, SiblingSlots, 2, others);
    if (listParent->count() > 0) {
        r.setField(schema::Father, LineOf(listParent, 0));
        r.setField(schema::Mother, LineOf(listParent, 1));
    }
    r.Update();

    bookmark = r.Bookmark();
    // A parent lists the new child in its first free slot; the slots are not searched for
    // the name first.
    for (int p = 0; p < 2; ++p) {
        const QString parent = LineOf(listParent, p);
        if (!parent.isEmpty() && FindIndividual(r, parent))
            AddToGroup(r, ChildSlots, newName, WhenListed::NotLooked);
    }
    r.setBookmark(bookmark);

    if (lines.size() < 2)
        return;
    bookmark = r.Bookmark();
    for (const QString& other : others)
        if (FindIndividual(r, other))
            AddToGroup(r, SiblingSlots, newName, WhenListed::NotLooked);
    r.setBookmark(bookmark);
}

void frmMain::cChild_Click()
{
    AppState& st = state();
    if (listChild->count() >= schema::MaxChildren) {
        inform(*this, QStringLiteral("There are already 15 children. This is the maxmum the program can handle for each record"),
               QStringLiteral("Addition of Children"));
        return;
    }
    KeepIndividual keep(*this);
    if (!askRelativeName(*this, QStringLiteral("Child"), listChild))
        return;

    Recordset& r = rs();
    st.NewChildName = LastLineOf(listChild);
    const QString child = st.NewChildName;
    const QString individual = tName->text();
    QVariant bookmark = r.Bookmark();
    if (FindIndividual(r, child)) {
        r.setBookmark(bookmark);
        return;
    }
    r.setBookmark(bookmark);

    st.OtherParentName.clear();
    {
        frmPaOrMa dialog(*this);
        dialog.exec();
    }
    const QString other = st.OtherParentName;
    const QString sex = cboSex->currentText();

    const QStringList lines = LinesOf(listChild);
    const QStringList others = lines.mid(0, lines.size() - 1);
    r.AddNew();
    r.setField(schema::Name, child);
    {
        frmSex prompt(*this, this);
        prompt.exec();
    }
    writeGroupFrom(r, SiblingSlots, 1, others);
    if (sex == kMale) {
        r.setField(schema::Father, individual);
        r.setField(schema::Mother, AsStoredText(other));
    } else if (sex == kFemale) {
        r.setField(schema::Mother, individual);
        r.setField(schema::Father, AsStoredText(other));
    }
    r.Update();

    if (!other.isEmpty() && listSpouse->count() < schema::MaxSpouses && !ListContains(other, listSpouse)) {
        listSpouse->addItem(other);
        listDate->addItem(QString());
    }

    bookmark = r.Bookmark();
    if (!other.isEmpty()) {
        if (FindIndividual(r, other)) {
            AddToGroup(r, ChildSlots, child, WhenListed::EndsWalk);
            AddToGroup(r, SpouseSlots, individual, WhenListed::EndsWalk);
        } else {
            r.AddNew();
            if (sex == kMale)
                r.setField(schema::Sex, kFemale);
            else if (sex == kFemale)
                r.setField(schema::Sex, kMale);
            r.setField(schema::Name, other);
            r.setField(schema::childColumn(1), child);
            r.setField(schema::spouseColumn(1), individual);
            r.Update();
        }
    }
    r.setBookmark(bookmark);
    if (!other.isEmpty())
        AddToGroup(r, SpouseSlots, other, WhenListed::EndsWalk);
    st.OtherParentName.clear();

    if (lines.size() < 2)
        return;
    bookmark = r.Bookmark();
    for (const QString& sibling : others)
        if (FindIndividual(r, sibling))
            AddToGroup(r, SiblingSlots, child, WhenListed::EndsWalk);
    r.setBookmark(bookmark);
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
