#pragma once

#include "aresti/drawing.h"

#include <QString>
#include <QVector>

namespace vantoro::aresti {

/// Draws a figure step by step, flying an imaginary aircraft through it.
///
/// Every operation returns false, and leaves the drawing as it was, when it
/// cannot be flown from the current state; error() then says why. Lengths
/// and radii are in figure units.
class Turtle
{
public:
    /// Starts at the origin with the given heading (a multiple of 45),
    /// upright or inverted.
    explicit Turtle(int heading = 0, bool inverted = false);

    /// Straight flight along the current heading.
    bool line(double length);
    /// Level flight along the runway, with the ground drawn under it.
    bool ground(double length);
    /// A curve towards the canopy (pull, positive) or away from it (push,
    /// negative) through `degrees`, a positive multiple of 45.
    bool pull(int degrees, double radius);
    bool push(int degrees, double radius);
    /// Where a roll is flown: on a short stretch of line, or within a curve
    /// (a roll integrated in a loop, marked on the arc itself).
    enum class RollPlace { OnLine, OnCurve };
    /// A roll of `quarters` quarter turns with its mark: the arc of a whole
    /// roll when `quarters` makes whole turns, a tick across the path
    /// otherwise. `label` is written beside it; an `opposite` roll turns the
    /// other way and is marked on the other side.
    bool roll(int quarters, const QString &label, bool opposite = false, RollPlace place = RollPlace::OnLine);
    /// A snap roll of `quarters` quarter turns.
    bool snap(int quarters = 4, const QString &label = QString(), bool opposite = false,
              RollPlace place = RollPlace::OnLine);
    /// A curve flown in knife-edge flight (after a quarter roll), turning to
    /// the left (counter-clockwise in the picture) or to the right.
    bool knifeEdgeCurve(int degrees, double radius, bool turnLeft);
    /// What unconfirmed rolls are known to leave: the attitude as it was
    /// (knife-edge flight included), upright or inverted flight.
    enum class Leaves { AsItWas, Upright, Inverted };
    /// From a vertical line after a quarter roll, two pulls of 90 degrees
    /// across the box with a line of `length` between them: the aircraft
    /// comes back along the vertical the other way, its wings still in the
    /// picture's plane, its canopy turned round. Seen from the side the
    /// crossing is drawn as a short slanting line, the way depth is drawn.
    bool crossBox(double length);
    /// A "?" on the line where the rolls are still to be confirmed.
    bool unconfirmed(Leaves leaves = Leaves::AsItWas, RollPlace place = RollPlace::OnLine);
    /// Stalls from level flight into a spin of `halfTurns` half turns; the
    /// flight goes on straight down. An `opposite` spin turns the other way
    /// and follows a spin straight away, further down the line.
    bool spin(int halfTurns, bool opposite = false);
    /// The same in quarter turns: an odd number leaves the aircraft on the
    /// down line with its wings in the picture's plane, as a quarter roll does.
    bool spinQuarters(int quarters, bool opposite = false);
    /// At the top of a vertical climb, yaws over and heads straight down
    /// beside the climb.
    bool stallTurn();
    /// At the top of a vertical climb, slides back tail first and falls
    /// through to the vertical down line: the nose falls towards the canopy
    /// (wheels down) or away from it (wheels up).
    bool tailslide(bool wheelsUp);
    /// The flight turns across the box and back into the picture's plane
    /// (quarter rolls or a quarter turn took it out of the side view): drawn
    /// as a short slanting stroke; the aircraft goes on as it flew before the
    /// odd quarter roll.
    bool acrossBox();
    /// A flat 180 degree turn away from the viewer, from level flight.
    bool flatTurn();
    /// One roll along a rolling circle: quarter turns, the label beside
    /// its mark, and whether it turns the other way from plain rolls.
    struct CircleRoll {
        int quarters = 4;
        QString label;
        bool opposite = false;
    };
    /// A flat full circle from level flight with `rolls` along it, spread
    /// evenly round it. Each leaves the aircraft as it rolls it (a half roll
    /// inverted), and each stretch of the circle is drawn in the attitude it
    /// is flown in.
    bool rollingCircle(const QVector<CircleRoll> &rolls);
    /// A flat turn of `degrees` (90, 180, 270 or 360) with `rolls` spread
    /// along it. A turn of a quarter or three quarters ends flying across
    /// the box, drawn at the side of its ellipse; the picture keeps the
    /// heading it had.
    bool rollingTurn(int degrees, const QVector<CircleRoll> &rolls);

    /// The state of the aircraft now.
    const FlightState &state() const { return m_state; }
    /// Why the last operation failed.
    QString error() const { return m_error; }
    /// Ends the figure: adds the end bar and returns the drawing. Fails when
    /// the aircraft is left in knife-edge flight.
    bool finish(Drawing *out);

    /// Length of line one roll, snap or spin mark takes up.
    static constexpr double MarkLength = 0.5;
    /// Radius of the corners of a turn across the box.
    static constexpr double CrossBoxRadius = 0.2;

private:
    bool fail(const QString &why);
    bool requireLevel(const QString &what);
    bool curve(int degrees, double radius, bool turnLeft, Stroke::Style style);
    void straight(double length, Stroke::Style style);
    void addMark(Mark::Kind kind, const QPointF &at, const QString &label = QString(), bool opposite = false);
    void turnQuarters(int quarters);
    QPainterPath &pathFromHere(Stroke::Style style);
    Stroke::Style lineStyle() const;
    void updateAttitude();
    void turnCanopy();
    QPointF direction() const;
    QPointF leftNormal() const;

    FlightState m_state;
    bool m_knifeEdgeNamed = false; ///< "KE" is written on this stretch of knife-edge flight
    Drawing m_drawing;
    QString m_error;
};

} // namespace vantoro::aresti
