#include "timerengine.h"

#include <cstdlib>
#include <limits>

namespace vantoro {

namespace {
/// StartMins * 60 + StartSecs, or nothing when that does not fit in 32 bits.
bool countDownStart(const AppState &s, qint32 *out)
{
    const qint64 v = qint64(s.StartMins) * 60 + s.StartSecs;
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return false;
    *out = qint32(v);
    return true;
}
} // namespace

TimerEngine::TimerEngine(AppState &state, BeepFn beep, WaitFn wait, ClockFn clock)
    : m_state(state), m_beep(std::move(beep)), m_wait(std::move(wait)), m_clock(std::move(clock))
{
}

void TimerEngine::reset()
{
    m_isRunning = false;
    if (m_state.CountUpMode) {
        m_state.TimerSecs = 0;
    } else {
        qint32 start;
        if (countDownStart(m_state, &start))
            m_state.TimerSecs = start;
    }
}

TimerDisplay TimerEngine::tick()
{
    if (m_isRunning && m_state.CountUpMode) {
        if (m_state.TimerSecs < std::numeric_limits<qint32>::max())
            ++m_state.TimerSecs;
        if (m_state.TimerSecs % 60 == 0 && m_state.BeepMinute)
            m_beep();
    } else if (m_isRunning && m_state.CountDownMode) {
        if (m_state.TimerSecs > std::numeric_limits<qint32>::min())
            --m_state.TimerSecs;
        if (m_state.TimerSecs % 60 == 0) {
            if (m_state.BeepMinute)
                m_beep();
            if (m_state.TimerSecs == 0) {
                // The end of a count-down: three beeps whatever BeepMinute says.
                m_beep();
                m_wait(0.5f);
                m_beep();
                m_wait(0.5f);
                m_beep();
            }
        }
    }
    return display();
}

TimerDisplay TimerEngine::display() const
{
    const qint32 secs = m_state.TimerSecs;
    const qint32 minutes = secs / 60; // truncates toward zero
    TimerDisplay d;
    d.red = m_state.CountDownMode && minutes <= 0;
    const QString value = timerText(secs);
    d.text = m_state.ShowClockMode ? m_clock().toString(QStringLiteral("HH:mm:ss")) : value;
    d.caption = QStringLiteral("Vantoro ") + value;
    return d;
}

QString TimerEngine::timerText(qint32 secs)
{
    const qint32 minutes = secs / 60;
    const qint64 seconds = std::llabs(qint64(secs) - qint64(minutes) * 60);
    const QString sign = secs < 0 ? QStringLiteral("-") : QString();
    const QString twoDigits = (QStringLiteral("0") + QString::number(seconds)).right(2);
    return sign + QString::number(std::llabs(qint64(minutes))) + QLatin1Char(':') + twoDigits;
}

} // namespace vantoro
