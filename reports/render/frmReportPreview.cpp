/*
 * Shows one page of a report layout as a picture in a scroll area and lets the user turn pages,
 * zoom, print and save. Page and zoom changes from buttons, keys and boxes update page_, zoom_ or
 * fitMode_ and then call render, which paints the page afresh and brings the page box and arrows
 * into line. Printing and saving hand the same layout to the output functions under a progress
 * window whose callback can stop them. The layout is held by reference, so it must outlive the
 * dialog.
 */
#include "reports/render/frmReportPreview.h"

#include "platform/MsgBox.h"
#include "platform/ReplaceQuestion.h"
#include "platform/core/SameFile.h"
#include "reports/engine/ReportError.h"
#include "reports/render/ReportLayout.h"
#include "reports/render/ReportOutput.h"
#include "reports/render/ReportProgressWindow.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Must stay in ascending order: zoomIn takes the first larger entry and zoomOut the first smaller
// one from the end. The positions are also the first entries of cboZoom, so zoomChosen can use the
// combo index directly.
const QList<double> kZooms{0.5, 0.75, 1.0, 1.25, 1.5, 2.0};

QPushButton* button(const QString& caption, const QString& tip, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setToolTip(tip);
    b->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    b->setAccessibleDescription(tip);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the page box
    // would then press one of them.
    b->setAutoDefault(false);
    return b;
}

// A page at a readable size where the screen has room for it, else the screen's available
// area less room for the window frame and title bar, so the buttons stay on the screen
// at any scale factor.
QSize openingSize(const QWidget* parent)
{
    const QSize wanted(900, 1000);
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return wanted;
    const QSize frame(16, 48);
    // With 1366 x 728 available, the limit is 1350 x 680 and the window opens at 900 x 680.
    return wanted.boundedTo(screen->availableGeometry().size() - frame);
}

} // namespace

