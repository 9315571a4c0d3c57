#include "kinship/frmInputParent.h"

#include "mainview/MainView.h"
#include "mainview/RecordLists.h"
#include "db/NameLookups.h"
#include "family/InputChecks.h"
#include "family/Parents.h"
#include "individuals/NameDialogs.h"
#include "platform/RefusalBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

const QString kNameTip = QStringLiteral("Input format: FirstName LastName");
const QString kCaption = QStringLiteral("Enter Parent's names");

// The box takes its accessible name from the label's text, so the label must have its text before
// this is called.
QLineEdit* nameBox(QWidget* parent, QLabel* label)
{
    auto* e = new QLineEdit(parent);
    e->setToolTip(kNameTip);
    e->setAccessibleDescription(kNameTip);
    e->setAccessibleName(label->text());
    e->setMinimumWidth(220);
    label->setBuddy(e);
    return e;
}

} // namespace

frmInputParent::frmInputParent(MainView& main) : RelationDialog(main.form()),
                                                 main_(main)
{
    setObjectName(QStringLiteral("frmInputParent"));
    setWindowTitle(kCaption);

    Label1 = new QLabel(QStringLiteral("Enter a new name or select from list"), this);
    Label2 = new QLabel(QStringLiteral("Father"), this);
    tFather = nameBox(this, Label2);
    cSelect1 = makeButton(QStringLiteral("Select"), QStringLiteral("Select father's name from list"));
    Label3 = new QLabel(QStringLiteral("Mother"), this);
    tMother = nameBox(this, Label3);
    cSelect2 = makeButton(QStringLiteral("Select"), QStringLiteral("Select mother's name from list"));
    Command3 = makeButton(QStringLiteral("&Cancel"));
    cOK = makeButton(QStringLiteral("&OK"));
    cOK->setDefault(true);
    cSelect1->setAccessibleName(QStringLiteral("Select father"));
    cSelect2->setAccessibleName(QStringLiteral("Select mother"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 3);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(tFather, 1, 1);
    grid->addWidget(cSelect1, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(tMother, 2, 1);
    grid->addWidget(cSelect2, 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command3);
    buttons->addWidget(cOK);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(tFather, cSelect1);
    setTabOrder(cSelect1, tMother);
    setTabOrder(tMother, cSelect2);
    // Cancel stands left of OK: the Tab key follows the screen.
    setTabOrder(cSelect2, Command3);
    setTabOrder(Command3, cOK);

    connectButton(cOK, [this] { cOK_Click(); });
    connectButton(Command3, [this] { Command3_Click(); });
    connectButton(cSelect1, [this] { cSelect1_Click(); });
    connectButton(cSelect2, [this] { cSelect2_Click(); });

    // Registers both boxes, each with the OK button, as name targets for as long as the dialog
    // lives.
    main_.state().nameTargets.parentFather = {tFather, cOK};
    main_.state().nameTargets.parentMother = {tMother, cOK};
    Form_Load();
    tFather->setFocus();
}

// The targets hold plain pointers to this dialog's widgets, so they are emptied before the widgets
// go. A target that meanwhile points to another box is left as it is.
frmInputParent::~frmInputParent()
{
    auto& t = main_.state().nameTargets;
    if (t.parentFather.box == tFather)
        t.parentFather = {};
    if (t.parentMother.box == tMother)
        t.parentMother = {};
}

void frmInputParent::Form_Load()
{
    const QString father = LineOf(main_.listParent, 0);
    const QString mother = LineOf(main_.listParent, 1);
    // One known parent is enough to show the list as it stands; the other box then stays empty and
    // gets no surname.
    if (!father.isEmpty() || !mother.isEmpty()) {
        tFather->setText(father);
        tMother->setText(mother);
        return;
    }
    const QString individual = main_.tName->text();
    const QString surname = SurnameOf(individual);
    tFather->setText(surname);
    tMother->setText(surname);
    // The surname waits for the first name to be typed in front of it.
    startAtBeginning(tFather);
    startAtBeginning(tMother);
    setWindowTitle(QStringLiteral("Add ") + individual + QStringLiteral("'s Parents"));
}

void frmInputParent::cOK_Click()
{
    const QString father = tFather->text().trimmed();
    const QString mother = tMother->text().trimmed();
    // The check comes before any change: after a refusal the dialog stays open, and neither the
    // list nor the record has been touched.
    if (Refused(familyops::CheckParentNames(father, mother), this)) {
        tFather->setFocus();
        return;
    }
    main_.listParent->clear();
    main_.listParent->addItem(father);
    main_.listParent->addItem(mother);

    // Runs inside the transaction the parents command has opened, so this write is committed
    // together with the command's own. If it throws, the dialog closes and the command stops.
    familyops::SetParentsOf(main_.state().store(), father, mother);
    accept();
}

// The parents command tests PCFlag after exec() and stops when it is set, then clears it.
// QDialog::reject() is named explicitly because this class's reject() calls this method, and a
// plain call would recurse without end.
void frmInputParent::Command3_Click()
{
    main_.state().InputMode.clear();
    main_.state().PCFlag = QStringLiteral("PCPressed");
    QDialog::reject();
}

void frmInputParent::reject() { Command3_Click(); }

void frmInputParent::selectFromList(const QString& role)
{
    main_.state().ParentRole = role;
    // The role holds only while the list is open; the destructor clears it on the normal way out
    // and when the list throws.
    struct ClearRole {
        AppState& st;
        ~ClearRole() { st.ParentRole.clear(); }
    } clearRole{main_.state()};
    PickFromFamilyList(main_, this);
}

void frmInputParent::cSelect1_Click() { selectFromList(QStringLiteral("Father")); }
void frmInputParent::cSelect2_Click() { selectFromList(QStringLiteral("Mother")); }
