/*
 * Builds a modal dialog that asks for a range of birth dates and turns the choice into a selection
 * formula for a report. Focus decides what is visible: an option that gains it shows its own date
 * boxes and hides the rest, and releasing the mouse on it moves on into the first box.
 * RangeFormula then reads the checked option, not the visible boxes, and returns true only with a
 * formula ready. ProduceReport runs Report1 and turns its error into a message. Further frames can
 * be placed beside the range with addFrame.
 */
#include "reports/ReportRangeDialog.h"

#include "mainview/MainView.h"
#include "platform/MsgBox.h"
#include "reports/engine/RangeFormula.h"
#include "reports/engine/ReportError.h"
#include "reports/render/PageRenderer.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kHint = QStringLiteral("(yyyy, mm, dd)");

// A hidden widget keeps its room in the layout. Without this the fixed-size dialog would shrink
// and grow as the focus moves between options.
void keepPlace(QWidget* w)
{
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
}

} // namespace

QFont ReportRangeDialog::boldFont(const QFont& base, double points)
{
    QFont f = base;
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}

ReportRangeDialog::ReportRangeDialog(MainView& main, const QString& caption, const QString& heading)
    : QDialog(main.form(), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      main_(main)
{
    Report1.setRenderer(MakePageRenderer(this));
    setWindowTitle(caption);
    setModal(true);
    const QFont small = boldFont(font(), 8.25);
    // Children inherit the bold font of Frame1, so the date boxes and hints are given this plain
    // one explicitly.
    QFont hintFont = small;
    hintFont.setBold(false);

    auto* root = new QVBoxLayout(this);
    Label1 = new QLabel(heading, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(boldFont(font(), 9.75));
    Label1->setAlignment(Qt::AlignHCenter);
    root->addWidget(Label1);

    frames_ = new QHBoxLayout;
    Frame1 = new QGroupBox(QStringLiteral("Records included:"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFont(small);
    auto* g = new QGridLayout(Frame1);
    // The options share Frame1 as parent, which makes Qt treat them as one exclusive group:
    // checking one unchecks the others.
    auto option = [&](const QString& name, const QString& text) {
        auto* o = new OptionButton(text, Frame1);
        o->setObjectName(name);
        o->setFont(small);
        return o;
    };
    // The mask takes four, two and two digits, as in "1948, 03, 12". The tip doubles as the
    // accessible description, so a screen reader gets the same help as the mouse.
    auto box = [&](const QString& name, const QString& tip, const QString& accessible) {
        auto* b = new MaskEdBox(Frame1);
        b->setObjectName(name);
        b->setMask(QStringLiteral("####, ##, ##"));
        b->setPromptChar(QLatin1Char('_'));
        b->setToolTip(tip);
        b->setAccessibleName(accessible);
        b->setAccessibleDescription(tip);
        b->setFont(hintFont);
        keepPlace(b);
        return b;
    };
    auto hint = [&](const QString& name, const QString& text) {
        auto* l = new QLabel(text, Frame1);
        l->setObjectName(name);
        l->setFont(hintFont);
        keepPlace(l);
        return l;
    };
    optEarlier = option(QStringLiteral("optEarlier"), QStringLiteral("Born in or earlier than ..."));
    MKEarlier = box(QStringLiteral("MKEarlier"), QStringLiteral("Enter a date"), QStringLiteral("Born in or earlier than ") + kHint);
    LabEarlier = hint(QStringLiteral("LabEarlier"), kHint);
    optLater = option(QStringLiteral("optLater"), QStringLiteral("Born in or later than ..."));
    MKLater = box(QStringLiteral("MKLater"), QStringLiteral("Enter a date"), QStringLiteral("Born in or later than ") + kHint);
    LabLater = hint(QStringLiteral("LabLater"), kHint);
    optBetween = option(QStringLiteral("optBetween"), QStringLiteral("Born between ..."));
    MKStart = box(QStringLiteral("MKStart"), QStringLiteral("Enter the start date"), QStringLiteral("Born between, start ") + kHint);
    labAnd = new QLabel(QStringLiteral("and"), Frame1);
    labAnd->setObjectName(QStringLiteral("labAnd"));
    labAnd->setFont(small);
    labAnd->setAlignment(Qt::AlignCenter);
    keepPlace(labAnd);
    MKEnd = box(QStringLiteral("MKEnd"), QStringLiteral("Enter the end date"), QStringLiteral("Born between, end ") + kHint);
    LabStart = hint(QStringLiteral("LabStart"), kHint);
    LabEnd = hint(QStringLiteral("LabEnd"), kHint);
    optAll = option(QStringLiteral("optAll"), QStringLiteral("All"));

    // An empty first column of 16 pixels indents the boxes under their options, which span all
    // four columns.
    g->setColumnMinimumWidth(0, 16);
    g->addWidget(optEarlier, 0, 0, 1, 4);
    g->addWidget(MKEarlier, 1, 1);
    g->addWidget(LabEarlier, 1, 2, 1, 2);
    g->addWidget(optLater, 2, 0, 1, 4);
    g->addWidget(MKLater, 3, 1);
    g->addWidget(LabLater, 3, 2, 1, 2);
    g->addWidget(optBetween, 4, 0, 1, 4);
    g->addWidget(MKStart, 5, 1);
    g->addWidget(labAnd, 5, 2);
    g->addWidget(MKEnd, 5, 3);
    g->addWidget(LabStart, 6, 1);
    g->addWidget(LabEnd, 6, 3);
    g->addWidget(optAll, 7, 0, 1, 4);
    frames_->addWidget(Frame1, 0, Qt::AlignTop);
    root->addLayout(frames_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setFont(small);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setFont(small);
    cmdOK->setDefault(true);
    cmdOK->setToolTip(QStringLiteral("Print the report"));
    cmdOK->setAccessibleDescription(cmdOK->toolTip());
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOK);
    root->addLayout(buttons);
    // The dialog takes the size its layout asks for, so it also fits a frame added later, and the
    // user cannot resize it.
    root->setSizeConstraint(QLayout::SetFixedSize);

    // Each option is followed by its date box: Tab skips hidden widgets, and the option has shown
    // its box by the time Tab is pressed again.
    setTabOrder(optEarlier, MKEarlier);
    setTabOrder(MKEarlier, optLater);
    setTabOrder(optLater, MKLater);
    setTabOrder(MKLater, optBetween);
    setTabOrder(optBetween, MKStart);
    setTabOrder(MKStart, MKEnd);
    setTabOrder(MKEnd, optAll);

    // Pressing the mouse brings the focus first, so the boxes are visible when the release sends
    // the focus into one. optAll has no box and therefore no mouseUp connection.
    connect(optAll, &OptionButton::gotFocus, this, &ReportRangeDialog::optAll_GotFocus);
    connect(optEarlier, &OptionButton::gotFocus, this, &ReportRangeDialog::optEarlier_GotFocus);
    connect(optLater, &OptionButton::gotFocus, this, &ReportRangeDialog::optLater_GotFocus);
    connect(optBetween, &OptionButton::gotFocus, this, &ReportRangeDialog::optBetween_GotFocus);
    connect(optEarlier, &OptionButton::mouseUp, this, &ReportRangeDialog::optEarlier_MouseUp);
    connect(optLater, &OptionButton::mouseUp, this, &ReportRangeDialog::optLater_MouseUp);
    connect(optBetween, &OptionButton::mouseUp, this, &ReportRangeDialog::optBetween_MouseUp);
    connect(cmdCancel, &QPushButton::clicked, this, &ReportRangeDialog::cmdCancel_Click);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });

    optAll->setChecked(true);
    // The chosen option holds the focus when the dialog opens, so no date box shows.
    optAll->setFocus();
    // The focus event arrives only when the window becomes active, so the boxes are hidden here
    // without waiting for it.
    Form_Load();
}

// The frame goes to the right of those already there, aligned at the top so that a shorter one
// keeps its height. The layout makes it a child of the dialog, which then owns it.
void ReportRangeDialog::addFrame(QGroupBox* frame)
{
    frames_->addWidget(frame, 0, Qt::AlignTop);
    setTabOrder(optAll, frame);
}

// Sets each of the nine date widgets, so no earlier state needs undoing and an empty list hides
// them all. A date widget added to the dialog belongs in this list too, or it stays visible with
// every option.
void ReportRangeDialog::showOnly(std::initializer_list<QWidget*> shown)
{
    for (QWidget* w : {static_cast<QWidget*>(MKEarlier), static_cast<QWidget*>(LabEarlier), static_cast<QWidget*>(MKLater),
                       static_cast<QWidget*>(LabLater), static_cast<QWidget*>(MKStart), static_cast<QWidget*>(LabStart),
                       static_cast<QWidget*>(MKEnd), static_cast<QWidget*>(LabEnd), static_cast<QWidget*>(labAnd)})
        w->setVisible(std::find(shown.begin(), shown.end(), w) != shown.end());
}

void ReportRangeDialog::Form_Load() { showOnly({}); }
void ReportRangeDialog::optAll_GotFocus() { showOnly({}); }
// Nothing is hidden when an option loses the focus, so the boxes remain while the user types in
// them.
void ReportRangeDialog::optEarlier_GotFocus() { showOnly({MKEarlier, LabEarlier}); }
void ReportRangeDialog::optLater_GotFocus() { showOnly({MKLater, LabLater}); }
void ReportRangeDialog::optBetween_GotFocus() { showOnly({MKStart, MKEnd, labAnd, LabStart, LabEnd}); }
void ReportRangeDialog::optEarlier_MouseUp() { MKEarlier->setFocus(Qt::OtherFocusReason); }
void ReportRangeDialog::optLater_MouseUp() { MKLater->setFocus(Qt::OtherFocusReason); }
void ReportRangeDialog::optBetween_MouseUp() { MKStart->setFocus(Qt::OtherFocusReason); }
void ReportRangeDialog::cmdCancel_Click() { reject(); }

// Fills formula only when it returns true. For a date that cannot be read it moves the focus to a
// date box and shows no message. The boxes hand over their text with the prompt characters, so an
// untouched one gives "____, __, __".
bool ReportRangeDialog::RangeFormula(QString& formula)
{
    using rangeformula::Range;
    if (optEarlier->isChecked()) {
        if (!rangeformula::readsAsDate(MKEarlier->Text())) {
            MKEarlier->setFocus(Qt::OtherFocusReason);
            return false;
        }
        formula = rangeformula::selectionFormula(Range::Earlier, MKEarlier->Text());
    } else if (optLater->isChecked()) {
        if (!rangeformula::readsAsDate(MKLater->Text())) {
            MKLater->setFocus(Qt::OtherFocusReason);
            return false;
        }
        formula = rangeformula::selectionFormula(Range::Later, MKLater->Text());
    } else if (optBetween->isChecked()) {
        if (!rangeformula::readsAsDate(MKStart->Text()) || !rangeformula::readsAsDate(MKEnd->Text())) {
            MKStart->setFocus(Qt::OtherFocusReason);
            return false;
        }
        formula = rangeformula::selectionFormula(Range::Between, MKStart->Text(), MKEnd->Text());
    } else if (optAll->isChecked()) {
        formula = rangeformula::selectionFormula(Range::All);
    } else {
        MsgBox(QStringLiteral("Select an option, please"), MsgButtons::OK, MsgIcon::Information, QStringLiteral("Print Report"), 1,
               this);
        return false;
    }
    return true;
}

// The text shown comes from Report1, not from the exception. This method leaves the dialog open
// after a failure, and exceptions of other types pass through to the caller.
void ReportRangeDialog::ProduceReport()
{
    try {
        Report1.setAction(1);
    } catch (const ReportError&) {
        MsgBox(Report1.lastErrorText(), MsgButtons::OK, MsgIcon::None, QStringLiteral("Lineary"), 1, this);
    }
}

void ReportRangeDialog::keyPressEvent(QKeyEvent* e)
{
    // Cancel is not the dialog's cancel button: Escape leaves the dialog open.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        return;
    }
    // The base class still handles Enter, which presses the default button OK.
    QDialog::keyPressEvent(e);
}
