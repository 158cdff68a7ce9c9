/*
 * Writes a figure script and flies it at the same time: a step adds its token and makes the same
 * move with the turtle, whose attitude then decides whether the next curve is a pull or a push. A
 * pending quarter roll is settled by a crossing token before curves, tailslides and rolling turns,
 * and by finish() at the end. A step that returns false leaves the script incomplete, so the
 * caller must stop there and take error().
 */
#include "sequence/scriptwriter.h"

#include <algorithm>
#include <numeric>

namespace vantoro::sequence::detail {

using aresti::FlightState;
using aresti::Turtle;

namespace {

/// The figure-script token of one element ("R1/2", "-S3/4", "Sp1.5").
QString elementToken(const Element &e)
{
    const QString sign = e.opposite ? QStringLiteral("-") : QString();
    if (e.isSpin()) {
        const double turns = e.quarters / 4.0;
        return sign + QStringLiteral("Sp") + QString::number(turns);
    }
    if (e.isSnap()) {
        // Brings the fraction to lowest terms: 6 quarters share 2 with 4 and give "S3/2", 8 give
        // "S2/1". An outside snap gets the same token as an inside one.
        const int common = std::gcd(e.quarters, 4);
        return sign + (e.quarters == 4 ? QStringLiteral("S")
                                       : QStringLiteral("S%1/%2").arg(e.quarters / common).arg(4 / common));
    }
    if (e.points > 0)
        return sign + QStringLiteral("R%1x%2").arg(e.points).arg(e.pointOf);
    if (e.quarters == 4)
        return sign + QStringLiteral("R");
    const int common = std::gcd(e.quarters, 4);
    return sign + QStringLiteral("R%1/%2").arg(e.quarters / common).arg(4 / common);
}

} // namespace

Writer::Writer(bool inverted) : m_turtle(0, inverted)
{
    if (inverted)
        m_tokens << QStringLiteral("I");
}

bool Writer::line(double length)
{
    m_tokens << QStringLiteral("L%1").arg(length);
    return check(m_turtle.line(length));
}

bool Writer::curve(int degrees, bool ccw)
{
    const FlightState &s = m_turtle.state();
    const bool vertical = s.heading % 180 == 90;
    if (s.pendingQuarters != 0) {
        if (degrees == 180 && vertical) {
            // The half loop of a humpty flown after a quarter roll crosses the box.
            m_tokens << QStringLiteral("X%1").arg(CrossingLine);
            return check(m_turtle.crossBox(CrossingLine));
        }
        if (!acrossBox())
            return false;
    }
    // The state is read again because acrossBox() may have changed it. With the canopy on the left
    // a ccw curve is a pull, otherwise a push.
    return pullOrPush(degrees, m_turtle.state().canopyLeft == ccw);
}

bool Writer::pullOrPush(int degrees, bool pull)
{
    const FlightState &s = m_turtle.state();
    if (s.pendingQuarters != 0) {
        if (degrees == 180 && s.heading % 180 == 90) {
            m_tokens << QStringLiteral("X%1").arg(CrossingLine);
            return check(m_turtle.crossBox(CrossingLine));
        }
        if (!acrossBox())
            return false;
    }
    // The rule of curve() turned round. A crossing returns before this point, so lastCcw() then
    // still tells of the curve before it.
    const bool ccw = m_turtle.state().canopyLeft == pull;
    m_lastCcw = ccw;
    const double radius = degrees >= 180 ? 0.8 : 0.35;
    m_tokens
        << QStringLiteral("%1%2:%3").arg(pull ? QLatin1Char('P') : QLatin1Char('N')).arg(degrees).arg(radius);
    return check(pull ? m_turtle.pull(degrees, radius) : m_turtle.push(degrees, radius));
}

bool Writer::toLevel(bool inverted)
{
    if (m_turtle.state().pendingQuarters != 0 && !acrossBox())
        return false;
    const int heading = m_turtle.state().heading;
    if (heading % 180 == 0)
        return true;
    if (heading % 180 == 90) {
        // A copy of the turtle tries the pull, so the script and the real attitude stay untouched.
        // If the pull would end the wrong way up, a push is written.
        Turtle trial = m_turtle;
        trial.pull(90, 0.35);
        return pullOrPush(90, trial.state().upright != inverted);
    }
    // From a 45 degree line: 45 or 135 to level, whichever is less.
    const int toZero = (360 - heading) % 360; // ccw degrees to heading 0
    // At heading 45, toZero is 315 and toHalf 135, so the ccw way takes 135 and the cw way 45, and
    // the cw curve is chosen.
    const int toHalf = (540 - heading) % 360; // ccw degrees to heading 180
    const int ccwTurn = std::min(toZero, toHalf);
    const int cwTurn = std::min(360 - toZero, 360 - toHalf);
    return ccwTurn <= cwTurn ? curve(ccwTurn, true) : curve(cwTurn, false);
}

bool Writer::element(const Element &e, bool onCurve)
{
    if (e.isSpin()) {
        // Tested before the token is written, so a spin refused here leaves the script as it was.
        if (m_turtle.state().heading % 180 != 0)
            return fail(QStringLiteral("a spin starts from level flight into a vertical down line"));
        m_tokens << elementToken(e);
        return check(m_turtle.spinQuarters(e.quarters, e.opposite));
    }
    const Turtle::RollPlace place = onCurve ? Turtle::RollPlace::OnCurve : Turtle::RollPlace::OnLine;
    m_tokens << elementToken(e);
    if (e.isSnap())
        return check(m_turtle.snap(e.quarters, QString(), e.opposite, place));
    return check(m_turtle.roll(e.quarters, QString(), e.opposite, place));
}

bool Writer::stallTurn()
{
    m_tokens << QStringLiteral("H");
    return check(m_turtle.stallTurn());
}

bool Writer::tailslide(bool wheelsUp)
{
    if (m_turtle.state().pendingQuarters != 0 && !acrossBox())
        return false;
    m_tokens << (wheelsUp ? QStringLiteral("UI") : QStringLiteral("U"));
    return check(m_turtle.tailslide(wheelsUp));
}

bool Writer::rollingTurn(int degrees, const QVector<Turtle::CircleRoll> &rolls, const QStringList &written)
{
    if (m_turtle.state().pendingQuarters != 0 && !acrossBox())
        return false;
    // The token comes from `written` while the turtle flies `rolls`, so both must describe the
    // same rolls.
    m_tokens << (written.isEmpty()
                     ? QStringLiteral("C%1").arg(degrees)
                     : QStringLiteral("C%1/%2").arg(degrees).arg(written.join(QLatin1Char(','))));
    return check(m_turtle.rollingTurn(degrees, rolls));
}

bool Writer::finish()
{
    // With no curve after it, a last quarter roll would otherwise still be pending when the script
    // ends.
    if (m_turtle.state().pendingQuarters != 0)
        return acrossBox();
    return true;
}

bool Writer::acrossBox()
{
    m_tokens << QStringLiteral("Z");
    return check(m_turtle.acrossBox());
}

bool Writer::check(bool ok)
{
    if (!ok)
        m_error = m_turtle.error();
    return ok;
}

bool Writer::fail(const QString &why)
{
    m_error = why;
    return false;
}

} // namespace vantoro::sequence::detail
