/*
 * Builds the main window's form and menus and leads what the user does there to the command
 * handlers. Buttons, menu items and double-clicks go through runCommand(), which stores the box
 * being edited, runs the handler guarded and then rereads the shown individual. Leaving a box goes
 * through runStorer(), called by the application-wide event filter. The constructor's order
 * matters: the sync object comes before anything that can run a command, and the controls before
 * the key handling and Form_Load(), which use them.
 */
#include "app/frmMain.h"

#include "platform/CommandGuard.h"
#include "mainview/Module1.h"
#include "app/frmAbout.h"
#include "app/ListCaptions.h"
#include "app/MainWindowKeys.h"
#include "app/Picture.h"
#include "app/ShownRecordSync.h"
#include "platform/ChoiceBox.h"
#include "platform/ValueLabel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QFontDatabase>
#include <QVBoxLayout>

namespace {

// Serves both as the form's ground and as the ground of the boxes on it, so a change here alters
// both.
const QColor kGrey(192, 192, 192);
const QColor kTeal(0, 128, 128);
const QColor kDarkBlue(0, 0, 192);
const QString kDblClickTip = QStringLiteral("Double-click on an individual to view the record");

// Text boxes and lists paint with Base and Text, labels with Window and WindowText. Setting both
// pairs lets one function serve both kinds, such as tBornDate and labAge.
void styleDataBox(QWidget* w, const QColor& text = kTeal)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, kGrey);
    p.setColor(QPalette::Window, kGrey);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Disabled, QPalette::Base, kGrey);
    w->setPalette(p);
}

QListWidget* makeList(QWidget* parent, const QString& accessibleName, const QString& tip, int lines)
{
    auto* l = new QListWidget(parent);
    l->setUniformItemSizes(true);
    l->setAccessibleName(accessibleName);
    if (!tip.isEmpty()) {
        l->setToolTip(tip);
        l->setAccessibleDescription(tip);
    }
    // Fixes the height to a number of rows. With a font 16 pixels high and a frame of 1, a row is
    // 18, and six rows give 108 + 2 + 2 = 112 pixels.
    const int rowH = l->fontMetrics().height() + 2;
    l->setFixedHeight(rowH * lines + 2 * l->frameWidth() + 2);
    styleDataBox(l);
    return l;
}

QPushButton* makeAdd(QWidget* parent, const QString& tip)
{
    auto* b = new QPushButton(QStringLiteral("Add"), parent);
    b->setToolTip(tip);
    b->setAccessibleName(QStringLiteral("Add"));
    // The buttons made here share the caption "Add", so the description is what tells them apart
    // for a screen reader.
    b->setAccessibleDescription(tip);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* makeBox(QWidget* parent, const QString& accessibleName)
{
    auto* e = new QLineEdit(parent);
    e->setAccessibleName(accessibleName);
    styleDataBox(e);
    return e;
}

// A caption line with the list's "Add" button at its right end.
QHBoxLayout* captionLine(QLabel* caption, QWidget* right)
{
    auto* h = new QHBoxLayout;
    h->addWidget(caption);
    h->addStretch(1);
    // Null for a caption that has no button, as with Remarks.
    if (right)
        h->addWidget(right);
    return h;
}

} // namespace

// The flags leave out a maximize button, in keeping with the fixed size set below.
frmMain::frmMain(AppState& state, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowCloseButtonHint),
      MainView(state, this)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Lineary"));
    // exit() only asks the event loop to stop, so whatever called EndProgram still runs on to its
    // own end.
    EndProgram = [this] {
        hide();
        QApplication::closeAllWindows();
        QCoreApplication::exit(0);
    };
    // runCommand(), runStorer() and changeEvent() use this pointer without a test for null, so it
    // is made first. As a child it is deleted with the window.
    shownSync_ = new ShownRecordSync(*this, this);
    buildControls();
    buildMenus();
    InstallMainWindowKeys(*this);
    // A fixed frame: the window keeps the size its form needs and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    Form_Load();
}

