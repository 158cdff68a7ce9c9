#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace vantoro {

/// One step of a pattern as calling sees it: plain values read from a row of
/// the steps, with no tie to the file they came from.
struct Step {
    /// The step's place in its pattern; nothing when the row holds none.
    std::optional<double> number;
    /// How many seconds the figure takes; nothing when the row holds no
    /// number (empty or text), which adds no time to the schedule.
    std::optional<double> duration;
    /// What is said for the step (empty for none).
    QString text;
    /// The diagram's picture number; 0 for none or one that does not fit 16 bits.
    qint16 pictureNumber = 0;
    /// The stored second of the step at normal speed; nothing when empty or no number.
    std::optional<double> startSecond;
    /// The stored second the step is due at the chosen speed; nothing when
    /// empty or no number (dueSecondEmpty tells the two apart).
    std::optional<double> dueSecond;
    /// True when the due second is empty: the step has not been scheduled.
    bool dueSecondEmpty = false;
};

} // namespace vantoro
