/*
 * Takes one person's name and, depending on InputMode in the shared state, goes to that person's
 * record, creates it, or adds the name to the siblings or children of the individual shown. The
 * constructor prepares the dialog for the mode and then enters its text box and OK button in
 * nameTargets, through which the member list fills in a picked name; the destructor takes them out
 * again. OK is where the modes part, and it closes the dialog only once the name has been dealt
 * with. Where storing fails, the main window is put back before the exception travels on.
 */
#include "individuals/frmInput.h"

#include "mainview/Module1.h"
#include "mainview/RecordLists.h"
#include "mainview/MainView.h"
#include "db/DbError.h"
#include "family/Individuals.h"
#include "family/InputChecks.h"
#include "individuals/NameDialogs.h"
#include "platform/CommandGuard.h"
#include "platform/MsgBox.h"
#include "platform/RefusalBox.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool isMode(const AppState& st, const char* mode) { return st.InputMode == QLatin1String(mode); }

} // namespace

frmInput::frmInput(MainView& main)
    : QDialog(main.form(), Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                               | Qt::WindowCloseButtonHint),
      main_(main)
{
    setObjectName(QStringLiteral("frmInput"));
    setWindowTitle(QStringLiteral("Enter Name"));

    lInputName = new QLabel(QStringLiteral("Enter a new name or select from list"), this);
    lInputName->setObjectName(QStringLiteral("lInputName"));
    tInputName = new QLineEdit(this);
    tInputName->setObjectName(QStringLiteral("tInputName"));
    tInputName->setToolTip(QStringLiteral("Input format: FirstName LastName"));
    tInputName->setAccessibleName(lInputName->text());
    tInputName->setAccessibleDescription(tInputName->toolTip());
    tInputName->setMinimumWidth(280);
    lInputName->setBuddy(tInputName);

    cCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cCancel->setObjectName(QStringLiteral("cCancel"));
    cIndividual = new QPushButton(QStringLiteral("&Select"), this);
    cIndividual->setObjectName(QStringLiteral("cIndividual"));
    cIndividual->setToolTip(QStringLiteral("Select an individual from list"));
    cIndividual->setAccessibleDescription(cIndividual->toolTip());
    cOK = new QPushButton(QStringLiteral("&OK"), this);
    cOK->setObjectName(QStringLiteral("cOK"));
    cOK->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cCancel);
    buttons->addStretch(1);
    buttons->addWidget(cIndividual);
    buttons->addWidget(cOK);
    auto* root = new QVBoxLayout(this);
    root->addWidget(lInputName);
    root->addWidget(tInputName);
    root->addLayout(buttons);
    root->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(tInputName, cCancel);
    setTabOrder(cCancel, cIndividual);
    setTabOrder(cIndividual, cOK);

    // Wraps a handler so that each click runs it through RunGuarded with this dialog as parent.
    // The member pointer is captured by value, as the connection outlives this constructor.
    auto guarded = [this](void (frmInput::*h)()) { return [this, h] { RunGuarded([this, h] { (this->*h)(); }, this); }; };
    connect(cOK, &QPushButton::clicked, this, guarded(&frmInput::cOK_Click));
    connect(cCancel, &QPushButton::clicked, this, guarded(&frmInput::cCancel_Click));
    connect(cIndividual, &QPushButton::clicked, this, guarded(&frmInput::cIndividual_Click));

    // Must come before the registration below: if it throws, the destructor does not run, and
    // nameTargets would keep pointers to widgets that are gone.
    Form_Load();
    // The member list hands a picked name to this box while the dialog is open.
    main_.state().nameTargets.input = NameTarget{tInputName, cOK};
    // A pick left from earlier must not count for this dialog; findNamed would otherwise take its
    // record for an equal name typed here.
    main_.state().nameTargets.inputPick = PickedLine{};
    tInputName->setFocus();
}

frmInput::~frmInput()
{
    NameTarget& t = main_.state().nameTargets.input;
    // Clears the entry only while it is still this dialog's own, so that a target registered by
    // another one survives.
    if (t.box == tInputName) {
        t = NameTarget{};
        main_.state().nameTargets.inputPick = PickedLine{};
    }
}

void frmInput::Form_Load()
{
    AppState& st = main_.state();
    if (!st.familyOpen())
        throw DbError(DbError::Closed, QStringLiteral("The family database is closed."));
    // No current record (AbsolutePosition -1): the table is empty and there is nobody to pick.
    if (!main_.rs().hasCurrent())
        cIndividual->setEnabled(false);
    // In a mode not named here the title stays "Enter Name" and the box starts empty.
    if (isMode(st, "FindRec") || isMode(st, "Individual")) {
        setWindowTitle(QStringLiteral("Enter Individual's Name"));
    } else if (isMode(st, "Sibling") || isMode(st, "Child")) {
        const QString shown = main_.tName->text();
        setWindowTitle(QStringLiteral("Add ") + shown
                       + (isMode(st, "Sibling") ? QStringLiteral("'s Brother/Sister") : QStringLiteral("'s Child")));
        // The surname with its blank, so that the first name is typed in front of it.
        tInputName->setText(SurnameOf(shown));
        tInputName->setCursorPosition(0);
    }
}

