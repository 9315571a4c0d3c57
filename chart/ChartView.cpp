#include "chart/ChartView.h"

#include "chart/ChartAccessible.h"
#include "chart/ChartModel.h"
#include "chart/ChartPainter.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QToolTip>
#include <cmath>
#include <cstdlib>
#include <limits>

using chart::BoxId;

ChartView::ChartView(ChartModel& model, QWidget* parent) : QWidget(parent),
                                                           model_(model)
{
    InstallChartAccessibility();
    setObjectName(QStringLiteral("chartView"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(sizeHint());
}

const QString& ChartView::boxToolTip()
{
    static const QString tip = QStringLiteral("Double-click to view this individual' kin chart");
    return tip;
}

double ChartView::scale() const { return ChartPainter::scaleForDpi(logicalDpiX()); }

QSize ChartView::sizeHint() const { return ChartPainter::deviceSize(scale()); }

QRect ChartView::boxRect(BoxId id) const { return chart::toDevice(chart::layoutOf(id).twips, scale()); }

std::optional<BoxId> ChartView::boxAt(const QPoint& pos) const
{
    for (const chart::BoxLayout& l : chart::boxLayouts())
        if (boxRect(l.id).contains(pos))
            return l.id;
    return std::nullopt;
}

void ChartView::setFocusBox(BoxId id)
{
    if (focus_ == id)
        return;
    focus_ = id;
    update();
    NotifyChartFocus(this, id);
}

void ChartView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    ChartPainter::paint(p, model_, scale(), palette());
    if (hasFocus()) {
        // The keyboard's place is shown on the screen only, never on paper or in a file.
        const QRect r = boxRect(focus_).adjusted(3, 3, -4, -4);
        QPen pen(palette().color(QPalette::Highlight));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
}

void ChartView::mousePressEvent(QMouseEvent* e)
{
    if (const auto id = boxAt(e->position().toPoint()))
        setFocusBox(*id);
    QWidget::mousePressEvent(e);
}

void ChartView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (const auto id = boxAt(e->position().toPoint()))
        emit boxDoubleClicked(*id);
}

void ChartView::keyPressEvent(QKeyEvent* e)
{
    std::optional<BoxId> next;
    switch (e->key()) {
    case Qt::Key_Left: next = neighbour(-1, 0); break;
    case Qt::Key_Right: next = neighbour(1, 0); break;
    case Qt::Key_Up: next = neighbour(0, -1); break;
    case Qt::Key_Down: next = neighbour(0, 1); break;
    case Qt::Key_Space:
        emit boxDoubleClicked(focus_);
        return;
    case Qt::Key_Menu:
        emit contextMenuWanted(mapToGlobal(boxRect(focus_).center()));
        return;
    default:
        QWidget::keyPressEvent(e); // Enter stays with the default button
        return;
    }
    if (next)
        setFocusBox(*next);
}

namespace {

// Boxes whose centres lie this close in height stand on one row of the picture: the
// individual's box is taller than the spouses' beside it.
constexpr int RowTolerance = 120;

int centreY(const chart::BoxLayout& l) { return l.twips.center().y(); }
int centreX(const chart::BoxLayout& l) { return l.twips.center().x(); }

} // namespace

// The arrows follow the picture's rows: Left and Right walk along the row, Up and Down
// go to the row just above or below, to the box nearest across (the first in the table
// on a tie). Every row is reached from its neighbours and walked end to end, so every
// box can be reached.
std::optional<BoxId> ChartView::neighbour(int dx, int dy) const
{
    const chart::BoxLayout& from = chart::layoutOf(focus_);
    const int fy = centreY(from);
    const int fx = centreX(from);
    if (dy != 0) {
        std::optional<int> rowY; // the nearest row in that direction
        for (const chart::BoxLayout& l : chart::boxLayouts()) {
            const int d = (centreY(l) - fy) * dy;
            if (d > RowTolerance && (!rowY || d < (*rowY - fy) * dy))
                rowY = centreY(l);
        }
        if (!rowY)
            return std::nullopt;
        std::optional<BoxId> best;
        int bestAcross = std::numeric_limits<int>::max();
        for (const chart::BoxLayout& l : chart::boxLayouts()) {
            if (std::abs(centreY(l) - *rowY) > RowTolerance)
                continue;
            const int across = std::abs(centreX(l) - fx);
            if (across < bestAcross) {
                bestAcross = across;
                best = l.id;
            }
        }
        return best;
    }
    std::optional<BoxId> best;
    int bestAlong = std::numeric_limits<int>::max();
    for (const chart::BoxLayout& l : chart::boxLayouts()) {
        if (l.id == focus_ || std::abs(centreY(l) - fy) > RowTolerance)
            continue;
        const int along = (centreX(l) - fx) * dx;
        if (along > 0 && along < bestAlong) {
            bestAlong = along;
            best = l.id;
        }
    }
    return best;
}

void ChartView::contextMenuEvent(QContextMenuEvent* e)
{
    if (e->reason() == QContextMenuEvent::Mouse) {
        if (const auto id = boxAt(e->pos()))
            setFocusBox(*id);
        emit contextMenuWanted(e->globalPos());
    } else {
        emit contextMenuWanted(mapToGlobal(boxRect(focus_).center()));
    }
}

bool ChartView::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(e);
        const auto id = boxAt(he->pos());
        if (id && *id != BoxId::tS0)
            QToolTip::showText(he->globalPos(), boxToolTip(), this, boxRect(*id));
        else
            QToolTip::hideText();
        return true;
    }
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
        update();
    if (e->type() == QEvent::FocusIn)
        NotifyChartFocus(this, focus_);
    return QWidget::event(e);
}
