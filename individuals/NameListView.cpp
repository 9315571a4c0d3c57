/*
 * Turns rows into pixels and back for a one-column list, without storing anything per line. A
 * layout drops the cached line height, and the geometry update that follows measures it again and
 * sets the scroll bar's range in pixels. From then on the scroll bar's value is the one record of
 * the position: visualRect takes it off a row's top, and lineAt adds it to a viewport height to
 * find the row. Painting, hit-testing, rubber-band selection and scrolling all rest on these two,
 * so they must stay each other's inverse.
 */
#include "individuals/NameListView.h"

#include <QAbstractItemDelegate>
#include <QCursor>
#include <QItemSelectionModel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <limits>

int NameListView::lines() const { return model() ? model()->rowCount(rootIndex()) : 0; }

QModelIndex NameListView::line(qint64 row) const
{
    // Rows arrive here in 64 bits straight from lineAt and may lie far outside the list; checking
    // them first makes the narrowing below harmless.
    if (row < 0 || row >= lines())
        return {};
    return model()->index(static_cast<int>(row), modelColumn(), rootIndex());
}

int NameListView::lineHeight() const
{
    if (lineHeight_ > 0)
        return lineHeight_;
    const QModelIndex first = line(0);
    // The font's height stands in while the list is empty and is not cached, so the first name to
    // come in is still measured.
    if (!first.isValid())
        return std::max(1, fontMetrics().height());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Never below 1, because lineAt divides by it. A size hint of 17 with a spacing of 2 gives 21.
    lineHeight_ = std::max(1, itemDelegateForIndex(first)->sizeHint(option, first).height() + 2 * spacing());
    return lineHeight_;
}

qint64 NameListView::lineAt(int y) const
{
    const qint64 at = static_cast<qint64>(y) + verticalOffset();
    return at < 0 ? -1 : at / lineHeight();
}

int NameListView::horizontalOffset() const { return 0; }
int NameListView::verticalOffset() const { return verticalScrollBar()->value(); }

QRect NameListView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() || index.column() != modelColumn())
        return {};
    const qint64 top = static_cast<qint64>(index.row()) * lineHeight() - verticalOffset();
    // Half the int range leaves room for QRect to add the height to the top without overflow,
    // however far away the line is.
    const qint64 limit = std::numeric_limits<int>::max() / 2;
    return QRect(0, static_cast<int>(std::clamp(top, -limit, limit)), viewport()->width(), lineHeight());
}

QModelIndex NameListView::indexAt(const QPoint& point) const
{
    if (point.x() < 0 || point.x() >= viewport()->width())
        return {};
    return line(lineAt(point.y()));
}

void NameListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    updateGeometries(); // lines added since the last layout are within reach
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    const QRect area = viewport()->rect();
    int by = 0;
    switch (hint) {
    // Moves as little as possible. In a viewport of 0 to 99, a line from 95 to 114 scrolls by
    // min(95, 15) = 15; a line higher than the viewport stops with its top at the upper edge.
    case EnsureVisible:
        if (rect.top() < area.top())
            by = rect.top() - area.top();
        else if (rect.bottom() > area.bottom())
            by = std::min(rect.top() - area.top(), rect.bottom() - area.bottom());
        break;
    case PositionAtTop:
        by = rect.top() - area.top();
        break;
    case PositionAtBottom:
        by = rect.bottom() - area.bottom();
        break;
    case PositionAtCenter:
        by = rect.center().y() - area.center().y();
        break;
    }
    verticalScrollBar()->setValue(verticalScrollBar()->value() + by);
}

void NameListView::doItemsLayout()
{
    // Zero means not measured: a changed font or delegate takes effect through the next layout.
    lineHeight_ = 0;
    // Showing a scroll bar resizes the viewport; the state keeps that from asking for
    // another layout. The item view's own part (geometries, a repaint), not QListView's
    // walk over every line.
    const State before = state();
    setState(ExpandingState);
    QAbstractItemView::doItemsLayout();
    setState(before);
}

void NameListView::updateGeometries()
{
    const qint64 height = static_cast<qint64>(lines()) * lineHeight();
    // The pixels that do not fit: 1000 lines of 20 in a viewport of 320 leave 19680 as the bar's
    // last value, which puts the last line at the lower edge.
    const qint64 beyond = std::max<qint64>(0, height - viewport()->height());
    verticalScrollBar()->setSingleStep(lineHeight());
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, static_cast<int>(std::min<qint64>(beyond, std::numeric_limits<int>::max())));
    horizontalScrollBar()->setRange(0, 0);
    // The base of QListView is called on purpose: QListView's own version would set the ranges
    // again from its own layout.
    QAbstractItemView::updateGeometries();
}

// The offset is read from the scroll bar when painting, so a repaint is all that a scroll needs.
void NameListView::scrollContentsBy(int, int) { viewport()->update(); }

QModelIndex NameListView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int count = lines();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    // With no current line, any cursor key goes to the first one, End included.
    if (!current.isValid())
        return line(0);
    // One line less than fits, so that a line of the old page stays in sight: 320 / 20 - 1 = 15. A
    // very low viewport still moves by one.
    const int page = std::max(1, viewport()->height() / lineHeight() - 1);
    qint64 row = current.row();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= page;
        break;
    case MovePageDown:
        row += page;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break; // one column: nothing to either side
    }
    // Moves past either end stop at the first or last line instead of giving no index.
    return line(std::clamp<qint64>(row, 0, count - 1));
}

void NameListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel())
        return;
    const QRect r = rect.normalized();
    const qint64 top = std::max<qint64>(0, lineAt(r.top()));
    // In an empty list, or for a rectangle wholly above the first line, this is -1 and so below
    // top, and nothing is selected.
    const qint64 bottom = std::min<qint64>(lines() - 1, lineAt(r.bottom()));
    QItemSelection selection;
    if (r.right() >= 0 && r.left() < viewport()->width() && top <= bottom)
        selection.select(line(top), line(bottom));
    // An empty selection is passed on too, since the command may ask for the old one to be
    // cleared.
    selectionModel()->select(selection, command);
}

QRegion NameListView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const QRect shown = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex() || range.left() > modelColumn() || range.right() < modelColumn())
            continue;
        // The range's two end lines span it, so a selection of any length costs two rectangles.
        const QRect first = visualRect(line(range.top())), last = visualRect(line(range.bottom()));
        region += first.united(last).intersected(shown);
    }
    return region;
}

void NameListView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QModelIndex hover = viewport()->underMouse() ? indexAt(viewport()->mapFromGlobal(QCursor::pos())) : QModelIndex();
    const qint64 first = std::max<qint64>(0, lineAt(event->rect().top()));
    const qint64 last = std::min<qint64>(lines() - 1, lineAt(event->rect().bottom()));
    for (qint64 row = first; row <= last; ++row) {
        const QModelIndex index = line(row);
        option.rect = visualRect(index);
        // One option serves all lines, so each starts from the view's state; otherwise a selected
        // line would pass its flag on to the next.
        option.state = state;
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (!(model()->flags(index) & Qt::ItemIsEnabled))
            option.state &= ~QStyle::State_Enabled;
        option.palette.setCurrentColorGroup(option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled);
        if (focus && index == current)
            option.state |= QStyle::State_HasFocus;
        option.state.setFlag(QStyle::State_MouseOver, index == hover);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}