frmReportPreview::frmReportPreview(ReportLayout& layout, const QString& title, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint),
      layout_(layout),
      title_(title)
{
    setObjectName(QStringLiteral("frmReportPreview"));
    setWindowTitle(title.isEmpty() ? QStringLiteral("Report") : title);
    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    cmdFirst = button(QStringLiteral("|<"), QStringLiteral("First page (Home)"), this);
    cmdFirst->setAccessibleName(QStringLiteral("First page"));
    cmdPrevious = button(QStringLiteral("<"), QStringLiteral("Previous page (Page Up)"), this);
    cmdPrevious->setAccessibleName(QStringLiteral("Previous page"));
    auto* labPage = new QLabel(QStringLiteral("Pa&ge"), this);
    txtPage = new QSpinBox(this);
    // The upper bound stays at 1 even for a layout without pages, so the range is valid and
    // matches the clamp in showPage.
    txtPage->setRange(1, std::max(1, pageCount()));
    txtPage->setAccessibleName(QStringLiteral("Page"));
    txtPage->setToolTip(QStringLiteral("The page shown"));
    txtPage->setAccessibleDescription(txtPage->toolTip());
    labPage->setBuddy(txtPage);
    labPages = new QLabel(QStringLiteral("of %1").arg(pageCount()), this);
    cmdNext = button(QStringLiteral(">"), QStringLiteral("Next page (Page Down)"), this);
    cmdNext->setAccessibleName(QStringLiteral("Next page"));
    cmdLast = button(QStringLiteral(">|"), QStringLiteral("Last page (End)"), this);
    cmdLast->setAccessibleName(QStringLiteral("Last page"));
    auto* labZoom = new QLabel(QStringLiteral("&Zoom"), this);
    cboZoom = new QComboBox(this);
    for (double z : kZooms)
        cboZoom->addItem(QStringLiteral("%1%").arg(qRound(z * 100)));
    cboZoom->addItem(QStringLiteral("Page width"));
    cboZoom->addItem(QStringLiteral("Whole page"));
    // Entry 2 is 100%, which matches the initial zoom_ of 1.0.
    cboZoom->setCurrentIndex(2);
    cboZoom->setAccessibleName(QStringLiteral("Zoom"));
    cboZoom->setToolTip(QStringLiteral("How large the page is shown (Ctrl++, Ctrl+-)"));
    cboZoom->setAccessibleDescription(cboZoom->toolTip());
    labZoom->setBuddy(cboZoom);
    cmdPrint = button(QStringLiteral("&Print..."), QStringLiteral("Print the report on a printer of your choice"), this);
    cmdSave = button(QStringLiteral("&Save PDF..."), QStringLiteral("Save the report as a PDF file"), this);
    cmdClose = button(QStringLiteral("&Close"), QStringLiteral("Close the preview"), this);
    // The page arrows need no more room than their signs, so the bar fits small screens.
    for (QPushButton* b : {cmdFirst, cmdPrevious, cmdNext, cmdLast})
        b->setFixedWidth(std::max(b->sizeHint().height(), b->fontMetrics().horizontalAdvance(b->text()) + 2 * b->fontMetrics().height()));
    for (QWidget* w : std::initializer_list<QWidget*>{cmdFirst, cmdPrevious, labPage, txtPage, labPages, cmdNext, cmdLast})
        bar->addWidget(w);
    bar->addSpacing(16);
    bar->addWidget(labZoom);
    bar->addWidget(cboZoom);
    bar->addStretch(1);
    bar->addWidget(cmdPrint);
    bar->addWidget(cmdSave);
    bar->addWidget(cmdClose);
    root->addLayout(bar);

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    pageView = new QLabel;
    pageView->setAccessibleName(QStringLiteral("Report page"));
    // The scroll area takes ownership of the label, which is why it is created without a parent.
    scroll_->setWidget(pageView);
    root->addWidget(scroll_, 1);

    saveDialog.Filter = QStringLiteral("PDF files (*.pdf)|*.pdf|All Files (*.*)|*.*|");
    saveDialog.FilterIndex = 1;
    saveDialog.DefaultExt = QStringLiteral("pdf");
    saveDialog.DialogTitle = QStringLiteral("Save Report as PDF");
    // cmdSave_Click leaves its loop through the CommonDialogError, so cancelling has to be
    // reported as an error.
    saveDialog.CancelError = true;

    connect(cmdFirst, &QPushButton::clicked, this, [this] { showPage(1); });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(cmdLast, &QPushButton::clicked, this, [this] { showPage(pageCount()); });
    connect(txtPage, &QSpinBox::valueChanged, this, &frmReportPreview::showPage);
    // activated is sent only for a choice by the user, so setCurrentIndex in setZoom does not come
    // back through zoomChosen.
    connect(cboZoom, &QComboBox::activated, this, &frmReportPreview::zoomChosen);
    connect(cmdPrint, &QPushButton::clicked, this, &frmReportPreview::cmdPrint_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmReportPreview::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    auto key = [this](const QKeySequence& k, auto slot) {
        auto* s = new QShortcut(k, this);
        connect(s, &QShortcut::activated, this, slot);
    };
    key(QKeySequence(Qt::Key_PageDown), [this] { showPage(page_ + 1); });
    key(QKeySequence(Qt::Key_PageUp), [this] { showPage(page_ - 1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { showPage(1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_End), [this] { showPage(pageCount()); });
    key(QKeySequence::ZoomIn, [this] { zoomIn(); });
    // Where plus is the shifted equals key, this lets the user zoom in without holding Shift.
    key(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { zoomIn(); });
    key(QKeySequence::ZoomOut, [this] { zoomOut(); });
    key(QKeySequence::Print, [this] { cmdPrint_Click(); });
    key(QKeySequence::Save, [this] { cmdSave_Click(); });

    resize(openingSize(parent));
    scroll_->setFocus();
    render();
}

int frmReportPreview::pageCount() const { return layout_.pageCount(); }

void frmReportPreview::showPage(int page)
{
    // Callers pass page_ - 1 or page_ + 1 unchecked; the clamp turns a step past either end into a
    // request for the page already shown, which returns below without painting. The pixmap test
    // lets the page through while nothing has been painted yet.
    const int p = std::clamp(page, 1, std::max(1, pageCount()));
    if (p == page_ && txtPage->value() == p && !pageView->pixmap().isNull())
        return;
    page_ = p;
    render();
}

void frmReportPreview::setZoom(double factor)
{
    // An explicit factor ends fitting, so a later resize of the window leaves the zoom alone.
    fitMode_ = 0;
    zoom_ = std::clamp(factor, 0.1, 8.0);
    const int i = static_cast<int>(kZooms.indexOf(zoom_));
    if (i >= 0)
        cboZoom->setCurrentIndex(i);
    render();
}

void frmReportPreview::zoomIn()
{
    // Steps to the next listed factor above the current one, which need not be in the list itself:
    // a fitted 1.13 goes to 1.25. The small tolerance keeps a factor from being taken as larger
    // than itself. At 2.0 or more nothing happens.
    for (double z : kZooms)
        if (z > zoom_ + 1e-6)
            return setZoom(z);
}

void frmReportPreview::zoomOut()
{
    // The mirror of zoomIn: a fitted 1.13 goes down to 1.0, and at 0.5 or less nothing happens.
    for (auto it = kZooms.crbegin(); it != kZooms.crend(); ++it)
        if (*it < zoom_ - 1e-6)
            return setZoom(*it);
}

void frmReportPreview::zoomChosen(int index)
{
    if (index < kZooms.size())
        return setZoom(kZooms[index]);
    // The two entries after the six factors are the fitting modes: index 6 gives mode 1, page
    // width, and index 7 gives mode 2, whole page. The mode is kept so that resizeEvent can fit
    // again.
    fitMode_ = index == kZooms.size() ? 1 : 2;
    zoom_ = fitZoom(fitMode_ == 2);
    render();
}

double frmReportPreview::fitZoom(bool wholePage) const
{
    const double perPoint = logicalDpiX() / 72.0;
    // The 8 pixels keep the page a little smaller than the view. At 96 dpi a page 612 points wide
    // takes 816 pixels at full size, so a viewport 1028 wide gives 1020 / 816 = 1.25. If the page
    // is 792 points high, or 1056 pixels, and the viewport 536, the whole page needs 528 / 1056 =
    // 0.5.
    const QSize view = scroll_->viewport()->size() - QSize(8, 8);
    const QSizeF page = layout_.pagePoints() * perPoint;
    double z = view.width() / page.width();
    if (wholePage)
        z = std::min(z, view.height() / page.height());
    return std::clamp(z, 0.1, 8.0);
}

void frmReportPreview::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    if (fitMode_) {
        zoom_ = fitZoom(fitMode_ == 2);
        render();
    }
}

void frmReportPreview::render()
{
    // At 96 dpi and a zoom of 1.25 a point is 1.667 pixels, so a page 612 points wide becomes an
    // image 1020 pixels wide.
    const double pxPerPoint = zoom_ * logicalDpiX() / 72.0;
    const QSizeF pts = layout_.pagePoints();
    QImage img(QSize(qRound(pts.width() * pxPerPoint), qRound(pts.height() * pxPerPoint)), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner block ends the painter before the image is turned into a pixmap.
        QPainter p(&img);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.scale(pxPerPoint, pxPerPoint);
        // The painter is scaled so that the layout draws in points at every zoom. page_ counts
        // from 1, paintPage from 0.
        layout_.paintPage(p, page_ - 1);
    }
    pageView->setPixmap(QPixmap::fromImage(img));
    // The scroll area is not set to resize its widget, so the label has to be given the size of
    // the new picture here.
    pageView->resize(img.size());
    {
        // Without the blocker, setValue would send valueChanged and call showPage from inside this
        // render.
        const QSignalBlocker block(txtPage);
        txtPage->setValue(page_);
    }
    cmdFirst->setEnabled(page_ > 1);
    cmdPrevious->setEnabled(page_ > 1);
    cmdNext->setEnabled(page_ < pageCount());
    cmdLast->setEnabled(page_ < pageCount());
    // Every repaint starts at the top of the page, after a zoom or a fitting resize as well as
    // after a page turn.
    scroll_->verticalScrollBar()->setValue(0);
}

void frmReportPreview::cmdPrint_Click()
{
    QPrinter printer(QPrinter::HighResolution);
    // The job, and the PDF a print to file gives, carry the report's name.
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print Report"));
    dialog.setMinMax(1, pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        ReportProgressWindow progress(this);
        // QPrinter gives 0 for both page numbers when no range has been set, so PrintReport can
        // receive 0, 0 as well as a range counted from 1.
        PrintReport(layout_, printer, printer.fromPage(), printer.toPage(), progress.callback());
    } catch (const ReportError& e) {
        // The progress window lives inside the try block, so it is already destroyed when this
        // message comes up.
        MsgBox(e.isCancelled() ? QStringLiteral("Printing was cancelled.") : e.text(), MsgButtons::OK, MsgIcon::None, QString(), 1, this);
    }
}

void frmReportPreview::cmdSave_Click()
{
    // Until the user picks a file that may be written, or cancels; a file that exists is
    // replaced only when the user says so, and the family the report reads never.
    QString target;
    for (;;) {
        // ShowSave puts the user's choice into FileName. The earlier name is kept so that a
        // refused choice is not what the next round of the dialog starts from.
        const QString previous = saveDialog.FileName;
        try {
            saveDialog.ShowSave(this);
        } catch (const CommonDialogError&) {
            return;
        }
        target = saveDialog.FileName;
        // Tested before the question about replacing, so that no answer from the user can let the
        // PDF overwrite the family file.
        if (SameFile(target, layout_.dataFile()))
            MsgBox(QDir::toNativeSeparators(target) + QStringLiteral(" is the family file the report reads; choose another name for the PDF."),
                   MsgButtons::OK, MsgIcon::None, QString(), 1, this);
        else if (!QFileInfo::exists(target) || ConfirmReplace(target, this))
            break;
        saveDialog.FileName = previous;
    }
    try {
        ReportProgressWindow progress(this);
        SaveReportPdf(layout_, target, title_, progress.callback());
    } catch (const ReportError& e) {
        // As in printing, leaving the try block has already taken down the progress window.
        MsgBox(e.isCancelled() ? QStringLiteral("Saving was cancelled; no file was written.") : e.text(), MsgButtons::OK, MsgIcon::None,
               QString(), 1, this);
    }
}
