#include "core/monotonicticker.h"

namespace vantoro::core {

MonotonicTicker::MonotonicTicker(int periodMs, QObject *parent) : QObject(parent), m_period(periodMs)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &MonotonicTicker::onTimeout);
}

void MonotonicTicker::start()
{
    m_clock.start();
    m_delivered = 0;
    m_active = true;
    scheduleNext();
}

void MonotonicTicker::stop()
{
    m_active = false;
    m_timer.stop();
}

void MonotonicTicker::scheduleNext()
{
    if (!m_active)
        return;
    const qint64 due = (m_delivered + 1) * m_period;
    const qint64 wait = due - m_clock.elapsed();
    m_timer.start(int(qBound(qint64(0), wait, qint64(m_period))));
}

void MonotonicTicker::onTimeout()
{
    if (m_inTick)
        return; // the running tick picks this one up when it ends
    m_inTick = true;
    // Deliver every tick that is due; normally exactly one.
    while (m_active && (m_delivered + 1) * m_period <= m_clock.elapsed()) {
        ++m_delivered;
        emit tick();
    }
    m_inTick = false;
    scheduleNext();
}

} // namespace vantoro::core
