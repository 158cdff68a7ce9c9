#pragma once

#include "patterncore/patternerrors.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace vantoro {

class DataSource;

/// The calling schedule: the seconds at which each step of the selected
/// pattern is due, at normal speed (Start_Sec) and at the speed slider's
/// setting (Var_Start_Sec). Both are written into the step rows.
namespace schedule {

/// The speed slider's range: -100 % doubles every second of the schedule,
/// 95 % calls it twenty times as fast.
constexpr int SlowestSpeed = -100;
constexpr int FastestSpeed = 95;

/// The speed factor of slider value `v`: 1 - v/100, computed in double and
/// held as the nearest 32-bit float (2 at -100, 1 at 0, about 0.05 at 95).
float speedFactor(int v);
/// `seconds` scaled by `factor`: the floor of the exact product as a 32-bit
/// float, at least 1.
float scaleStartSecond(float seconds, float factor);
/// The speed label's text: "25%", "-30%".
QString speedLabel(int v);
/// A field value as a number; nothing for null or text that is no number.
std::optional<double> numberOf(const QVariant &value);

/// The field that holds how many seconds a step takes.
inline const QString DurationField = QStringLiteral("Duration");
/// Why `value` cannot be a step's duration (it is below 0); empty when it can.
/// Empty, text and 0 are let through: calling takes such steps one a second.
QString durationProblem(const QVariant &value);

/// The start of calling: walks every row of `steps` from the first, setting
/// Start_Sec and Var_Start_Sec from the running sum of the durations, and
/// leaves the first row current. A null Duration adds nothing. The rows hold
/// the new schedule whatever becomes of the file: the walk writes it in one
/// transaction, waiting for another program's lock once at most. Returns why
/// the file could not take it (no failure when it did).
patternerror::Failure computeSchedule(DataSource &steps, int sliderValue);
/// A speed change: rescales Var_Start_Sec of every row from its Start_Sec (a
/// null one takes the value read before it, 0 at first), then leaves the
/// first row current. Written and reported as computeSchedule() does.
patternerror::Failure rescaleSchedule(DataSource &steps, int sliderValue);

} // namespace schedule
} // namespace vantoro
