#include "individuals/frmListIndividual.h"

#include "mainview/MainView.h"
#include "individuals/Deletion.h"
#include "individuals/NameListModel.h"
#include "individuals/NameListView.h"
#include "platform/CommandGuard.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// How long one turn of the event loop may read names: the window answers in between.
constexpr int kFillBudgetMs = 25;

} // namespace

frmListIndividual::frmListIndividual(MainView& main, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      main_(main)
{
    setObjectName(QStringLiteral("frmListIndividual"));
    setWindowTitle(QStringLiteral("List of Family Members"));

    names_ = new NameListModel(this);
    filling_ = new QTimer(this);
    filling_->setSingleShot(true);
    filling_->setInterval(0);
    connect(filling_, &QTimer::timeout, this, &frmListIndividual::fillSome);
    listIndividual = new NameListView(this);
    listIndividual->setObjectName(QStringLiteral("listIndividual"));
    listIndividual->setAccessibleName(QStringLiteral("List of Family Members"));
    // Every line as high as the first, placed by arithmetic (NameListView); its scroll bar
    // counts pixels, a step being one line.
    listIndividual->setUniformItemSizes(true);
    listIndividual->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    listIndividual->setSelectionMode(QAbstractItemView::SingleSelection);
    listIndividual->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listIndividual->setModel(names_);
    listIndividual->setMinimumSize(300, 320);

    cOK = new QPushButton(QStringLiteral("&OK"), this);
    cOK->setObjectName(QStringLiteral("cOK"));
    cOK->setToolTip(QStringLiteral("Select the highli"));
    cOK->setAccessibleDescription(cOK->toolTip());
    cCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cCancel->setObjectName(QStringLiteral("cCancel"));
    cDelete = new QPushButton(QStringLiteral("&Delete"), this);
    cDelete->setObjectName(QStringLiteral("cDelete"));
    cDelete->setToolTip(QStringLiteral("Delete the highlighted individual"));
    cDelete->setAccessibleDescription(cDelete->toolTip());

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cOK);
    buttons->addWidget(cCancel);
    buttons->addWidget(cDelete);
    auto* root = new QVBoxLayout(this);
    root->addWidget(listIndividual);
    root->addLayout(buttons);
    root->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(listIndividual, cOK);
    setTabOrder(cOK, cCancel);
    setTabOrder(cCancel, cDelete);

    auto guarded = [this](void (frmListIndividual::*h)()) {
        return [this, h] { RunGuarded([this, h] { (this->*h)(); }, this); };
    };
    connect(cOK, &QPushButton::clicked, this, guarded(&frmListIndividual::cOK_Click));
    connect(cCancel, &QPushButton::clicked, this, guarded(&frmListIndividual::cCancel_Click));
    connect(cDelete, &QPushButton::clicked, this, guarded(&frmListIndividual::cDelete_Click));
    connect(listIndividual, &QListView::doubleClicked, this, guarded(&frmListIndividual::listIndividual_DblClick));

    Form_Load();
    listIndividual->setFocus();
}

frmListIndividual::~frmListIndividual() = default;

void frmListIndividual::Form_Load()
{
    AppState& st = main_.state();
    deleteUse_ = st.DeleteMode == QLatin1String("DeleteRec");
    cOK->setEnabled(!deleteUse_);
    cDelete->setEnabled(deleteUse_);
    cOK->setDefault(!deleteUse_);
    cDelete->setDefault(deleteUse_);
    st.DeleteMode.clear();
    LoadNames();
}

void frmListIndividual::LoadNames()
{
    filling_->stop();
    names_->clear();
    if (!main_.state().familyOpen())
        return;
    // The first slice at once, so that the window opens with names; the rest from the
    // event loop. The current record is never moved, so it is the same afterwards.
    if (names_->readMore(main_.rs(), 0))
        filling_->start();
}

void frmListIndividual::fillSome()
{
    if (!main_.state().familyOpen())
        return;
    bool more = false;
    // A store error stops the reading with its message; the names read so far stay.
    RunGuarded([this, &more] { more = names_->readMore(main_.rs(), kFillBudgetMs); }, this);
    if (more)
        filling_->start();
}

int frmListIndividual::highlightedRow() const
{
    const QModelIndex i = listIndividual->currentIndex();
    return i.isValid() && listIndividual->selectionModel()->isSelected(i) ? i.row() : -1;
}

int frmListIndividual::nameCount() const { return names_->rowCount(); }
QString frmListIndividual::nameAt(int row) const { return names_->nameAt(row); }
bool frmListIndividual::namesComplete() const { return names_->complete(); }

void frmListIndividual::SelectIndividual()
{
    const int row = highlightedRow();
    if (row < 0)
        return;
    const QString name = names_->nameAt(row);
    AppState& st = main_.state();
    NameTargets& t = main_.state().nameTargets;
    const NameTarget* target = &t.input;
    if (st.InputMode == QLatin1String("Spouse") || st.InputMode == QLatin1String("SpouseEdit"))
        target = &t.spouseInput;
    else if (st.ParentRole == QLatin1String("Father"))
        target = &t.parentFather;
    else if (st.ParentRole == QLatin1String("Mother"))
        target = &t.parentMother;
    else if (st.InputMode == QLatin1String("AddPaOrMa"))
        target = &t.paOrMa;
    if (target->box)
        target->box->setText(name);
    if (target == &t.input)
        t.inputPick = PickedLine{name, names_->recordAt(row)};
    if (target->ok)
        target->ok->setDefault(true);
    st.ParentRole.clear();
    accept();
}

void frmListIndividual::cOK_Click()
{
    if (!deleteUse_)
        SelectIndividual();
}

void frmListIndividual::listIndividual_DblClick()
{
    // In the delete use a double-click only highlights the line.
    if (!deleteUse_)
        SelectIndividual();
}

void frmListIndividual::cCancel_Click() { reject(); }

void frmListIndividual::cDelete_Click()
{
    if (!deleteUse_)
        return;
    const int row = highlightedRow();
    if (nameCount() == 0 || row < 0)
        return;
    // Whether or not the deletion was confirmed (or failed), the list shows the store as it
    // now is: only the line of the record deleted goes, as nothing else changed.
    QVariant deleted;
    try {
        // The line's own record: a family written by another tool may hold its name again
        // in other letter case, and a lookup by name would take the first of them.
        deleted = DeleteIndividual(main_, names_->nameAt(row), names_->recordAt(row));
    } catch (...) {
        showNear(row);
        throw;
    }
    names_->removeRecord(deleted);
    showNear(row);
}

void frmListIndividual::showNear(int row)
{
    // Keep the place in a long list; nothing is highlighted, so Enter deletes nobody by accident.
    listIndividual->selectionModel()->clearSelection();
    if (nameCount() == 0)
        return;
    const QModelIndex near = names_->index(std::min(row, nameCount() - 1));
    listIndividual->selectionModel()->setCurrentIndex(near, QItemSelectionModel::NoUpdate);
    listIndividual->scrollTo(near);
}