frmMain::~frmMain()
{
    // Qt would drop the filter by itself only in the QObject destructor, when this class's members
    // are already gone. Until then application events would still be sent here.
    qApp->removeEventFilter(this);
}

// Works down the form band by band, then sets the tab order, the signals and the event filter,
// which need the finished controls. The controls are children of the central widget or of a group
// box in it, so Qt deletes them and the member pointers own nothing.
void frmMain::buildControls()
{
    auto* central = new QWidget(this);
    central->setAutoFillBackground(true);
    QPalette pal = central->palette();
    pal.setColor(QPalette::Window, kGrey);
    central->setPalette(pal);
    setCentralWidget(central);

    auto* root = new QVBoxLayout(central);
    root->setContentsMargins(10, 4, 10, 10);
    root->setSpacing(6);

    auto* topLine = new QFrame(central);
    topLine->setFrameShape(QFrame::HLine);
    topLine->setFrameShadow(QFrame::Sunken);
    root->addWidget(topLine);

    // Top band: name, sex and age on the left, the picture and product name in the middle,
    // the parents on the right.
    auto* top = new QHBoxLayout;
    auto* who = new QGridLayout;
    auto* labName = new QLabel(QStringLiteral("Name"), central);
    tName = makeBox(central, QStringLiteral("Name"));
    tName->setObjectName(QStringLiteral("tName"));
    // Relatives are found by name, as ShowClickedInd() does, so a name typed over here would no
    // longer match the lines in their lists.
    tName->setReadOnly(true);
    QFont nameFont = tName->font();
    nameFont.setPointSizeF(9.75);
    tName->setFont(nameFont);
    // makeBox() has already given the teal text; this second call replaces it for the name alone.
    styleDataBox(tName, kDarkBlue);
    tName->setMinimumWidth(200);
    labName->setBuddy(tName);
    cIndividual = new QPushButton(QStringLiteral("In&dividual"), central);
    cIndividual->setObjectName(QStringLiteral("cIndividual"));
    cIndividual->setToolTip(QStringLiteral("Add/View an individual record"));
    cIndividual->setAccessibleDescription(cIndividual->toolTip());
    cIndividual->setDefault(true);
    // Alt+D opens the "Database file" menu; the button keeps its caption and is pressed
    // with Enter (it is the default button) or from the keyboard focus.
    cIndividual->setShortcut(QKeySequence());
    auto* labSex = new QLabel(QStringLiteral("Sex"), central);
    cboSex = new ChoiceBox(central);
    cboSex->setObjectName(QStringLiteral("cboSex"));
    cboSex->setAccessibleName(QStringLiteral("Sex"));
    styleDataBox(cboSex);
    styleDataBox(cboSex->lineEdit());
    labSex->setBuddy(cboSex);
    auto* labAgeCaption = new QLabel(QStringLiteral("Age"), central);
    labAge = new ValueLabel(central);
    labAge->setObjectName(QStringLiteral("labAge"));
    labAge->setFrameShape(QFrame::Box);
    labAge->setAccessibleName(QStringLiteral("Age"));
    labAge->setMinimumWidth(50);
    labAge->setAutoFillBackground(true);
    styleDataBox(labAge);
    labAgeCaption->setBuddy(labAge);
    who->addWidget(labName, 0, 0);
    who->addWidget(tName, 0, 1, 1, 3);
    who->addWidget(cIndividual, 0, 4);
    who->addWidget(labSex, 1, 0);
    who->addWidget(cboSex, 1, 1);
    who->addWidget(labAgeCaption, 1, 2, Qt::AlignRight);
    who->addWidget(labAge, 1, 3);
    top->addLayout(who, 3);

    auto* brand = new QVBoxLayout;
    auto* picture = new QLabel(central);
    picture->setPixmap(LinearyPicture(48));
    picture->setAlignment(Qt::AlignHCenter);
    picture->setAccessibleName(QStringLiteral("Lineary picture"));
    auto* product = new QLabel(QStringLiteral("Lineary"), central);
    QFont pf = product->font();
    pf.setPointSizeF(13.5);
    pf.setBold(true);
    product->setFont(pf);
    product->setAlignment(Qt::AlignHCenter);
    brand->addWidget(picture);
    brand->addWidget(product);
    top->addLayout(brand, 1);

    auto* parents = new QVBoxLayout;
    auto* labParents = new QLabel(QStringLiteral("Parents"), central);
    cParents = makeAdd(central, QStringLiteral("Add parents"));
    cParents->setObjectName(QStringLiteral("cParents"));
    parents->addLayout(captionLine(labParents, cParents));
    auto* parentRows = new QHBoxLayout;
    listParent = makeList(central, QStringLiteral("Parents"), kDblClickTip, 2);
    listParent->setObjectName(QStringLiteral("listParent"));
    listParent->setMinimumWidth(200);
    labParents->setBuddy(listParent);
    parentRows->addWidget(LineCaptions(listParent, {QStringLiteral("Father"), QStringLiteral("Mother")}, central));
    parentRows->addWidget(listParent, 1);
    parents->addLayout(parentRows);
    top->addLayout(parents, 3);
    root->addLayout(top);

    // The "Born" and "Dead" frames side by side.
    auto* frames = new QHBoxLayout;
    // Fills the two member pointers passed by reference and adds the group box to the row itself,
    // so the order of the calls is the order on screen. The title also makes the accessible names:
    // "Born" gives "Born date" and "Born place".
    auto makeFrame = [&](const QString& title, QLineEdit*& date, QLineEdit*& place) {
        auto* g = new QGroupBox(title, central);
        auto* gl = new QGridLayout(g);
        auto* ld = new QLabel(QStringLiteral("Date"), g);
        auto* lp = new QLabel(QStringLiteral("Place"), g);
        date = makeBox(g, title + QStringLiteral(" date"));
        place = makeBox(g, title + QStringLiteral(" place"));
        date->setMaximumWidth(110);
        ld->setBuddy(date);
        lp->setBuddy(place);
        gl->addWidget(ld, 0, 0);
        gl->addWidget(date, 0, 1);
        gl->addWidget(lp, 0, 2);
        gl->addWidget(place, 0, 3);
        gl->setColumnStretch(3, 1);
        frames->addWidget(g, 1);
        return g;
    };
    frameBorn = makeFrame(QStringLiteral("Born"), tBornDate, tBornPlace);
    frameDead = makeFrame(QStringLiteral("Dead"), tDeadDate, tDeadPlace);
    tBornDate->setObjectName(QStringLiteral("tBornDate"));
    tBornPlace->setObjectName(QStringLiteral("tBornPlace"));
    tDeadDate->setObjectName(QStringLiteral("tDeadDate"));
    tDeadPlace->setObjectName(QStringLiteral("tDeadPlace"));
    root->addLayout(frames);

    // Middle band: brothers and sisters left, spouses with their periods right.
    auto* middle = new QHBoxLayout;
    auto* sib = new QVBoxLayout;
    auto* labSib = new QLabel(QStringLiteral("Brothers/Sisters"), central);
    cSibling = makeAdd(central, QStringLiteral("Add a brother/sister"));
    cSibling->setObjectName(QStringLiteral("cSibling"));
    listSibling = makeList(central, QStringLiteral("Brothers/Sisters"), kDblClickTip, 6);
    listSibling->setObjectName(QStringLiteral("listSibling"));
    labSib->setBuddy(listSibling);
    sib->addLayout(captionLine(labSib, cSibling));
    sib->addWidget(listSibling);
    middle->addLayout(sib, 1);

    auto* sp = new QGridLayout;
    auto* labSpouse = new QLabel(QStringLiteral("Spouses"), central);
    cSpouse = makeAdd(central, QStringLiteral("Add a spouse"));
    cSpouse->setObjectName(QStringLiteral("cSpouse"));
    const QString periodCaption = QStringLiteral(" From               To");
    auto* labPeriod = new QLabel(periodCaption, central);
    cHEdit = makeAdd(central, QStringLiteral("Add/Edit marriage period"));
    cHEdit->setObjectName(QStringLiteral("cHEdit"));
    // The spouse and period lists are read side by side: row n of listDate belongs to row n of
    // listSpouse. They have the same number of visible rows, and the click handlers below keep the
    // same row current in both.
    listSpouse = makeList(central, QStringLiteral("Spouses"), kDblClickTip, 6);
    listSpouse->setObjectName(QStringLiteral("listSpouse"));
    listDate = makeList(central, periodCaption, QString(), 6);
    listDate->setObjectName(QStringLiteral("listDate"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The spouse list shares the period list's fixed-width face so their lines stay level.
    listDate->setFont(mono);
    listSpouse->setFont(mono);
    // Room for 26 characters of the fixed-width face, the list's frame included: 208 pixels when a
    // digit is 8 wide.
    listDate->setMinimumWidth(QFontMetrics(mono).horizontalAdvance(QString(26, QLatin1Char('0'))));
    labSpouse->setBuddy(listSpouse);
    labPeriod->setBuddy(listDate);
    AlignColumnCaption(labPeriod, listDate);
    sp->addLayout(captionLine(labSpouse, cSpouse), 0, 0);
    sp->addLayout(captionLine(labPeriod, cHEdit), 0, 1);
    sp->addWidget(listSpouse, 1, 0);
    sp->addWidget(listDate, 1, 1);
    middle->addLayout(sp, 2);
    root->addLayout(middle);

    // Bottom band: children left, remarks right.
    auto* bottom = new QHBoxLayout;
    auto* ch = new QVBoxLayout;
    auto* labChild = new QLabel(QStringLiteral("Children"), central);
    cChild = makeAdd(central, QStringLiteral("Add a child"));
    cChild->setObjectName(QStringLiteral("cChild"));
    listChild = makeList(central, QStringLiteral("Children"), kDblClickTip, 6);
    listChild->setObjectName(QStringLiteral("listChild"));
    labChild->setBuddy(listChild);
    ch->addLayout(captionLine(labChild, cChild));
    ch->addWidget(listChild);
    bottom->addLayout(ch, 1);
    auto* rem = new QVBoxLayout;
    auto* labRemarks = new QLabel(QStringLiteral("Remarks"), central);
    tNote = new QPlainTextEdit(central);
    tNote->setObjectName(QStringLiteral("tNote"));
    tNote->setAccessibleName(QStringLiteral("Remarks"));
    // Tab moves on instead of typing a tab character, and that move of the focus is what stores
    // the remarks.
    tNote->setTabChangesFocus(true);
    tNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tNote->setFixedHeight(listChild->height());
    styleDataBox(tNote);
    labRemarks->setBuddy(tNote);
    rem->addLayout(captionLine(labRemarks, nullptr));
    rem->addWidget(tNote);
    bottom->addLayout(rem, 2);
    root->addLayout(bottom);

    // Holds the central widget at its size hint; the constructor does the same for the window's
    // own layout, so the frame follows the form.
    root->setSizeConstraint(QLayout::SetFixedSize);

    // A call puts its second widget right after its first, so the pairs form a chain. A control
    // put between two others needs the pair there replaced by two, or Tab will skip past its
    // place.
    setTabOrder(cIndividual, tName);
    setTabOrder(tName, cboSex);
    setTabOrder(cboSex, listParent);
    setTabOrder(listParent, cParents);
    setTabOrder(cParents, tBornDate);
    setTabOrder(tBornDate, tBornPlace);
    setTabOrder(tBornPlace, tDeadDate);
    setTabOrder(tDeadDate, tDeadPlace);
    setTabOrder(tDeadPlace, listSibling);
    setTabOrder(listSibling, cSibling);
    setTabOrder(cSibling, listSpouse);
    setTabOrder(listSpouse, cSpouse);
    setTabOrder(cSpouse, listDate);
    setTabOrder(listDate, cHEdit);
    setTabOrder(cHEdit, listChild);
    setTabOrder(listChild, cChild);
    setTabOrder(cChild, tNote);

    // Buttons and list double-clicks are record commands: without an open family they do nothing.
    auto connectClick = [this](QPushButton* b, void (frmMain::*h)()) {
        // The family is tested at the click, not when connecting, since it opens and closes while
        // the window lives.
        connect(b, &QPushButton::clicked, this, [this, h] {
            if (state().familyOpen())
                runCommand([this, h] { (this->*h)(); });
        });
    };
    connectClick(cIndividual, &frmMain::cIndividual_Click);
    connectClick(cParents, &frmMain::cParents_Click);
    connectClick(cSibling, &frmMain::cSibling_Click);
    connectClick(cSpouse, &frmMain::cSpouse_Click);
    connectClick(cHEdit, &frmMain::cHEdit_Click);
    connectClick(cChild, &frmMain::cChild_Click);

    auto connectDbl = [this](QListWidget* l, void (frmMain::*h)()) {
        connect(l, &QListWidget::itemDoubleClicked, this, [this, h] {
            if (state().familyOpen())
                runCommand([this, h] { (this->*h)(); });
        });
    };
    connectDbl(listParent, &frmMain::listParent_DblClick);
    connectDbl(listSibling, &frmMain::listSibling_DblClick);
    connectDbl(listChild, &frmMain::listChild_DblClick);
    connectDbl(listSpouse, &frmMain::listSpouse_DblClick);
    // These two answer to a change of the current row by mouse, key or code. They just move the
    // other list's selection and touch no record, so they do not go through runCommand().
    connect(listSpouse, &QListWidget::currentRowChanged, this, &frmMain::listSpouse_Click);
    connect(listDate, &QListWidget::currentRowChanged, this, &frmMain::listDate_Click);

    // Menu shortcuts such as Ctrl+C and Ctrl+K must reach their commands even while a text
    // box, which would take them for itself, has the focus. The same application-wide filter
    // sees the six boxes lose the focus; a second filter on the boxes themselves would run
    // each LostFocus handler twice.
    qApp->installEventFilter(this);
}

// Help and About read nothing of the record and leave the boxes alone. Leaving the family
// (Exit, Open, New) is not held up by a date the box refuses: its message says why the
// text is not stored, and the command goes on with its own questions.
frmMain::PendingEdit frmMain::pendingEditOf(void (frmMain::*handler)())
{
    if (handler == &frmMain::mnuHelp1_Click || handler == &frmMain::mnuAbout_Click)
        return PendingEdit::Leave;
    if (handler == &frmMain::mnuExit_Click || handler == &frmMain::mnuOpen_Click || handler == &frmMain::mnuClear_Click
        || handler == &frmMain::mnuOpenShared_Click)
        return PendingEdit::StoreOrDrop;
    // For the other commands a refused box is final: runCommand() then does not call the handler,
    // so no report or chart is made from a record that lacks what was typed.
    return PendingEdit::Store;
}

// Makes a menu item whose handler runs through runCommand(). Whether it needs an open family is
// decided here, once, by comparing the menu with mnuFile and mnuHelp, so buildMenus() must assign
// those members before adding commands to them. A submenu such as mnuDelete counts as a record
// menu. An empty key leaves the item without a shortcut.
QAction* frmMain::addCommand(QMenu* menu, const QString& caption, const QKeySequence& key, void (frmMain::*handler)(),
                             bool separatorBefore)
{
    if (separatorBefore)
        menu->addSeparator();
    QAction* a = menu->addAction(caption);
    if (!key.isEmpty())
        a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    // Only the file and help commands work without an open family.
    const bool recordCommand = menu != mnuFile && menu != mnuHelp;
    const PendingEdit pending = pendingEditOf(handler);
    connect(a, &QAction::triggered, this, [this, handler, recordCommand, pending] {
        if (!recordCommand || state().familyOpen())
            runCommand([this, handler] { (this->*handler)(); }, pending);
    });
    // eventFilter() looks keys up in this list. An action left out of it could lose its key to a
    // text box that has the focus.
    commandActions_ << a;
    return a;
}

void frmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    mnuFile = bar->addMenu(QStringLiteral("&Database file"));
    mnuOpen = addCommand(mnuFile, QStringLiteral("&Open"), QKeySequence(QStringLiteral("Ctrl+O")), &frmMain::mnuOpen_Click, false);
    mnuOpenShared = addCommand(mnuFile, QStringLiteral("Open s&hared family..."), {}, &frmMain::mnuOpenShared_Click, false);
    mnuClear = addCommand(mnuFile, QStringLiteral("&New"), QKeySequence(QStringLiteral("Ctrl+N")), &frmMain::mnuClear_Click, true);
    mnuSave = addCommand(mnuFile, QStringLiteral("&Save as"), QKeySequence(QStringLiteral("Ctrl+S")), &frmMain::mnuSave_Click, true);
    mnuImportGedcom = addCommand(mnuFile, QStringLiteral("&Import GEDCOM..."), QKeySequence(QStringLiteral("Ctrl+I")),
                                 &frmMain::mnuImportGedcom_Click, true);
    mnuExportGedcom = addCommand(mnuFile, QStringLiteral("Export &GEDCOM..."), QKeySequence(QStringLiteral("Ctrl+G")),
                                 &frmMain::mnuExportGedcom_Click, true);
    // The family can open or close between two uses of the menu, so the item's state is set afresh
    // when the menu is about to show.
    connect(mnuFile, &QMenu::aboutToShow, this, [this] { mnuExportGedcom->setEnabled(state().familyOpen()); });
    mnuCheck = addCommand(mnuFile, QStringLiteral("&Check and repair..."), QKeySequence(QStringLiteral("Ctrl+R")), &frmMain::mnuCheck_Click, true);
    connect(mnuFile, &QMenu::aboutToShow, this, [this] { mnuCheck->setEnabled(state().familyOpen()); });
    mnuExit = addCommand(mnuFile, QStringLiteral("&Exit"), QKeySequence(QStringLiteral("Ctrl+E")), &frmMain::mnuExit_Click, true);

    mnuRecord = bar->addMenu(QStringLiteral("&Individual"));
    mnuDelete = mnuRecord->addMenu(QStringLiteral("&Delete"));
    mnuDCRecord = addCommand(mnuDelete, QStringLiteral("&Current individual"), QKeySequence(QStringLiteral("Ctrl+C")),
                             &frmMain::mnuDCRecord_Click, false);
    mnuDSRecord = addCommand(mnuDelete, QStringLiteral("Selected individ&ual"), QKeySequence(QStringLiteral("Ctrl+U")),
                             &frmMain::mnuDSRecord_Click, true);
    mnuDARecord = addCommand(mnuDelete, QStringLiteral("A&ll individuals"), QKeySequence(QStringLiteral("Ctrl+L")),
                             &frmMain::mnuDARecord_Click, true);
    mnuFind = addCommand(mnuRecord, QStringLiteral("&Find"), QKeySequence(QStringLiteral("Ctrl+F")), &frmMain::mnuFind_Click, true);
    mnuViewChart = addCommand(mnuRecord, QStringLiteral("&Kin Chart"), QKeySequence(QStringLiteral("Ctrl+K")),
                              &frmMain::mnuViewChart_Click, true);

    mnuReports = bar->addMenu(QStringLiteral("&Reports"));
    mnuDetail = addCommand(mnuReports, QStringLiteral("&Detailed report"), QKeySequence(QStringLiteral("Ctrl+D")),
                           &frmMain::mnuDetail_Click, false);
    munBirthday = addCommand(mnuReports, QStringLiteral("&Birthday report"), QKeySequence(QStringLiteral("Ctrl+B")),
                             &frmMain::munBirthday_Click, true);

    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    mnuHelp1 = addCommand(mnuHelp, QStringLiteral("&Help"), QKeySequence(QStringLiteral("Ctrl+H")), &frmMain::mnuHelp1_Click, false);
    mnuAbout = addCommand(mnuHelp, QStringLiteral("&About"), QKeySequence(QStringLiteral("Ctrl+A")), &frmMain::mnuAbout_Click, true);

    // F1 shows the help file named at start.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // HelpFile is read when the key is pressed, so it does not matter that Form_Load() sets it
    // after the menus are built. The key bypasses runCommand(), so no pending edit is stored
    // first.
    connect(f1, &QShortcut::activated, this, [this] {
        CMDialog1.HelpFile = HelpFile;
        CMDialog1.HelpCommand = 3;
        CMDialog1.ShowHelp(this);
    });
}

void frmMain::Form_Load()
{
    HelpFile = QStringLiteral("LinearyHelp.HLP");
    cboSex->addItem(QStringLiteral("Male"));
    cboSex->addItem(QStringLiteral("Female"));
    // A combo box selects the first item added to it, so without this the form would start with
    // "Male" shown for nobody.
    cboSex->setCurrentIndex(-1);
    cboSex->setEditText(QString());
    DisableRecordControls(*this);
}

// The frame around a command: hold back other programs' changes, store the box still being edited,
// run the handler guarded, then read the individual again. Storing comes first because the handler
// may move to another record, where the typed text would not belong.
void frmMain::runCommand(const std::function<void()>& handler, PendingEdit pending)
{
    {
        // The inner block ends this before reread() below; while a Busy lives, reread() just notes
        // that there is news to show. In a command run inside another, the inner reread() is put
        // off this way and the outer one catches up.
        ShownRecordSync::Busy busy(*shownSync_);
        // With no family open there is no record to store a pending edit into.
        const bool stored = pending == PendingEdit::Leave || !state().familyOpen() || StorePendingEdit();
        // If the box refuses its text, a Store command is skipped and a StoreOrDrop command runs
        // all the same. With Leave, the test above is true before StorePendingEdit() is reached,
        // so nothing is stored.
        if (stored || pending != PendingEdit::Store)
            RunGuarded(handler, this);
    }
    // Another program may have changed the individual between our reading and our command.
    shownSync_->reread();
}

// Stores one box after it lost the focus. A handler can itself move the focus, with a message for
// instance, and the new FocusOut would lead back here; storing_ turns that second call away.
void frmMain::runStorer(void (frmMain::*handler)())
{
    if (storing_ || !state().familyOpen())
        return;
    storing_ = true;
    {
        ShownRecordSync::Busy busy(*shownSync_);
        RunGuarded([this, handler] { (this->*handler)(); }, this);
    }
    // Relies on RunGuarded() returning normally: with storing_ left set, no box would be stored on
    // losing the focus any more.
    storing_ = false;
    shownSync_->reread();
}

// ActivationChange comes when the window loses activation as well as when it gains it, and only
// the gain leads to a reread.
void frmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Cheap insurance against news that never came (a connection made again meanwhile).
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        shownSync_->rereadOnActivation();
}

