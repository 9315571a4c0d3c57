#pragma once
// The chart as a widget: ChartPainter draws it at the screen's logical pixels, and the
// view finds the box under the mouse or the keyboard focus. The window decides what a
// double-click on a box does.
#include "chart/ChartLayout.h"

#include <QWidget>
#include <optional>

class ChartModel;

class ChartView : public QWidget {
    Q_OBJECT
public:
    ChartView(ChartModel& model, QWidget* parent = nullptr);

    ChartModel& model() const { return model_; }
    // Logical pixels per twip: the screen's logical resolution, so the grid keeps its
    // proportions with the fonts at any scale factor.
    double scale() const;
    QRect boxRect(chart::BoxId id) const;
    std::optional<chart::BoxId> boxAt(const QPoint& pos) const;

    // The box the keyboard works on; Space on it acts as a double-click.
    chart::BoxId focusBox() const { return focus_; }
    void setFocusBox(chart::BoxId id);

    QSize sizeHint() const override;

    static const QString& boxToolTip();

signals:
    void boxDoubleClicked(chart::BoxId id);
    void contextMenuWanted(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool event(QEvent* e) override;

private:
    std::optional<chart::BoxId> neighbour(int dx, int dy) const;

    ChartModel& model_;
    chart::BoxId focus_ = chart::BoxId::tS0;
};
