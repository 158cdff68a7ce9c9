#include "patternicon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vantoro {

QIcon patternWindowIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(30, 40, 140);
    p.setPen(QPen(ink, 3));
    p.drawEllipse(QRectF(7, 3, 18, 18));
    p.drawLine(QPointF(2, 28), QPointF(30, 28));
    QPainterPath head;
    head.moveTo(30, 28);
    head.lineTo(24, 24);
    head.lineTo(24, 32);
    head.closeSubpath();
    p.fillPath(head, ink);
    return QIcon(pm);
}

} // namespace vantoro
