#pragma once

#include "core/appstate.h"

#include <QString>
#include <optional>

namespace vantoro::timercore {

/// The fields of "Vantoro Settings.txt" as read from its one line. A field
/// that is missing or does not convert is empty and leaves its item as it was.
struct TimerSettingsFields {
    std::optional<qint32> top;  ///< outer top edge, twips (a non-number gives 0)
    std::optional<qint32> left; ///< outer left edge, twips
    std::optional<float> width; ///< outer width, twips
    std::optional<float> height;
    std::optional<bool> countUpMode, countDownMode, beepMinute;
    std::optional<qint32> startMins;
    std::optional<bool> timerOnTop, timerTranslucent;
    std::optional<qint32> startSecs;
    std::optional<qint16> speedPercent, timerAlpha, adNumber;
    std::optional<bool> showClockMode;
};

namespace timersettings {

/// The file name in the program's folder.
QString fileName();
/// Splits the line at every "," and converts each field by its read form.
TimerSettingsFields parse(const QString &line);
/// Sets the options of fields 5 to 15 that converted, in field order; raises
/// timerAlpha to 50 when below; sets timerSeconds from the count-down start.
void applyOptions(const TimerSettingsFields &fields, core::AppState &state);
/// The line written at shut-down (without its line end).
QString format(const core::AppState &state, float top, float left, float width, float height);

} // namespace timersettings
} // namespace vantoro::timercore