// Sees the events of the whole application before their receivers do, so it must pick out its own.
// It does two things: it keeps text boxes from claiming the menu's keys, and it starts the storing
// of a box that loses the focus.
bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* w = qobject_cast<QWidget*>(watched);
        // A dialog's widgets belong to another window, so a text box there keeps Ctrl+C for
        // copying.
        if (w && w->window() == this) {
            auto* ke = static_cast<QKeyEvent*>(event);
            const QKeySequence pressed(ke->keyCombination());
            for (QAction* a : std::as_const(commandActions_))
                if (a->isEnabled() && a->shortcut() == pressed) {
                    // Qt asks the focused widget through this event whether it wants the key for
                    // itself. Ignored and not passed on, the key counts as unclaimed and goes to
                    // the shortcuts: Ctrl+A in the remarks opens About instead of selecting the
                    // text.
                    event->ignore(); // let the shortcut map have it
                    return true;
                }
        }
        // Any other key is left to the widget, which may claim it as usual.
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        // Switching to another program gives the active-window reason, which is not in the list
        // below. The text then stays in its box as a pending edit, for a later focus move or
        // runCommand() to store.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A focus move within the window, not the window losing activation or a popup.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason
            || reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason) {
            // The comparison is with the box objects themselves, so a FocusOut of any other widget
            // falls through the chain and stores nothing.
            if (watched == cboSex) runStorer(&frmMain::cboSex_LostFocus);
            else if (watched == tBornDate) runStorer(&frmMain::tBornDate_LostFocus);
            else if (watched == tBornPlace) runStorer(&frmMain::tBornPlace_LostFocus);
            else if (watched == tDeadDate) runStorer(&frmMain::tDeadDate_LostFocus);
            else if (watched == tDeadPlace) runStorer(&frmMain::tDeadPlace_LostFocus);
            else if (watched == tNote) runStorer(&frmMain::tNote_LostFocus);
        }
    }
    // FocusOut is passed on after the storing; the box must still learn that it lost the focus.
    return QMainWindow::eventFilter(watched, event);
}

