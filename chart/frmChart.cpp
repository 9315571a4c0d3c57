/*
 * Runs the kin chart window: it loads the chart around one individual, re-centres it on a
 * double-clicked relative, prints it and saves it as PDF, PNG or SVG. The model holds the names
 * and colours, and the view draws that same model by reference, so a change to the model has to be
 * followed by an update of the view. Loading and re-centring read the main window's own recordset,
 * whose current record must be the individual's when the window opens. Double-clicks and Space
 * arrive from the view as a box id, pass through a handler for that box and end in a search for
 * the name the box shows. Printing and saving work from the model and the view's palette, not from
 * a picture of the window.
 */
#include "chart/frmChart.h"

#include "mainview/MainView.h"
#include "chart/ChartOutput.h"
#include "chart/ChartView.h"
#include "platform/CommandGuard.h"
#include "platform/MsgBox.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using chart::BoxId;

namespace {

const QString kCantPrint = QStringLiteral("The form can't be printed.");

// A file name made from a person's name: no folder separators or characters that file
// systems refuse.
QString fileNameFor(const QString& title)
{
    QString s = title;
    // Each refused character becomes one underscore, so "A/B: C" gives "A_B_ C" and the length
    // stays the same.
    for (QChar& c : s)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char('*')
            || c == QLatin1Char('?') || c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>')
            || c == QLatin1Char('|'))
            c = QLatin1Char('_');
    // A title that is empty or all spaces would leave nothing before the extension, so a fixed
    // name takes its place.
    return s.trimmed().isEmpty() ? QStringLiteral("Kin Chart") : s.trimmed();
}

} // namespace

