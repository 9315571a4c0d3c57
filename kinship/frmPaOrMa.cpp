/*
 * Asks for the other parent of the child just added as the last line of listChild. The prompt
 * depends on the individual's sex, and the last listed spouse is offered as the answer. OK hands
 * the name over in OtherParentName and writes no record itself; the child command does the storing
 * after the dialog has closed.
 */
#include "kinship/frmPaOrMa.h"

#include "mainview/MainView.h"
#include "mainview/RecordLists.h"
#include "individuals/NameDialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

const QString kCaption = QStringLiteral("Enter Father or Mother's Name");
const QString kNameTip = QStringLiteral("Input format: FirstName LastName");

} // namespace

frmPaOrMa::frmPaOrMa(MainView& main) : RelationDialog(main.form()),
                                       main_(main)
{
    setObjectName(QStringLiteral("frmPaOrMa"));
    setWindowTitle(kCaption);

    labParent = new QLabel(this);
    labParent->setTextFormat(Qt::PlainText); // it names the child
    labParent->setWordWrap(true);
    labParent->setMinimumWidth(300);
    labName = new QLabel(this);
    tName = new QLineEdit(this);
    tName->setToolTip(kNameTip);
    tName->setAccessibleDescription(kNameTip);
    labParent->setBuddy(tName);
    cmdCancel = makeButton(QStringLiteral("&Cancel"));
    cmdSelect = makeButton(QStringLiteral("&Select"), QStringLiteral("Select father/mother's name from list"));
    cmdOK = makeButton(QStringLiteral("&OK"));
    cmdOK->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(labParent, 0, 0, 1, 2);
    grid->addWidget(labName, 1, 0, 1, 2);
    grid->addWidget(tName, 2, 0);
    grid->addWidget(cmdSelect, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOK);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(tName, cmdSelect);
    setTabOrder(cmdSelect, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    connectButton(cmdOK, [this] { cmdOK_Click(); });
    connectButton(cmdCancel, [this] { cmdCancel_Click(); });
    connectButton(cmdSelect, [this] { cmdSelect_Click(); });

    // Makes tName and its OK button the open name target; the destructor withdraws them.
    main_.state().nameTargets.paOrMa = {tName, cmdOK};
    Form_Load();
    tName->setFocus();
}

frmPaOrMa::~frmPaOrMa()
{
    auto& t = main_.state().nameTargets;
    // Only this dialog's own entry is removed, since the target may by now belong to another box.
    if (t.paOrMa.box == tName)
        t.paOrMa = {};
}

void frmPaOrMa::Form_Load()
{
    const QString child = LastLineOf(main_.listChild);
    const QString sex = main_.cboSex->currentText();
    tName->setAccessibleName(kCaption);
    // The other parent has the opposite sex: for a "Male" individual and the child Ann Lee the
    // label reads "Please enter Ann Lee's mother's name". With any other sex text the label stays
    // empty, and the general caption set above remains the box's accessible name.
    if (sex == QStringLiteral("Male"))
        setCaption(labParent, tName, QStringLiteral("Please enter ") + child + QStringLiteral("'s mother's name"));
    else if (sex == QStringLiteral("Female"))
        setCaption(labParent, tName, QStringLiteral("Please enter ") + child + QStringLiteral("'s father's name"));
    if (main_.listSpouse->count() > 0)
        tName->setText(LastLineOf(main_.listSpouse));
}

void frmPaOrMa::cmdOK_Click()
{
    // Stored trimmed, as every other name: a name with outer blanks would never be found again.
    const QString name = tName->text().trimmed();
    // An empty name keeps the dialog open; going on without another parent is what Cancel is for.
    if (name.isEmpty())
        return;
    main_.state().OtherParentName = name;
    accept();
}

// OtherParentName was emptied by the child command before the dialog opened, so after Cancel it is
// still empty, and the command goes on to add the child with no other parent named.
void frmPaOrMa::cmdCancel_Click() { QDialog::reject(); }

void frmPaOrMa::reject() { cmdCancel_Click(); }

void frmPaOrMa::cmdSelect_Click()
{
    AppState& st = main_.state();
    st.InputMode = QStringLiteral("AddPaOrMa");
    // A destructor restores the mode so that it also happens when the list throws.
    struct BackToChild {
        AppState& st;
        // The sex prompt that follows still names the child.
        ~BackToChild() { st.InputMode = QStringLiteral("Child"); }
    } back{st};
    PickFromFamilyList(main_, this);
}
