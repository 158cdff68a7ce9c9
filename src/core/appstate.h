#pragma once

#include <QtGlobal>

namespace vantoro {

/// A truth value as the program stores it: true is -1, false is 0.
/// Code that tests a flag treats any non-zero value as true.
using Flag = qint16;
constexpr Flag True = -1;
constexpr Flag False = 0;
inline constexpr Flag toFlag(bool b) { return b ? True : False; }

/// The process-wide state that all windows share. One instance lives for the
/// whole run, owned by the application and handed to each window that uses it.
/// Everything is touched only on the user-interface thread.
struct AppState {
    Flag BeepMinute = False;       ///< beep once at every full minute of a running count
    Flag TimerOnTop = False;       ///< timer window stays above other windows
    Flag PatternOnTop = False;     ///< pattern caller window stays above other windows
    Flag PatternFormOpen = False;  ///< caller window opened by "Pattern Calling" and not left with its Exit
    Flag ShowAresti = False;       ///< show diagrams while a pattern is called
    Flag TimerTranslucent = False; ///< timer window drawn with TimerAlpha
    qint16 TimerAlpha = 0;         ///< opacity of the timer window, 0..255
    Flag PatternTranslucent = False;
    qint16 PatternAlpha = 0;
    Flag CountUpMode = False;
    Flag CountDownMode = False;
    Flag ShowClockMode = False;
    qint32 StartMins = 0;          ///< count-down start, minutes
    qint32 StartSecs = 0;          ///< count-down start, seconds
    qint32 TimerSecs = 0;          ///< current timer value; negative in overtime
    Flag FollowedBy = False;       ///< also announce the manoeuvre that follows
    qint16 SpeedPercent = 0;       ///< calling speed adjustment, -100..95
    Flag SplashOpen = False;       ///< the sponsor window is open
    qint16 AdNumber = 0;           ///< sponsor page last shown, 1..AdCount
    qint16 AdCount = 0;            ///< number of sponsor pages
};

} // namespace vantoro
