/*
 * Paints a small family tree, two children's branches with discs and a third disc above the trunk,
 * on a transparent square pixmap.
 */
#include "app/Picture.h"

#include <QPainter>

QPixmap LinearyPicture(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Coordinates are in twelfths of the side, so the drawing scales: at size 48 a unit is 4
    // pixels and the trunk runs from (24, 44) up to (24, 24).
    const qreal u = size / 12.0;
    p.setPen(QPen(QColor(90, 60, 30), u * 0.6));
    // Trunk and branches joining three generations.
    p.drawLine(QPointF(6 * u, 11 * u), QPointF(6 * u, 6 * u));
    p.drawLine(QPointF(3 * u, 6 * u), QPointF(9 * u, 6 * u));
    p.drawLine(QPointF(3 * u, 6 * u), QPointF(3 * u, 4 * u));
    p.drawLine(QPointF(9 * u, 6 * u), QPointF(9 * u, 4 * u));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 128, 128));
    p.drawEllipse(QPointF(6 * u, 2.5 * u), 1.6 * u, 1.6 * u);
    p.setBrush(QColor(0, 0, 255));
    p.drawEllipse(QPointF(3 * u, 3.5 * u), 1.3 * u, 1.3 * u);
    p.setBrush(QColor(255, 0, 0));
    p.drawEllipse(QPointF(9 * u, 3.5 * u), 1.3 * u, 1.3 * u);
    return pm;
}