void frmInput::cOK_Click()
{
    AppState& st = main_.state();
    const QString name = tInputName->text().trimmed();
    // A name of blanks only counts as empty: nothing happens and the dialog stays open.
    if (name.isEmpty())
        return;

    if (isMode(st, "FindRec") || isMode(st, "Individual")) {
        // Both modes look first, so in "Individual" a name already on record opens that record,
        // and only an unknown one goes on to be created.
        const bool found = findNamed(name);
        if (found) {
            ClearRecordView(main_);
            ShowRecord(main_);
            st.InputMode.clear();
            accept();
            return;
        }
        if (isMode(st, "FindRec")) {
            MsgBox(QStringLiteral("The individual record of ") + name
                       + QStringLiteral(" is not in the database. Make sure the spelling is correct."),
                   MsgButtons::OK, MsgIcon::Information, QStringLiteral("Find Individual Record"), 1, this);
            // The dialog stays open with the text in place, so the spelling can be corrected.
            return;
        }
        createIndividual(name);
    } else if (isMode(st, "Sibling") || isMode(st, "Child")) {
        if (!appendRelative(name, isMode(st, "Sibling")))
            return;
    }
    // Reached after a creation or a stored relative. An exception from either skips it, which
    // leaves the dialog open with the name.
    accept();
}

bool frmInput::findNamed(const QString& name)
{
    // While the box holds the name picked from the member list, that line's own record.
    const PickedLine& picked = main_.state().nameTargets.inputPick;
    // The pick holds only while the text still equals it. With two people of the same name,
    // picking the second opens the second; once the text is edited, or the picked record is not
    // found, the lookup by name decides.
    if (picked.record.isValid() && picked.name == name && FindRecord(main_.rs(), picked.record))
        return true;
    return FindIndividual(main_.rs(), name);
}

void frmInput::createIndividual(const QString& name)
{
    Recordset& rs = main_.rs();
    ClearRecordView(main_);
    main_.tName->setText(name);
    try {
        // The sex is asked from inside the call, through the callback, when the main window
        // already shows the new name.
        familyops::AddIndividual(main_.state().store(), name, [this] { return AskSexOf(main_, this); });
    } catch (...) {
        // Nothing was stored: the window goes back to the individual it showed.
        ClearRecordView(main_);
        // In an empty table there is no individual to go back to, and the window stays cleared.
        if (rs.hasCurrent())
            ShowRecord(main_);
        // Thrown on so that cOK_Click does not reach accept().
        throw;
    }
    EnableRecordControls(main_);
}
bool frmInput::appendRelative(const QString& name, bool sibling)
{
    AppState& st = main_.state();
    QListWidget* list = sibling ? main_.listSibling : main_.listChild;
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    // Checked against the lines already on the list and before anything is changed, so a refusal
    // has nothing to undo.
    if (Refused(sibling ? familyops::CheckNewSibling(name, lines) : familyops::CheckNewChild(name, lines), this))
        return false;
    Recordset& rs = main_.rs();
    // Kept because the flag may be set below before the save fails.
    const QString flagBefore = st.ICFlag;
    // The save functions are given only the main window, not the name, so it has to be on the list
    // before they run.
    list->addItem(name);
    try {
        if (familyops::IsRecorded(st.store(), name))
            st.ICFlag = QStringLiteral("ICPressed");
        if (sibling)
            SaveSiblingList(main_);
        else
            SaveChildList(main_);
    } catch (...) {
        // The list shows what the record holds: a name that was not stored goes again.
        rs.CancelUpdate();
        // takeItem gives up ownership of the item, hence the delete. The index relies on the new
        // name standing last.
        delete list->takeItem(list->count() - 1);
        st.ICFlag = flagBefore;
        throw;
    }
    return true;
}

void frmInput::cCancel_Click()
{
    tInputName->clear();
    main_.state().ICFlag = QStringLiteral("ICPressed");
    // The base class is named because a plain reject() would be this class's override, which calls
    // this method again without end.
    QDialog::reject();
}

void frmInput::cIndividual_Click()
{
    // The choice comes back through nameTargets.input: the list sets the text, notes the line's
    // record in inputPick and makes OK the default button.
    PickFromFamilyList(main_, this);
}

void frmInput::setVisible(bool visible)
{
    // The base goes first: the focus that selects the text is given while showing, so deselecting
    // earlier would have no effect.
    QDialog::setVisible(visible);
    // Showing a dialog hands its focus box a focus as if by Tab, which selects the whole text.
    if (visible && !tInputName->text().isEmpty()) {
        tInputName->deselect();
        tInputName->setCursorPosition(0);
    }
}

void frmInput::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // This marks the key as handled so that it goes no further; it is the event's accept(),
        // not the dialog's. Escape with a modifier, like every other key, goes on to QDialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmInput::reject()
{
    // Only the frame's close comes here (Escape is taken above): it acts as Cancel.
    cCancel_Click();
}
