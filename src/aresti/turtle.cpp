#include "aresti/turtle.h"

#include <QtMath>

#include <cmath>

namespace vantoro::aresti {

namespace {
constexpr double HookRadius = 0.15;
constexpr double FlatTurnWidth = 0.6;
constexpr double FlatTurnDepth = 0.3;
constexpr double CircleWidth = 1.0;
constexpr double CircleDepth = 0.45;

int normalized(int degrees)
{
    return ((degrees % 360) + 360) % 360;
}

QPointF unit(double degrees)
{
    // Exact for the multiples of 45 the figures use, so that lines meet.
    const double r = qDegreesToRadians(degrees);
    const auto clean = [](double v) { return std::abs(v) < 1e-12 ? 0.0 : v; };
    return {clean(std::cos(r)), clean(std::sin(r))};
}

/// Appends an arc of the axis-aligned ellipse around `centre` to `path`, as
/// cubic pieces of at most 45 degrees. Angles in degrees, counter-clockwise
/// positive (y up).
void addEllipseArc(QPainterPath &path, const QPointF &centre, double rx, double ry, double startDeg,
                   double sweepDeg)
{
    const int pieces = std::max(1, int(std::ceil(std::abs(sweepDeg) / 45.0 - 1e-9)));
    const double step = qDegreesToRadians(sweepDeg / pieces);
    const double k = 4.0 / 3.0 * std::tan(step / 4.0);
    double a = qDegreesToRadians(startDeg);
    const auto point = [&](double t) { return centre + QPointF(rx * std::cos(t), ry * std::sin(t)); };
    const auto slope = [&](double t) { return QPointF(-rx * std::sin(t), ry * std::cos(t)); };
    for (int i = 0; i < pieces; ++i) {
        const double b = a + step;
        path.cubicTo(point(a) + k * slope(a), point(b) - k * slope(b), point(b));
        a = b;
    }
}
} // namespace

Turtle::Turtle(int heading, bool inverted)
{
    m_state.heading = normalized(heading);
    // Upright means the canopy above the path; flying to the left that is
    // the right-hand side of the direction of flight.
    m_state.canopyLeft = unit(m_state.heading + 90).y() >= 0;
    if (inverted)
        m_state.canopyLeft = !m_state.canopyLeft;
    m_state.upright = !inverted;
    updateAttitude();
    m_drawing.start = m_state;
    addMark(Mark::Kind::Start, m_state.position);
}

QPointF Turtle::direction() const
{
    return unit(m_state.heading);
}

QPointF Turtle::leftNormal() const
{
    return unit(m_state.heading + 90);
}

bool Turtle::fail(const QString &why)
{
    m_error = why;
    return false;
}

bool Turtle::requireLevel(const QString &what)
{
    if (m_state.heading == 0 || m_state.heading == 180)
        return true;
    return fail(QStringLiteral("%1 needs level flight").arg(what));
}

void Turtle::updateAttitude()
{
    const int canopy = normalized(m_state.heading + (m_state.canopyLeft ? 90 : -90));
    if (canopy > 0 && canopy < 180)
        m_state.upright = true;
    else if (canopy > 180)
        m_state.upright = false;
    // Canopy level (a vertical line): the attitude stays as it was.
}

void Turtle::turnCanopy()
{
    m_state.canopyLeft = !m_state.canopyLeft;
    updateAttitude();
}

Stroke::Style Turtle::lineStyle() const
{
    return m_state.upright ? Stroke::Style::Solid : Stroke::Style::Dashed;
}

QPainterPath &Turtle::pathFromHere(Stroke::Style style)
{
    // Continue the last stroke when it has the same style and ends here, so
    // that dashes run on smoothly through joins.
    if (m_drawing.strokes.isEmpty() || m_drawing.strokes.last().style != style ||
        m_drawing.strokes.last().path.currentPosition() != m_state.position) {
        Stroke s;
        s.style = style;
        s.path.moveTo(m_state.position);
        m_drawing.strokes.append(s);
    }
    return m_drawing.strokes.last().path;
}

void Turtle::straight(double length, Stroke::Style style)
{
    if (length <= 0)
        return;
    QPainterPath &path = pathFromHere(style);
    m_state.position += direction() * length;
    path.lineTo(m_state.position);
}

void Turtle::addMark(Mark::Kind kind, const QPointF &at, const QString &label, bool opposite)
{
    Mark m;
    m.kind = kind;
    m.position = at;
    m.direction = direction();
    m.side = leftNormal();
    m.label = label;
    m.opposite = opposite;
    m_drawing.marks.append(m);
}

void Turtle::turnQuarters(int quarters)
{
    // Rolls the other way count backwards: three quarters one way and three
    // back leave the aircraft as it was.
    const int total = ((m_state.pendingQuarters + quarters) % 4 + 4) % 4;
    if (m_state.pendingQuarters == 0 && total % 2 == 1)
        m_knifeEdgeNamed = false; // a new stretch of knife-edge flight
    m_state.pendingQuarters = total % 2;
    if (total / 2 == 1)
        turnCanopy();
}

bool Turtle::line(double length)
{
    if (!(length > 0))
        return fail(QStringLiteral("a line needs a positive length"));
    straight(length, lineStyle());
    return true;
}

bool Turtle::ground(double length)
{
    if (!(length > 0))
        return fail(QStringLiteral("a ground run needs a positive length"));
    if (!requireLevel(QStringLiteral("a ground run")))
        return false;
    const QPointF from = m_state.position;
    straight(length, lineStyle());
    // The runway: a line under the wheels with short hatches below it.
    Stroke runway;
    runway.style = Stroke::Style::Ground;
    const QPointF down(0, -0.12);
    runway.path.moveTo(from + down);
    runway.path.lineTo(m_state.position + down);
    const double sign = direction().x();
    for (double x = 0.1; x < length; x += 0.3) {
        const QPointF p = from + down + QPointF(sign * x, 0);
        runway.path.moveTo(p);
        runway.path.lineTo(p + QPointF(-sign * 0.12, -0.12));
    }
    m_drawing.strokes.append(runway);
    return true;
}

bool Turtle::curve(int degrees, double radius, bool turnLeft, Stroke::Style style)
{
    if (degrees <= 0 || degrees % 45 != 0)
        return fail(QStringLiteral("a curve turns through a positive multiple of 45 degrees"));
    if (!(radius > 0))
        return fail(QStringLiteral("a curve needs a positive radius"));
    if (m_state.pendingQuarters != 0)
        return fail(QStringLiteral("a curve in knife-edge flight cannot be drawn in side view"));
    const QPointF normal = turnLeft ? leftNormal() : -leftNormal();
    const QPointF centre = m_state.position + normal * radius;
    const double startAngle = m_state.heading + (turnLeft ? -90.0 : 90.0);
    const double sweep = turnLeft ? degrees : -degrees;
    QPainterPath &path = pathFromHere(style);
    addEllipseArc(path, centre, radius, radius, startAngle, sweep);
    // End exactly where the next piece starts.
    m_state.position = centre + unit(startAngle + sweep) * radius;
    path.setElementPositionAt(path.elementCount() - 1, m_state.position.x(), m_state.position.y());
    m_state.heading = normalized(m_state.heading + int(sweep));
    updateAttitude();
    return true;
}

bool Turtle::pull(int degrees, double radius)
{
    return curve(degrees, radius, m_state.canopyLeft, Stroke::Style::Solid);
}

bool Turtle::push(int degrees, double radius)
{
    return curve(degrees, radius, !m_state.canopyLeft, Stroke::Style::Dashed);
}

bool Turtle::roll(int quarters, const QString &label, bool opposite, RollPlace place)
{
    if (quarters <= 0)
        return fail(QStringLiteral("a roll turns through at least a quarter"));
    const double stretch = place == RollPlace::OnLine ? MarkLength / 2 : 0.0;
    straight(stretch, lineStyle());
    addMark(quarters % 4 == 0 ? Mark::Kind::Roll : Mark::Kind::PartRoll, m_state.position, label, opposite);
    turnQuarters(opposite ? -quarters : quarters);
    straight(stretch, lineStyle());
    return true;
}

bool Turtle::snap(int quarters, const QString &label, bool opposite, RollPlace place)
{
    if (quarters <= 0)
        return fail(QStringLiteral("a snap roll turns through at least a quarter"));
    const double stretch = place == RollPlace::OnLine ? MarkLength / 2 : 0.0;
    straight(stretch, lineStyle());
    addMark(Mark::Kind::Snap, m_state.position, label, opposite);
    turnQuarters(opposite ? -quarters : quarters);
    straight(stretch, lineStyle());
    return true;
}

bool Turtle::knifeEdgeCurve(int degrees, double radius, bool turnLeft)
{
    if (m_state.pendingQuarters == 0)
        return fail(QStringLiteral("a knife-edge curve needs a quarter roll before it"));
    // Drawn as the curve it makes seen from the side, with a bar at its
    // middle; "KE" is written at the first curve of a stretch of knife-edge
    // flight only, so a knife-edge loop is not crowded with labels. The
    // aircraft stays in knife-edge flight.
    m_state.pendingQuarters = 0;
    const int first = degrees % 90 == 0 ? degrees / 2 : degrees;
    bool ok = curve(first, radius, turnLeft, Stroke::Style::Solid);
    if (ok) {
        addMark(Mark::Kind::KnifeEdge, m_state.position, m_knifeEdgeNamed ? QString() : QStringLiteral("KE"));
        m_knifeEdgeNamed = true;
    }
    if (ok && first != degrees)
        ok = curve(degrees - first, radius, turnLeft, Stroke::Style::Solid);
    m_state.pendingQuarters = 1;
    return ok;
}

bool Turtle::crossBox(double length)
{
    if (m_state.heading % 180 != 90 || m_state.pendingQuarters == 0)
        return fail(QStringLiteral("a turn across the box starts on a vertical line after a quarter roll"));
    if (!(length > 0))
        return fail(QStringLiteral("a line needs a positive length"));
    // Going up, the first pull leaves the aircraft inverted across the box;
    // going down, upright. The side view shows the crossing slanted.
    const bool fromBelow = m_state.heading == 90;
    const bool canopyLeft = m_state.canopyLeft;
    const bool wasUpright = m_state.upright;
    m_state.pendingQuarters = 0;
    bool ok = curve(45, CrossBoxRadius, true, Stroke::Style::Solid);
    if (ok) {
        m_state.upright = !fromBelow;
        straight(length, lineStyle());
        ok = curve(135, CrossBoxRadius, true, Stroke::Style::Solid);
    }
    m_state.pendingQuarters = 1;
    m_state.upright = wasUpright; // the vertical line back is drawn as the one up
    if (!ok)
        return false;
    // The canopy keeps pointing the way it did while the heading turned
    // round, so it is on the other side of the direction of flight now.
    m_state.canopyLeft = !canopyLeft;
    return true;
}

bool Turtle::unconfirmed(Leaves leaves, RollPlace place)
{
    if (leaves != Leaves::AsItWas && m_state.heading % 180 == 90)
        return fail(QStringLiteral("upright or inverted is known only on a line that is not vertical"));
    const double stretch = place == RollPlace::OnLine ? MarkLength / 2 : 0.0;
    straight(stretch, lineStyle());
    addMark(Mark::Kind::Unknown, m_state.position, QStringLiteral("?"));
    if (leaves != Leaves::AsItWas) {
        m_state.pendingQuarters = 0;
        updateAttitude();
        if (m_state.upright != (leaves == Leaves::Upright))
            turnCanopy();
    }
    straight(stretch, lineStyle());
    return true;
}

bool Turtle::spin(int halfTurns, bool opposite)
{
    return spinQuarters(2 * halfTurns, opposite);
}

bool Turtle::spinQuarters(int quarters, bool opposite)
{
    if (quarters <= 0)
        return fail(QStringLiteral("a spin turns at least half a turn"));
    if (m_state.pendingQuarters != 0)
        return fail(QStringLiteral("a spin cannot start in knife-edge flight"));
    const Mark *before = m_drawing.marks.isEmpty() ? nullptr : &m_drawing.marks.constLast();
    const bool afterSpin = before && before->kind == Mark::Kind::Spin && m_state.heading == 270;
    if (opposite && !afterSpin)
        return fail(QStringLiteral("a spin the other way follows a spin"));
    if (!opposite && !requireLevel(QStringLiteral("a spin")))
        return false;
    const QString whole = quarters >= 4 ? QString::number(quarters / 4) : QString();
    const QString turns = quarters % 4 == 0   ? QString::number(quarters / 4)
                          : quarters % 4 == 2 ? whole + QStringLiteral("\u00bd")
                          : quarters % 4 == 1 ? whole + QStringLiteral("\u00bc")
                                              : whole + QStringLiteral("\u00be");
    // The mark hangs on the down line and points the way the aircraft flew in.
    Mark m;
    m.kind = Mark::Kind::Spin;
    m.position = m_state.position;
    m.direction = QPointF(0, -1);
    // The triangle of a spin the other way points the other way.
    m.side = opposite ? before->side : direction();
    m.opposite = opposite;
    m.label = turns;
    m_drawing.marks.append(m);
    // The nose drops to the vertical; the canopy keeps its side of the path,
    // and each half turn of the spin moves it to the other side.
    m_state.heading = 270;
    if (quarters % 4 >= 2)
        m_state.canopyLeft = !m_state.canopyLeft;
    if (quarters % 2 == 1)
        m_state.pendingQuarters = 1;
    updateAttitude();
    return true;
}

bool Turtle::stallTurn()
{
    if (m_state.heading != 90)
        return fail(QStringLiteral("a stall turn needs a vertical climb"));
    // The hook bends away from the canopy, so that the down line does not
    // cross the way in. The yaw turns the aircraft about the axis through its
    // canopy, so the canopy keeps facing the same way. Upright or inverted,
    // that is the other side of the new direction of flight. In knife-edge
    // the canopy faces the viewer (or away) and the wings lie in the picture:
    // the side the next quarter roll brings the canopy to is then reversed
    // with the direction, so the side kept for it stays as it was. A stall
    // turn flown in knife-edge stays in knife-edge.
    const int quarters = m_state.pendingQuarters;
    m_state.pendingQuarters = 0;
    const bool ok = curve(180, HookRadius, !m_state.canopyLeft, lineStyle());
    m_state.pendingQuarters = quarters;
    if (!ok)
        return false;
    if (quarters == 0)
        m_state.canopyLeft = !m_state.canopyLeft;
    updateAttitude();
    return true;
}

bool Turtle::tailslide(bool wheelsUp)
{
    if (m_state.heading != 90)
        return fail(QStringLiteral("a tailslide needs a vertical climb"));
    if (m_state.pendingQuarters != 0)
        return fail(QStringLiteral("a tailslide cannot start in knife-edge flight"));
    // The slide back is the short spike above the climb; the nose then
    // falls through half a turn, towards the canopy or away from it.
    const QPointF top = m_state.position + direction() * 0.3;
    Stroke spike;
    spike.style = lineStyle();
    spike.path.moveTo(m_state.position);
    spike.path.lineTo(top);
    spike.path.lineTo(m_state.position + QPointF(wheelsUp == m_state.canopyLeft ? 0.08 : -0.08, 0.12));
    m_drawing.strokes.append(spike);
    // Wheels down, the nose falls over the belly; wheels up, over the canopy.
    const bool towardsCanopy = wheelsUp;
    return curve(180, HookRadius, towardsCanopy ? m_state.canopyLeft : !m_state.canopyLeft, lineStyle());
}

bool Turtle::acrossBox()
{
    if (m_state.pendingQuarters == 0)
        return fail(QStringLiteral("a turn across the box follows a quarter roll or a quarter turn"));
    Stroke slant;
    slant.style = Stroke::Style::Solid;
    slant.path.moveTo(m_state.position);
    slant.path.lineTo(m_state.position + QPointF(0.18, 0.18));
    m_drawing.strokes.append(slant);
    m_state.pendingQuarters = 0;
    updateAttitude();
    return true;
}

bool Turtle::flatTurn()
{
    if (!requireLevel(QStringLiteral("a flat turn")))
        return false;
    if (m_state.pendingQuarters != 0)
        return fail(QStringLiteral("a flat turn cannot start in knife-edge flight"));
    // Seen from the side, a turn away from the viewer is half an ellipse
    // above the path.
    const double sign = direction().x();
    const QPointF centre = m_state.position + QPointF(0, FlatTurnDepth);
    addEllipseArc(pathFromHere(lineStyle()), centre, FlatTurnWidth, FlatTurnDepth, -90, sign * 180);
    m_state.position = centre + QPointF(0, FlatTurnDepth);
    m_state.heading = normalized(m_state.heading + 180);
    // A level turn keeps the canopy up, so it changes sides of the path.
    m_state.canopyLeft = !m_state.canopyLeft;
    updateAttitude();
    return true;
}

bool Turtle::rollingCircle(const QVector<CircleRoll> &rolls)
{
    return rollingTurn(360, rolls);
}

bool Turtle::rollingTurn(int degrees, const QVector<CircleRoll> &rolls)
{
    if (degrees <= 0 || degrees > 360 || degrees % 90 != 0)
        return fail(QStringLiteral("a rolling turn turns through 90, 180, 270 or 360 degrees"));
    if (!requireLevel(QStringLiteral("a rolling circle")))
        return false;
    if (m_state.pendingQuarters != 0)
        return fail(QStringLiteral("a rolling circle cannot start in knife-edge flight"));
    for (const CircleRoll &r : rolls) {
        if (r.quarters <= 0)
            return fail(QStringLiteral("a roll turns through at least a quarter"));
    }
    // Seen from the side the circle is an ellipse above the path. Each roll
    // sits in the middle of its share of the circle; the circle is drawn in
    // pieces between them, each in the attitude flown there.
    const double sign = direction().x();
    const QPointF start = m_state.position;
    const QPointF centre = start + QPointF(0, CircleDepth);
    const auto at = [&](double share) { return -90 + sign * double(degrees) * share; };
    const auto pointAt = [&](double angle) {
        const double t = qDegreesToRadians(angle);
        return centre + QPointF(CircleWidth * std::cos(t), CircleDepth * std::sin(t));
    };
    const int n = int(rolls.size());
    double from = at(0);
    for (int i = 0; i <= n; ++i) {
        const double to = at(i < n ? (i + 0.5) / n : 1.0);
        QPainterPath &path = pathFromHere(lineStyle());
        addEllipseArc(path, centre, CircleWidth, CircleDepth, from, to - from);
        // The last piece of a full circle ends exactly where it began.
        m_state.position = i < n || degrees != 360 ? pointAt(to) : start;
        path.setElementPositionAt(path.elementCount() - 1, m_state.position.x(), m_state.position.y());
        from = to;
        if (i == n)
            break;
        const double t = qDegreesToRadians(to);
        QPointF tangent(-CircleWidth * std::sin(t) * sign, CircleDepth * std::cos(t) * sign);
        tangent /= std::hypot(tangent.x(), tangent.y());
        Mark m;
        m.kind = rolls.at(i).quarters % 4 == 0 ? Mark::Kind::Roll : Mark::Kind::PartRoll;
        m.position = m_state.position;
        m.direction = tangent;
        m.side = QPointF(-tangent.y(), tangent.x());
        m.label = rolls.at(i).label;
        m.opposite = rolls.at(i).opposite;
        m_drawing.marks.append(m);
        turnQuarters(rolls.at(i).opposite ? -rolls.at(i).quarters : rolls.at(i).quarters);
    }
    if (degrees == 180) {
        // Half way round: flying the other way, the canopy still up.
        m_state.heading = normalized(m_state.heading + 180);
        m_state.canopyLeft = !m_state.canopyLeft;
        updateAttitude();
    }
    return true;
}

bool Turtle::finish(Drawing *out)
{
    if (m_state.pendingQuarters != 0)
        return fail(QStringLiteral("the figure ends in knife-edge flight"));
    addMark(Mark::Kind::End, m_state.position);
    m_drawing.end = m_state;
    *out = m_drawing;
    return true;
}

} // namespace vantoro::aresti
