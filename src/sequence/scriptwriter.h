#pragma once

#include "aresti/turtle.h"
#include "sequence/rollelements.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace vantoro::sequence::detail {

// Drawing: the script is written token by token while a turtle flies it, so
// each curve is written as the pull or push it is in that attitude.

/// Lengths of the lines drawn: a line with no rolls on it, a line before and
/// after rolls, the lines that open and close the figure, and the short line
/// on which a humpty's half loop crosses the box.
constexpr double SlotLine = 1.4;
constexpr double RollLine = 0.45;
constexpr double EndLine = 0.6;
constexpr double CrossingLine = 0.4;

class Writer
{
public:
    explicit Writer(bool inverted);

    bool line(double length);
    /// A curve through `degrees` turning the picture's way up (ccw) or down.
    bool curve(int degrees, bool ccw);
    bool pullOrPush(int degrees, bool pull);
    bool lastCcw() const { return m_lastCcw; }
    /// Back to level flight: from a vertical line the way that leaves the
    /// aircraft `inverted` or not, else the short way.
    bool toLevel(bool inverted);
    bool element(const Element &e, bool onCurve);
    bool stallTurn();
    bool tailslide(bool wheelsUp);
    bool rollingTurn(int degrees, const QVector<aresti::Turtle::CircleRoll> &rolls,
                     const QStringList &written);
    bool finish();

    const aresti::FlightState &state() const { return m_turtle.state(); }
    QString script() const { return m_tokens.join(QLatin1Char(' ')); }
    QString error() const { return m_error; }

private:
    bool acrossBox();
    bool check(bool ok);
    bool fail(const QString &why);

    aresti::Turtle m_turtle;
    QStringList m_tokens;
    QString m_error;
    bool m_lastCcw = true;
};

} // namespace vantoro::sequence::detail
