#pragma once

#include <QElapsedTimer>

namespace vantoro::core {

/// Milliseconds on the monotonic clock since its first use in this process:
/// for measuring intervals that must not jump with the time of day.
inline qint64 steadyMilliseconds()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

} // namespace vantoro::core
