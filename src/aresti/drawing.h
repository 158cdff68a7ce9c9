#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

namespace vantoro::aresti {

/// Where the aircraft is and how it flies at one moment of a figure.
///
/// Figures are drawn in side view, in figure units with y pointing up.
/// The heading is the direction of flight in whole degrees (0 = to the right,
/// 90 = straight up). The canopy side says on which side of the flight path
/// the pilot's head is: a pull turns towards it, a push away from it. Only
/// rolls and yaws (stall turns, flat turns) move it.
struct FlightState {
    QPointF position;
    /// 0..359, always a multiple of 45.
    int heading = 0;
    /// True when the canopy is on the left of the direction of flight.
    bool canopyLeft = true;
    /// Upright (canopy above the flight path) or inverted. On vertical lines
    /// the aircraft keeps the attitude it had before.
    bool upright = true;
    /// Quarter rolls flown since the canopy last changed sides (0 or 1); one
    /// left over means knife-edge flight, which a side view cannot show.
    int pendingQuarters = 0;
};

/// One piece of the flight path with one line style.
struct Stroke {
    enum class Style {
        Solid,  ///< upright line or pulled curve
        Dashed, ///< inverted line or pushed curve
        Ground  ///< the runway under take-off and landing
    };
    QPainterPath path;
    Style style = Style::Solid;
};

/// A symbol placed on the flight path. Marks keep their size in pixels
/// whatever the scale of the figure, so they are kept apart from the path.
struct Mark {
    enum class Kind {
        Start,     ///< the dot where the figure begins
        End,       ///< the bar across the path where it ends
        Roll,      ///< a full roll (arc across the path)
        PartRoll,  ///< part of a roll (straight tick across the path)
        Snap,      ///< a snap roll (filled triangle on the path)
        Spin,      ///< a spin (filled triangle on the down line)
        KnifeEdge, ///< knife-edge flight along a curve ("KE" beside it)
        Unknown    ///< a line whose rolls are still to be confirmed ("?")
    };
    Kind kind = Kind::Start;
    QPointF position;
    /// Unit vector of the direction of flight at the mark.
    QPointF direction;
    /// Unit vector across the path, on the left of the direction of flight
    /// when the figure is not mirrored.
    QPointF side;
    /// Text beside the mark: the fraction of a roll ("½", "2/4pt"), of a
    /// snap, or the turns of a spin; empty for none.
    QString label;
    /// A roll or snap turning the other way from the one before it on the
    /// same line: drawn on the other side of the path.
    bool opposite = false;
};

/// A figure ready to be rendered: its path, its marks and where it ends.
struct Drawing {
    QVector<Stroke> strokes;
    QVector<Mark> marks;
    FlightState start;
    FlightState end;

    /// The smallest rectangle around every stroke and mark position.
    QRectF bounds() const;
    /// The figure flown with the wind from the other side: flipped left to right.
    Drawing mirrored() const;
};

/// Heading of a state after a horizontal flip (0 <-> 180, 45 <-> 135, ...).
int mirroredHeading(int heading);

} // namespace vantoro::aresti
