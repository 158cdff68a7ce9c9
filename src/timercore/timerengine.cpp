#include "timercore/timerengine.h"

#include <cstdlib>
#include <limits>

using namespace vantoro::core;

namespace vantoro::timercore {

namespace {
/// startMinutes * 60 + startSeconds, or nothing when that does not fit in 32 bits.
bool countDownStart(const AppState &s, qint32 *out)
{
    const qint64 v = qint64(s.startMinutes) * 60 + s.startSeconds;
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
    if (m_state.countUpMode) {
        m_state.timerSeconds = 0;
    } else {
        qint32 start;
        if (countDownStart(m_state, &start))
            m_state.timerSeconds = start;
    }
}

TimerDisplay TimerEngine::tick()
{
    if (m_isRunning && m_state.countUpMode) {
        if (m_state.timerSeconds < std::numeric_limits<qint32>::max())
            ++m_state.timerSeconds;
        if (m_state.timerSeconds % 60 == 0 && m_state.beepEveryMinute)
            m_beep();
    } else if (m_isRunning && m_state.countDownMode) {
        if (m_state.timerSeconds > std::numeric_limits<qint32>::min())
            --m_state.timerSeconds;
        if (m_state.timerSeconds % 60 == 0) {
            if (m_state.beepEveryMinute)
                m_beep();
            if (m_state.timerSeconds == 0) {
                // The end of a count-down: three beeps whatever beepEveryMinute says.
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
    const qint32 secs = m_state.timerSeconds;
    const qint32 minutes = secs / 60; // truncates toward zero
    TimerDisplay d;
    d.red = m_state.countDownMode && minutes <= 0;
    const QString value = timerText(secs);
    d.text = m_state.showClockMode ? m_clock().toString(QStringLiteral("HH:mm:ss")) : value;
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

} // namespace vantoro::timercore