frmChart::frmChart(MainView& main)
    : QDialog(main.form(), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                               | Qt::WindowCloseButtonHint),
      main_(main)
{
    setObjectName(QStringLiteral("frmChart"));
    setWindowTitle(QStringLiteral("Kin Chart"));

    // The view comes first because its scale places the button and the window, and because loading
    // the chart repaints it.
    chartView = new ChartView(model_, this);
    chartView->move(0, 0);
    const double scale = chartView->scale();

    cmdPrint = new QPushButton(QStringLiteral("&Print"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setGeometry(chart::toDevice(chart::PrintButtonTwips, scale));
    // Enter prints even while the chart has the focus: the view passes on keys it doesn't handle,
    // and the dialog gives Enter to its default button.
    cmdPrint->setDefault(true);
    cmdPrint->setToolTip(QStringLiteral("Print this kin chart"));
    cmdPrint->setAccessibleName(QStringLiteral("Print"));
    cmdPrint->setAccessibleDescription(cmdPrint->toolTip());
    // The button and the view are siblings, and the view paints its whole area opaquely, so the
    // button has to be stacked above it to be seen and clicked.
    cmdPrint->raise();
    connect(cmdPrint, &QPushButton::clicked, this, &frmChart::cmdPrint_Click);
    setTabOrder(cmdPrint, chartView);

    mnuChart = new QMenu(this);
    mnuSavePdf = mnuChart->addAction(QStringLiteral("Save chart as PDF..."));
    mnuSavePng = mnuChart->addAction(QStringLiteral("Save chart as PNG..."));
    mnuSaveSvg = mnuChart->addAction(QStringLiteral("Save chart as SVG..."));
    connect(mnuSavePdf, &QAction::triggered, this, &frmChart::mnuSavePdf_Click);
    connect(mnuSavePng, &QAction::triggered, this, &frmChart::mnuSavePng_Click);
    connect(mnuSaveSvg, &QAction::triggered, this, &frmChart::mnuSaveSvg_Click);
    connect(chartView, &ChartView::contextMenuWanted, this, [this](const QPoint& at) { mnuChart->popup(at); });
    connect(chartView, &ChartView::boxDoubleClicked, this, &frmChart::boxDoubleClicked);

    // The grid does not follow the window's size; the window opens at the grid's size.
    resize(chartView->size());
    // Twips, like the layout: at 96 dpi a pixel is 15 twips, so the window goes to 4, 69.
    move(chart::toDevice(60, scale), chart::toDevice(1035, scale));
    cmdPrint->setFocus();

    // Last, since loading needs the view to exist.
    Form_Load();
}

void frmChart::Form_Load() { LoadChart(main_.tName->text()); }

// The accessible name follows the title, so a screen reader announces the individual now at the
// centre.
void frmChart::LoadChart(const QString& TheIndividual)
{
    model_.LoadChart(main_.rs(), TheIndividual);
    setAccessibleName(model_.Label1);
    chartView->update();
}

// Whose parents are filled in depends on the recordset's current record, not on the name in the
// centre box; the same holds for AddSWC.
void frmChart::AddParents(ChartBox& bFather, ChartBox& bMother)
{
    model_.AddParents(main_.rs(), bFather, bMother);
    chartView->update();
}

void frmChart::AddSWC(qint16 Position, qint16 Count, ChartBox& SWCBox)
{
    model_.AddSWC(main_.rs(), Position, Count, SWCBox);
    chartView->update();
}

void frmChart::RestChart()
{
    model_.RestChart();
    chartView->update();
}

void frmChart::SeeThis(const QString& ThisName)
{
    // The model keeps the bookmark and puts it back whether or not the name was found.
    if (model_.SeeThis(main_.rs(), ThisName)) {
        setAccessibleName(model_.Label1);
        chartView->update();
    }
}

void frmChart::seeTextOf(BoxId id)
{
    // A copy, not a reference: re-centring rewrites the boxes, this one included, while the name
    // is still in use.
    const QString name = model_.box(id).Text;
    RunGuarded([this, name] { SeeThis(name); }, this);
}

void frmChart::tA1_DblClick() { seeTextOf(BoxId::tA1); }
void frmChart::tA2_DblClick() { seeTextOf(BoxId::tA2); }
void frmChart::tB1_DblClick() { seeTextOf(BoxId::tB1); }
void frmChart::tB2_DblClick() { seeTextOf(BoxId::tB2); }
void frmChart::tB3_DblClick() { seeTextOf(BoxId::tB3); }
void frmChart::tB4_DblClick() { seeTextOf(BoxId::tB4); }
void frmChart::tD1_DblClick() { seeTextOf(BoxId::tD1); }
void frmChart::tD2_DblClick() { seeTextOf(BoxId::tD2); }
void frmChart::tD3_DblClick() { seeTextOf(BoxId::tD3); }
void frmChart::tD4_DblClick() { seeTextOf(BoxId::tD4); }
void frmChart::tD5_DblClick() { seeTextOf(BoxId::tD5); }
void frmChart::tD6_DblClick() { seeTextOf(BoxId::tD6); }
void frmChart::tD7_DblClick() { seeTextOf(BoxId::tD7); }
void frmChart::tD8_DblClick() { seeTextOf(BoxId::tD8); }

void frmChart::tS_DblClick(qint16 Index)
{
    // An index outside the row is ignored, because siblingBox would otherwise turn it into a box
    // that isn't a sibling's.
    if (Index >= 0 && Index < chart::SiblingBoxes)
        seeTextOf(chart::siblingBox(Index));
}

void frmChart::tW_DblClick(qint16 Index)
{
    if (Index >= 0 && Index < chart::SpouseBoxes)
        seeTextOf(chart::spouseBox(Index));
}

void frmChart::tC_DblClick(qint16 Index)
{
    if (Index >= 0 && Index < chart::ChildBoxes)
        seeTextOf(chart::childBox(Index));
}

// The numbered boxes are told apart by ranges, so the siblings, spouses and children must each
// keep consecutive indexes in BoxId. A double-click on tC_3 lies 3 past tC_0 and calls
// tC_DblClick(3).
void frmChart::boxDoubleClicked(BoxId id)
{
    const int i = chart::indexOf(id);
    switch (id) {
    case BoxId::tA1: tA1_DblClick(); break;
    case BoxId::tA2: tA2_DblClick(); break;
    case BoxId::tB1: tB1_DblClick(); break;
    case BoxId::tB2: tB2_DblClick(); break;
    case BoxId::tB3: tB3_DblClick(); break;
    case BoxId::tB4: tB4_DblClick(); break;
    case BoxId::tD1: tD1_DblClick(); break;
    case BoxId::tD2: tD2_DblClick(); break;
    case BoxId::tD3: tD3_DblClick(); break;
    case BoxId::tD4: tD4_DblClick(); break;
    case BoxId::tD5: tD5_DblClick(); break;
    case BoxId::tD6: tD6_DblClick(); break;
    case BoxId::tD7: tD7_DblClick(); break;
    case BoxId::tD8: tD8_DblClick(); break;
    // Space on the centre box, where the keyboard focus starts, also ends here and does nothing.
    case BoxId::tS0: break; // the centre box has no double-click
    default:
        if (i >= chart::indexOf(BoxId::tS_0) && i <= chart::indexOf(BoxId::tS_7))
            tS_DblClick(static_cast<qint16>(i - chart::indexOf(BoxId::tS_0)));
        else if (i >= chart::indexOf(BoxId::tW_0) && i <= chart::indexOf(BoxId::tW_3))
            tW_DblClick(static_cast<qint16>(i - chart::indexOf(BoxId::tW_0)));
        else if (i >= chart::indexOf(BoxId::tC_0) && i <= chart::indexOf(BoxId::tC_8))
            tC_DblClick(static_cast<qint16>(i - chart::indexOf(BoxId::tC_0)));
        break;
    }
}

void frmChart::cmdPrint_Click()
{
    // Each step reports its own failure and the next step still runs. The button stays
    // hidden: it must not be on this printout, and the chart is reopened for another.
    try {
        cmdPrint->setVisible(false);
    } catch (...) {
        MsgBox(kCantPrint, MsgButtons::OK, MsgIcon::None, QString(), 1, this);
    }
    // A refusal by the printer and an exception both leave this false, so either one gives a
    // single message below.
    bool printed = false;
    try {
        printed = chartoutput::PrintChart(model_, chartView->palette());
    } catch (...) {
        printed = false;
    }
    if (!printed)
        MsgBox(kCantPrint, MsgButtons::OK, MsgIcon::None, QString(), 1, this);
}

void frmChart::mnuSavePdf_Click() { saveChart(FileKind::Pdf); }
void frmChart::mnuSavePng_Click() { saveChart(FileKind::Png); }
void frmChart::mnuSaveSvg_Click() { saveChart(FileKind::Svg); }

void frmChart::saveChart(FileKind kind)
{
    struct Kind {
        const char* filter;
        const char* ext;
        const char* title;
    };
    // Indexed by FileKind, so the rows must stay in the order of its values.
    static const Kind kinds[] = {
        {"PDF files (*.pdf)|*.pdf|", "pdf", "Save chart as PDF"},
        {"PNG images (*.png)|*.png|", "png", "Save chart as PNG"},
        {"SVG images (*.svg)|*.svg|", "svg", "Save chart as SVG"},
    };
    const Kind& k = kinds[static_cast<int>(kind)];
    const QString ext = QLatin1String(k.ext);
    // Read before FileName is overwritten below. After saving /home/a/x.pdf, a PNG is suggested in
    // /home/a; with no earlier name the home folder is used.
    const QString folder = CMDialog1.FileName.isEmpty() ? QDir::homePath() : QFileInfo(CMDialog1.FileName).absolutePath();
    CMDialog1.Filter = QLatin1String(k.filter);
    CMDialog1.FilterIndex = 1;
    CMDialog1.DefaultExt = ext;
    CMDialog1.DialogTitle = QLatin1String(k.title);
    // Cancelling then comes back as a CommonDialogError, which ends the save without a message.
    CMDialog1.CancelError = true;
    CMDialog1.FileName = QDir(folder).filePath(fileNameFor(model_.Label1) + QLatin1Char('.') + ext);
    try {
        CMDialog1.ShowSave(this);
    } catch (const CommonDialogError&) {
        return;
    }
    const QString path = CMDialog1.FileName;
    // Asked before anything is drawn; any answer but Yes leaves the existing file alone.
    if (QFileInfo::exists(path)
        && MsgBox(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(path)),
                  MsgButtons::YesNo, MsgIcon::Exclamation, QString(), 2, this)
               != MsgResult::Yes)
        return;
    // The view's palette resolves the system colours, so the file has the colours seen on the
    // screen.
    const QPalette pal = chartView->palette();
    bool saved = false;
    QString why;
    switch (kind) {
    case FileKind::Pdf: saved = chartoutput::SaveChartPdf(model_, pal, path, &why); break;
    case FileKind::Png: saved = chartoutput::SaveChartPng(model_, pal, path, &why); break;
    case FileKind::Svg: saved = chartoutput::SaveChartSvg(model_, pal, path, &why); break;
    }
    // The reason stays empty when the chart could not be drawn, as nothing was then written; the
    // message is in that case just its first sentence.
    if (!saved)
        MsgBox(QStringLiteral("The chart can't be saved as %1.").arg(QDir::toNativeSeparators(path))
                   + (why.isEmpty() ? QString() : QStringLiteral("\n") + why + QLatin1Char('.')),
               MsgButtons::OK, MsgIcon::None, QString(), 1, this);
}

// Takes right-clicks that land outside the grid, for instance after the window is enlarged; the
// view handles its own and sends contextMenuWanted.
void frmChart::contextMenuEvent(QContextMenuEvent* e) { mnuChart->popup(e->globalPos()); }