// Record view: a double-click shows the relative's record.

void frmMain::ShowClickedInd(QListWidget* ListControl)
{
    // A copy of the text, so it stays valid when the lists are filled again for the new person.
    QString name;
    if (ListControl->currentRow() >= 0 && ListControl->currentItem())
        name = ListControl->currentItem()->text();
    // Comes before ShowRecord(), which is given no name and shows the record that the set now
    // stands on.
    FindIndividual(rs(), name);
    ClearRecordView(*this);
    ShowRecord(*this);
}

// These run through runCommand(), so an edit pending in a box is stored into the person shown
// before the set moves on to the relative.
void frmMain::listParent_DblClick() { ShowClickedInd(listParent); }
void frmMain::listSibling_DblClick() { ShowClickedInd(listSibling); }
void frmMain::listChild_DblClick() { ShowClickedInd(listChild); }
void frmMain::listSpouse_DblClick() { ShowClickedInd(listSpouse); }

// Makes the same row current in the period list. That list's handler then calls back, finds the
// rows equal and stops: choosing row 2 here sets row 2 there, and nothing further happens. Row -1,
// for no current line, and a row the other list does not have yet are passed over.
void frmMain::listSpouse_Click()
{
    const int row = listSpouse->currentRow();
    if (row >= 0 && row < listDate->count() && listDate->currentRow() != row)
        listDate->setCurrentRow(row);
}

// The same the other way round, so picking a period also picks its spouse; the test for an equal
// row is what ends the exchange here too.
void frmMain::listDate_Click()
{
    const int row = listDate->currentRow();
    if (row >= 0 && row < listSpouse->count() && listSpouse->currentRow() != row)
        listSpouse->setCurrentRow(row);
}

void frmMain::mnuHelp1_Click()
{
    CMDialog1.HelpFile = QStringLiteral("app\\LinearyHelp.HLP");
    CMDialog1.HelpCommand = 3;
    CMDialog1.ShowHelp(this);
}

void frmMain::mnuAbout_Click()
{
    // exec() returns when the box is closed, so it can live on the stack. Until then
    // runCommand()'s Busy keeps the record behind it from being shown afresh.
    frmAbout about(this);
    about.exec();
}
