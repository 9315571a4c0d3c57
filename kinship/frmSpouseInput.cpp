/*
 * Adds a spouse with a marriage period, or edits the period of a spouse already listed. InputMode,
 * read once by Form_Load during construction, decides which, so the opener must set it, and for an
 * edit also EditSpouseName and EditPeriodText, before building the dialog. OK updates listSpouse
 * and listDate first and then passes their full contents to StoreMarriage. The two lists are
 * parallel: row i of listDate is the period of row i of listSpouse, and the code pads listDate to
 * keep it so.
 */
#include "kinship/frmSpouseInput.h"

#include "mainview/MainView.h"
#include "mainview/RecordLists.h"
#include "db/DateTest.h"
#include "db/NameLookups.h"
#include "family/InputChecks.h"
#include "family/Spouses.h"
#include "individuals/NameDialogs.h"
#include "platform/RefusalBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

const QString kNameTip = QStringLiteral("Input format: FirstName LastName");

// A missing date becomes an invalid QVariant, the form in which PeriodLine is given "no date".
QVariant dateOrNull(const std::optional<QDate>& d) { return d ? QVariant(*d) : QVariant(); }

} // namespace

frmSpouseInput::frmSpouseInput(MainView& main) : RelationDialog(main.form()),
                                                 main_(main)
{
    setObjectName(QStringLiteral("frmSpouseInput"));
    setWindowTitle(QStringLiteral("Add/Edit Spouse"));

    labSpouse = new QLabel(this);
    labSpouse->setTextFormat(Qt::PlainText); // it names people
    tInputName = new QLineEdit(this);
    tInputName->setToolTip(kNameTip);
    tInputName->setAccessibleDescription(kNameTip);
    tInputName->setMinimumWidth(240);
    labSpouse->setBuddy(tInputName);
    cIndividual = makeButton(QStringLiteral("&Select"), QStringLiteral("Select an individual from list"));
    Label2 = new QLabel(QStringLiteral("Start Date"), this);
    tStartDate = new QLineEdit(this);
    tStartDate->setAccessibleName(Label2->text());
    Label2->setBuddy(tStartDate);
    Label4 = new QLabel(QStringLiteral("(mm/dd/yyyy)"), this);
    Label3 = new QLabel(QStringLiteral("End Date"), this);
    tEndDate = new QLineEdit(this);
    tEndDate->setAccessibleName(Label3->text());
    Label3->setBuddy(tEndDate);
    Label5 = new QLabel(QStringLiteral("(mm/dd/yyyy)"), this);
    for (QLineEdit* d : {tStartDate, tEndDate}) {
        d->setAccessibleDescription(Label4->text());
        d->setMaximumWidth(110);
    }
    cCancel = makeButton(QStringLiteral("&Cancel"));
    cOK = makeButton(QStringLiteral("&OK"));
    cOK->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(labSpouse, 0, 0, 1, 4);
    grid->addWidget(tInputName, 1, 0, 1, 3);
    grid->addWidget(cIndividual, 1, 3);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(tStartDate, 2, 1);
    grid->addWidget(Label4, 2, 2);
    grid->addWidget(Label3, 3, 0);
    grid->addWidget(tEndDate, 3, 1);
    grid->addWidget(Label5, 3, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cCancel);
    buttons->addWidget(cOK);
    grid->addLayout(buttons, 4, 0, 1, 4);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(tInputName, cIndividual);
    setTabOrder(cIndividual, tStartDate);
    setTabOrder(tStartDate, tEndDate);
    // Cancel stands left of OK: the Tab key follows the screen.
    setTabOrder(tEndDate, cCancel);
    setTabOrder(cCancel, cOK);

    connectButton(cOK, [this] { cOK_Click(); });
    connectButton(cCancel, [this] { cCancel_Click(); });
    connectButton(cIndividual, [this] { cIndividual_Click(); });

    main_.state().nameTargets.spouseInput = {tInputName, cOK};
    Form_Load();
}

frmSpouseInput::~frmSpouseInput()
{
    auto& t = main_.state().nameTargets;
    // Withdraws the name target only while it still points to this dialog's box.
    if (t.spouseInput.box == tInputName)
        t.spouseInput = {};
}

