#pragma once

#include <QtGlobal>

namespace vantoro::core {

/// The process-wide state that all windows share. One instance lives for the
/// whole run, owned by the application and handed to each window that uses it.
/// Everything is touched only on the user-interface thread.
struct AppState {
    bool beepEveryMinute = false;   ///< beep once at every full minute of a running count
    bool timerOnTop = false;        ///< timer window stays above other windows
    bool patternOnTop = false;      ///< pattern caller window stays above other windows
    bool patternWindowOpen = false; ///< caller window opened by "Pattern Calling" and not left with its Exit
    bool showDiagrams = false;      ///< show diagrams while a pattern is called
    bool timerTranslucent = false;  ///< timer window drawn with timerAlpha
    qint16 timerAlpha = 0;          ///< opacity of the timer window, 0..255
    bool patternTranslucent = false;
    qint16 patternAlpha = 0;
    bool countUpMode = false;
    bool countDownMode = false;
    bool showClockMode = false;
    qint32 startMinutes = 0;     ///< count-down start, minutes
    qint32 startSeconds = 0;     ///< count-down start, seconds
    qint32 timerSeconds = 0;     ///< current timer value; negative in overtime
    bool followedBy = false;     ///< also announce the manoeuvre that follows
    qint16 speedPercent = 0;     ///< calling speed adjustment, -100..95
    bool sponsorOpen = false;    ///< the sponsor window is open
    qint16 sponsorPage = 0;      ///< sponsor page last shown, 1..sponsorPageCount
    qint16 sponsorPageCount = 0; ///< number of sponsor pages
};

} // namespace vantoro::core
