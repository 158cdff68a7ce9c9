#pragma once

#include "core/appstate.h"

#include <QString>
#include <QTime>
#include <functional>

namespace vantoro::timercore {

/// What the timer window shows after a tick.
struct TimerDisplay {
    QString text;     ///< the big display: timer value, or time of day in clock mode
    QString caption;  ///< the window caption: always the timer value
    bool red = false; ///< less than a minute left, or overtime, in count-down mode
};

/// The timer's logic: one tick a second advances timerSeconds in count-up or
/// count-down mode, sounds the minute and end beeps, and says what to show.
class TimerEngine
{
public:
    using BeepFn = std::function<void()>;
    /// Waits the given seconds while the user interface keeps running.
    using WaitFn = std::function<void(float)>;
    using ClockFn = std::function<QTime()>;

    TimerEngine(core::AppState &state, BeepFn beep, WaitFn wait, ClockFn clock = &QTime::currentTime);

    /// True while the timer runs.
    bool isRunning() const { return m_isRunning; }
    /// The Start/Stop command: running becomes stopped and back.
    void startStop() { m_isRunning = !m_isRunning; }
    /// Stops the timer and sets timerSeconds to 0 (count-up) or to the count-down start.
    void reset();
    /// Stops the timer without touching its value (shut-down).
    void stop() { m_isRunning = false; }
    /// One second has passed: advance, beep, and return what to show.
    TimerDisplay tick();
    /// What the display shows for the current state, without advancing.
    TimerDisplay display() const;

    /// "m:ss" with a leading "-" for negative values: 65 gives 1:05, -5 gives -0:05.
    static QString timerText(qint32 secs);

private:
    core::AppState &m_state;
    BeepFn m_beep;
    WaitFn m_wait;
    ClockFn m_clock;
    bool m_isRunning = false;
};

} // namespace vantoro::timercore
