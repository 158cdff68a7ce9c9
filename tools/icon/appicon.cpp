#include "appicon.h"

#include "core/windowcolour.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

using namespace vantoro::core;

namespace vantoro::tools {

namespace {
// Drawn on a 256 x 256 grid and scaled.
const QColor Case(43, 76, 126);
const QColor Face(236, 236, 255);
const QColor Rim = windowColour();
const QColor Plane(208, 52, 44);
const QPointF Centre(128, 146);

/// A small plane seen from above, nose up, about 110 units long.
QPainterPath planeShape()
{
    QPainterPath p;
    p.setFillRule(Qt::WindingFill);
    // Fuselage with a rounded nose and a narrow tail.
    p.moveTo(0, -56);
    p.cubicTo(8, -56, 9, -44, 9, -36);
    p.lineTo(5, 48);
    p.lineTo(-5, 48);
    p.lineTo(-9, -36);
    p.cubicTo(-9, -44, -8, -56, 0, -56);
    p.closeSubpath();
    // Tapered wing and tail plane.
    QPolygonF wing;
    wing << QPointF(-46, -6) << QPointF(46, -6) << QPointF(46, 6) << QPointF(8, 14) << QPointF(-8, 14)
         << QPointF(-46, 6);
    p.addPolygon(wing);
    p.closeSubpath();
    QPolygonF tail;
    tail << QPointF(-20, 38) << QPointF(20, 38) << QPointF(20, 46) << QPointF(-20, 48);
    p.addPolygon(tail);
    p.closeSubpath();
    return p;
}
} // namespace

QImage AppIcon::render(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);
    const bool small = size < 40;

    // Crown and the two side buttons.
    p.setPen(Qt::NoPen);
    p.setBrush(Case);
    p.drawRoundedRect(QRectF(108, 8, 40, 20), 6, 6);
    p.drawRect(QRectF(120, 24, 16, 22));
    for (const double angle : {-45.0, 45.0}) {
        p.save();
        p.translate(Centre);
        p.rotate(angle);
        p.drawRoundedRect(QRectF(-12, -124, 24, 24), 5, 5);
        p.restore();
    }

    // Case, rim and face.
    p.drawEllipse(Centre, 108, 108);
    p.setBrush(Rim);
    p.drawEllipse(Centre, 94, 94);
    p.setBrush(Face);
    p.drawEllipse(Centre, 86, 86);

    // Minute ticks (left out where they would only blur).
    if (!small) {
        for (int i = 0; i < 12; ++i) {
            const bool quarter = i % 3 == 0;
            p.save();
            p.translate(Centre);
            p.rotate(i * 30);
            p.setPen(QPen(Case, quarter ? 7 : 4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -80), QPointF(0, quarter ? -64 : -70));
            p.restore();
        }
    }

    // The plane climbs across the lower half of the face.
    p.save();
    p.translate(Centre + QPointF(-30, 32));
    p.rotate(45);
    p.scale(0.85, 0.85);
    p.setPen(Qt::NoPen);
    p.setBrush(Plane);
    p.drawPath(planeShape());
    p.restore();

    // The hand, pointing at ten past.
    const double angle = qDegreesToRadians(60.0);
    const QPointF tip = Centre + QPointF(std::sin(angle), -std::cos(angle)) * 70;
    p.setPen(QPen(Case, small ? 14 : 9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(Centre, tip);
    p.setPen(Qt::NoPen);
    p.setBrush(Case);
    p.drawEllipse(Centre, 12, 12);
    p.end();
    return image;
}

} // namespace vantoro::tools
