#pragma once
// What a report page is drawn on, in points from the page's top left corner: a QPainter
// (screen, printer) or the report's own PDF writer.
#include <QFont>
#include <QString>

class QPainter;

class PageCanvas {
public:
    virtual ~PageCanvas() = default;
    // Draws `text` in `font` with its baseline at `baseline`.
    virtual void text(const QFont& font, qreal x, qreal baseline, const QString& text) = 0;
    virtual void line(qreal x1, qreal y1, qreal x2, qreal y2, qreal width) = 0;
};

// Draws through a painter whose units are points (scaled by the device's dpi / 72).
class PainterCanvas : public PageCanvas {
public:
    explicit PainterCanvas(QPainter& p);
    void text(const QFont& font, qreal x, qreal baseline, const QString& text) override;
    void line(qreal x1, qreal y1, qreal x2, qreal y2, qreal width) override;

private:
    QPainter& p_;
    qreal fontScale_;
    QFont last_;
    bool haveFont_ = false;
};
