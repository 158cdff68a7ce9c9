// Runs the timer's one-second tick beside a naive "QTimer every 1000 ms adds
// one" counter for a while and prints how far each has drifted from real time.
// Usage: bench_timerdrift [seconds]   (default 180)
#include "core/monotonicticker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 180;

    QElapsedTimer clock;
    vantoro::core::MonotonicTicker ticker(1000);
    QTimer naive;
    naive.setInterval(1000);
    qint64 naiveCount = 0;
    qint64 naiveLastMs = 0;
    qint64 oursLastMs = 0;
    QObject::connect(&naive, &QTimer::timeout, [&] {
        ++naiveCount;
        naiveLastMs = clock.elapsed();
    });
    QObject::connect(&ticker, &vantoro::core::MonotonicTicker::tick, [&] {
        oursLastMs = clock.elapsed();
        if (ticker.ticks() % 60 == 0)
            std::printf("%4lld s: ours %+lld ms, naive %+lld ms\n", static_cast<long long>(ticker.ticks()),
                        static_cast<long long>(oursLastMs - ticker.ticks() * 1000),
                        static_cast<long long>(naiveLastMs - naiveCount * 1000));
        std::fflush(stdout);
        if (ticker.ticks() >= seconds) {
            QTimer::singleShot(1500, &app, &QCoreApplication::quit);
        }
    });
    clock.start();
    ticker.start();
    naive.start();
    app.exec();

    const long long ours = oursLastMs - ticker.ticks() * 1000;
    const long long naiveDrift = naiveLastMs - naiveCount * 1000;
    std::printf("after %lld s: ours drifted %+lld ms, naive drifted %+lld ms (%lld ticks)\n",
                static_cast<long long>(ticker.ticks()), ours, naiveDrift, static_cast<long long>(naiveCount));
    return 0;
}
