#include "aresti/drawing.h"

#include <QTransform>

#include <algorithm>

namespace vantoro::aresti {

namespace {
QPointF flip(const QPointF &p)
{
    return {-p.x(), p.y()};
}

FlightState flipped(FlightState s)
{
    s.position = flip(s.position);
    s.heading = mirroredHeading(s.heading);
    // A mirror swaps left and right, so the canopy changes sides of the path.
    s.canopyLeft = !s.canopyLeft;
    return s;
}
} // namespace

int mirroredHeading(int heading)
{
    return ((180 - heading) % 360 + 360) % 360;
}

QRectF Drawing::bounds() const
{
    // QRectF::united() skips empty rectangles, so points and straight lines
    // are gathered by hand.
    bool any = false;
    double left = 0, right = 0, bottom = 0, top = 0;
    const auto take = [&](const QPointF &p) {
        if (!any) {
            left = right = p.x();
            bottom = top = p.y();
            any = true;
        }
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        bottom = std::min(bottom, p.y());
        top = std::max(top, p.y());
    };
    for (const Stroke &s : strokes) {
        const QRectF r = s.path.boundingRect();
        if (!s.path.isEmpty()) {
            take(r.topLeft());
            take(r.bottomRight());
        }
    }
    for (const Mark &m : marks)
        take(m.position);
    return QRectF(QPointF(left, bottom), QPointF(right, top));
}

Drawing Drawing::mirrored() const
{
    const QTransform mirror = QTransform::fromScale(-1, 1);
    Drawing out;
    out.start = flipped(start);
    out.end = flipped(end);
    for (const Stroke &s : strokes)
        out.strokes.append({mirror.map(s.path), s.style});
    for (Mark m : marks) {
        m.position = flip(m.position);
        m.direction = flip(m.direction);
        m.side = flip(m.side);
        out.marks.append(m);
    }
    return out;
}

} // namespace vantoro::aresti
