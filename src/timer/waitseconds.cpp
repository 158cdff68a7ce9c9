#include "timer/waitseconds.h"

#include <QEventLoop>
#include <QTimer>
#include <cmath>

namespace vantoro::timer {

void WaitSeconds(float seconds)
{
    if (!(seconds > 0.0f))
        return;
    const int ms = int(std::lround(std::fmin(double(seconds), 60.0) * 1000.0));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
}

} // namespace vantoro::timer
