/*
 * Paints the icon in code on a transparent 32 by 32 pixmap.
 */
#include "teachicon.h"

#include <QPainter>
#include <QPixmap>

namespace vantoro {

QIcon teachTimingsIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(30, 40, 140);
    p.setPen(QPen(ink, 3));
    // The circle's centre is (16, 19), where both hands start.
    p.drawEllipse(QRectF(4, 7, 24, 24));
    p.drawLine(QPointF(16, 19), QPointF(16, 11));
    p.drawLine(QPointF(16, 19), QPointF(21, 22));
    p.fillRect(QRectF(12, 1, 8, 4), ink);
    return QIcon(pm);
}

} // namespace vantoro
