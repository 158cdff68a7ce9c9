#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace vantoro::core {

/// A one-second tick anchored to the monotonic clock: tick n falls due at
/// start + n seconds, so late timer events never add up to drift. A tick that
/// falls due while the previous one is still running (the end-of-count-down
/// beeps wait inside a tick) waits until that one has finished.
class MonotonicTicker : public QObject
{
    Q_OBJECT
public:
    explicit MonotonicTicker(int periodMs = 1000, QObject *parent = nullptr);

    void start();
    void stop();
    bool isActive() const { return m_active; }
    /// The time between ticks.
    int periodMs() const { return m_period; }
    /// Ticks delivered since start().
    qint64 ticks() const { return m_delivered; }

signals:
    void tick();

private:
    void onTimeout();
    void scheduleNext();

    int m_period;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_delivered = 0;
    bool m_active = false;
    bool m_inTick = false;
};

} // namespace vantoro::core
