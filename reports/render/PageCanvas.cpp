#include "reports/render/PageCanvas.h"

#include <QPaintDevice>
#include <QPainter>

PainterCanvas::PainterCanvas(QPainter& p) : p_(p),
                                            fontScale_(72.0 / p.device()->logicalDpiY()) {}

void PainterCanvas::text(const QFont& font, qreal x, qreal baseline, const QString& text)
{
    if (!haveFont_ || !(font == last_)) {
        // A font in points would be scaled twice on a painter already scaled to points.
        QFont d = font;
        d.setPointSizeF(font.pointSizeF() * fontScale_);
        p_.setFont(d);
        last_ = font;
        haveFont_ = true;
    }
    p_.drawText(QPointF(x, baseline), text);
}

void PainterCanvas::line(qreal x1, qreal y1, qreal x2, qreal y2, qreal width)
{
    p_.setPen(QPen(Qt::black, width));
    p_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}
