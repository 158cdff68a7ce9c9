/*
 * Draws the icons in code, so no image files are needed: drawIcon() prepares canvas and pen, and
 * each icon hands it a function with its shapes.
 */
#include "pattern/patternicon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace vantoro::pattern {

namespace {

// A 32-pixel icon drawn in the window's dark blue ink.
QIcon drawIcon(const std::function<void(QPainter &, const QColor &)> &draw)
{
    // A QPixmap needs a running QGuiApplication and starts with undefined content, hence the fill.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(30, 40, 140);
    p.setPen(QPen(ink, 3));
    draw(p, ink);
    return QIcon(pm);
}

} // namespace

QIcon patternWindowIcon()
{
    return drawIcon([](QPainter &p, const QColor &ink) {
        p.drawEllipse(QRectF(7, 3, 18, 18));
        p.drawLine(QPointF(2, 28), QPointF(30, 28));
        // The tip lies on the line's right end, (30, 28).
        QPainterPath head;
        head.moveTo(30, 28);
        head.lineTo(24, 24);
        head.lineTo(24, 32);
        head.closeSubpath();
        p.fillPath(head, ink);
    });
}

QIcon teachTimingsIcon()
{
    return drawIcon([](QPainter &p, const QColor &ink) {
        // The centre is (4 + 12, 7 + 12) = (16, 19), where both hands start.
        p.drawEllipse(QRectF(4, 7, 24, 24));
        p.drawLine(QPointF(16, 19), QPointF(16, 11));
        p.drawLine(QPointF(16, 19), QPointF(21, 22));
        p.fillRect(QRectF(12, 1, 8, 4), ink);
    });
}

} // namespace vantoro::pattern
