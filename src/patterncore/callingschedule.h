#pragma once

#include "patterncore/patternschema.h"
#include "patterncore/step.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

namespace vantoro {

/// The calling schedule: the seconds at which each step of the selected
/// pattern is due, at normal speed (the start second) and at the chosen
/// speed (the due second). Pure functions over the steps; the step rows
/// store what they give (steprows.h).
namespace schedule {

/// The speed range in percent: -100 % doubles every second of the schedule,
/// 95 % calls it twenty times as fast.
constexpr int SlowestSpeed = -100;
constexpr int FastestSpeed = 95;

/// The speed factor of `speedPercent`: 1 - speedPercent/100, computed in
/// double and held as the nearest 32-bit float (2 at -100, 1 at 0, about
/// 0.05 at 95).
float speedFactor(int speedPercent);
/// `seconds` scaled by `factor`: the floor of the exact product as a 32-bit
/// float, at least 1.
float scaleStartSecond(float seconds, float factor);
/// The speed label's text: "25%", "-30%".
QString speedLabel(int speedPercent);
/// A field value as a number; nothing for null or text that is no number.
std::optional<double> numberOf(const QVariant &value);

/// The field that holds how many seconds a step takes.
inline const QString &DurationField = schema::steps::Duration;
/// Why `value` cannot be a step's duration (it is below 0); empty when it can.
/// Empty, text and 0 are let through: calling takes such steps one a second.
QString durationProblem(const QVariant &value);

/// A step's two seconds as a start of calling sets them.
struct Timing {
    float startSecond = 0; ///< at normal speed, a whole second
    float dueSecond = 0;   ///< at the chosen speed
    bool operator==(const Timing &o) const
    {
        return startSecond == o.startSecond && dueSecond == o.dueSecond;
    }
};

/// The schedule a start of calling sets: the running sum of the durations
/// from second 1, whole at normal speed and scaled to `speedPercent`. A step
/// without a duration (or one whose sum would not fit a float) adds nothing,
/// so the next step gets the same second.
QVector<Timing> timings(const QVector<Step> &steps, int speedPercent);
/// A speed change: each step's due second at `speedPercent`, scaled from its
/// stored start second; a step without one takes the start second before
/// it (0 at first).
QVector<float> dueSeconds(const QVector<Step> &steps, int speedPercent);

} // namespace schedule
} // namespace vantoro
