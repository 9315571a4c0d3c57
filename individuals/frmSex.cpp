/*
 * Asks whether the person being created is male or female and writes the answer into the current
 * record's Sex field. AppState's InputMode says who is meant: the constructor runs Form_Load,
 * which words the prompt from it, so the mode and the matching name must be set before the dialog
 * is built. OK and closing from the frame both clear InputMode, which ends the task.
 */
#include "individuals/frmSex.h"

#include "mainview/MainView.h"
#include "platform/CommandGuard.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmSex::frmSex(MainView& main, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint),
      main_(main)
{
    setObjectName(QStringLiteral("frmSex"));
    setWindowTitle(QStringLiteral("Select Sex "));
    setModal(true);

    Label1 = new QLabel(this);
    Label1->setTextFormat(Qt::PlainText); // it names the person
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Frame1 = new QGroupBox(QStringLiteral("Select Sex"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    optMale = new QRadioButton(QStringLiteral("Male"), Frame1);
    optMale->setObjectName(QStringLiteral("optMale"));
    optFemale = new QRadioButton(QStringLiteral("Female"), Frame1);
    optFemale->setObjectName(QStringLiteral("optFemale"));
    auto* options = new QVBoxLayout(Frame1);
    options->addWidget(optMale);
    options->addWidget(optFemale);
    Command1 = new QPushButton(QStringLiteral("&OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);

    auto* root = new QVBoxLayout(this);
    root->addWidget(Label1);
    root->addWidget(Frame1);
    root->addWidget(Command1, 0, Qt::AlignHCenter);
    setMinimumWidth(260);

    setTabOrder(optMale, optFemale);
    setTabOrder(optFemale, Command1);

    connect(Command1, &QPushButton::clicked, this, [this] { RunGuarded([this] { Command1_Click(); }, this); });

    // Form_Load writes to Label1 and Frame1, so it can only run once both exist.
    Form_Load();
    optMale->setFocus();
}

frmSex::~frmSex() = default;

void frmSex::Form_Load()
{
    AppState& st = main_.state();
    QString who;
    bool named = true;
    if (st.InputMode == QLatin1String("Individual")) {
        // The name is read from the box of the open input target; with no open target the prompt
        // ends in "for .".
        const NameTarget& input = main_.state().nameTargets.input;
        who = input.isOpen() ? input.box->text() : QString();
    } else if (st.InputMode == QLatin1String("Sibling")) {
        who = st.NewSiblingName;
    } else if (st.InputMode == QLatin1String("Child")) {
        who = st.NewChildName;
    } else {
        named = false;
    }
    Label1->setText(QStringLiteral("Please select sex for ") + (named ? who + QStringLiteral(".") : QString()));
    Frame1->setAccessibleDescription(Label1->text());
}

// With neither button checked the field is left alone and answer_ is empty, yet the dialog still
// closes as accepted, so a caller has to look at answer() and not at the dialog result.
void frmSex::Command1_Click()
{
    AppState& st = main_.state();
    QString sex;
    if (optMale->isChecked())
        sex = QStringLiteral("Male");
    else if (optFemale->isChecked())
        sex = QStringLiteral("Female");
    answer_ = sex;
    if (!sex.isEmpty()) {
        main_.rs().setField(QStringLiteral("Sex"), sex);
        if (st.InputMode == QLatin1String("Individual"))
            main_.cboSex->setEditText(sex);
    }
    // Cleared only now, because the test for "Individual" above still needs the mode.
    st.InputMode.clear();
    accept();
}

void frmSex::reject()
{
    main_.state().InputMode.clear();
    QDialog::reject();
}
