#pragma once
// The member list's list box: one name a line, every line as high as the first. Where a
// line stands is arithmetic (its row times the line height), so lines coming in or going
// out cost the view nothing for the others. QListView lays out every line again on each
// such change: some 30 to 50 ms at a million names, once for every slice read and every
// deletion. Everything else (selection, keys, type-to-find, accessibility) is QListView's.
#include <QListView>

class NameListView : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

protected:
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int lines() const;
    int lineHeight() const;
    // The line at a height of the viewport; may be beyond the last line or before the first.
    qint64 lineAt(int y) const;
    QModelIndex line(qint64 row) const;

    mutable int lineHeight_ = 0; // from the first line, measured again on every layout
};