void frmSpouseInput::Form_Load()
{
    AppState& st = main_.state();
    const QString individual = main_.tName->text();
    editing_ = st.InputMode == QStringLiteral("SpouseEdit");
    if (editing_) {
        // The row is fixed here, and OK writes back to this row whatever is selected by then.
        editedRow_ = SelectedRow(main_.listSpouse);
        tInputName->setText(st.EditSpouseName);
        // An edit concerns the marriage of a given spouse, so the name can be neither typed over
        // nor picked anew.
        tInputName->setEnabled(false);
        cIndividual->setEnabled(false);
        cOK->setDefault(true);
        setCaption(labSpouse, tInputName, QStringLiteral("Add/Edit marriage period between ") + individual + QStringLiteral(" and ") + st.EditSpouseName);
        if (!st.EditPeriodText.isEmpty()) {
            // The period text carries the start date in its first ten characters and the end date
            // in its last ten: a text that begins with 05/01/1990 and ends with 06/30/1999 fills
            // both boxes. A part that fails the date test, as when one date is absent, leaves its
            // box empty.
            const QString start = st.EditPeriodText.left(10);
            const QString end = st.EditPeriodText.right(10);
            if (datetest::passes(start))
                tStartDate->setText(start);
            if (datetest::passes(end))
                tEndDate->setText(end);
        }
        // The handed-over texts are used up here, so a later dialog does not find them.
        st.EditSpouseName.clear();
        st.EditPeriodText.clear();
        tStartDate->setFocus();
    } else {
        setCaption(labSpouse, tInputName, QStringLiteral("Enter/Select ") + individual + QStringLiteral("'s spouse"));
        tInputName->setText(SurnameOf(individual));
        startAtBeginning(tInputName);
        tInputName->setFocus();
    }
}

void frmSpouseInput::cOK_Click()
{
    const QString spouse = tInputName->text().trimmed();
    // Without a name nothing happens and the dialog stays open.
    if (spouse.isEmpty())
        return;
    const auto start = datetest::parse(tStartDate->text());
    const auto end = datetest::parse(tEndDate->text());
    const QString period = familyops::PeriodLine(dateOrNull(start), dateOrNull(end));

    if (editing_) {
        if (editedRow_ < 0 || editedRow_ >= main_.listSpouse->count())
            return; // the period button opens the dialog only on a selected spouse
        main_.listSpouse->item(editedRow_)->setText(spouse);
        // Spouses without a period may have no line in listDate yet. For row 2 and a listDate of
        // one line, two empty lines are added, so that item 2 exists before its text is set.
        while (main_.listDate->count() <= editedRow_)
            main_.listDate->addItem(QString());
        main_.listDate->item(editedRow_)->setText(period);
    } else {
        // Checked against the list before the new name joins it, or the name would be compared
        // with itself.
        if (Refused(familyops::CheckNewSpouse(spouse, LinesOf(main_.listSpouse)), this))
            return;
        main_.listSpouse->addItem(spouse);
        // The new spouse is already counted, hence the -1. With three spouses now and one date
        // line, one empty line is added and the period then becomes the third line, level with its
        // spouse.
        while (main_.listDate->count() < main_.listSpouse->count() - 1)
            main_.listDate->addItem(QString());
        main_.listDate->addItem(period);
    }

    // The lists are read only now, after the changes above, so they include this marriage. A new
    // spouse's row is the last one, count() - 1. If storing throws, the dialog closes, the command
    // raises the error again and its KeepIndividual redraws the lists from the stored record.
    familyops::StoreMarriage(main_.state().store(), {.individual = main_.tName->text(),
                                                     .individualSex = main_.cboSex->currentText(),
                                                     .spouses = LinesOf(main_.listSpouse),
                                                     .periods = LinesOf(main_.listDate),
                                                     .spouse = spouse,
                                                     .start = start,
                                                     .end = end,
                                                     .row = editing_ ? editedRow_ : main_.listSpouse->count() - 1});
    accept();
}

// Leaves lists and record as they were. The base class is called by name because reject() below
// leads back here.
void frmSpouseInput::cCancel_Click() { QDialog::reject(); }

void frmSpouseInput::reject() { cCancel_Click(); }

// Reachable only when adding, since an edit disables the button; the open target for the picked
// name is tInputName, registered in the constructor.
void frmSpouseInput::cIndividual_Click()
{
    PickFromFamilyList(main_, this);
}
