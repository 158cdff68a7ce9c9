#pragma once

#include <QString>

namespace vantoro::timer {

/// The lowest outer height of the timer window, in twips: the menu bar and
/// the smallest display band.
constexpr int MinimumWindowHeight = 1100;
/// The lowest outer height of the timer window while it is the active
/// window, in twips, so that the user who brings it up can read it.
constexpr int MinimumActiveWindowHeight = 1600;

/// The display's font size (points) and label height for a window height.
struct DisplayBand {
    int fontSize = 0; ///< 0: no band applies, the font stays as it is
    int labelHeight = 0;
};

/// The band for an outer window height in twips; the largest band's label
/// height grows with the count-down start minutes.
DisplayBand displayBand(int outerHeightTwips, qint32 startMins);

/// The label width for `text`: its width in twips in Arial of `pointSize`
/// (not bold), divided by 10.
int displayLabelWidth(const QString &text, int pointSize);

} // namespace vantoro::timer
