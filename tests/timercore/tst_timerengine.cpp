/*
 * Tests the timer's counting, colours, beeps and texts without a window, an event loop or real
 * time. Each test sets modes and start values in the Rig's AppState, calls reset() or startStop()
 * as needed, and then calls tick() once per simulated second. The Rig's callbacks log beeps and
 * waits instead of making them, and its clock always says 13:05:09. Results are read from the
 * returned TimerDisplay, the event log or the state that the engine shares with the test.
 */
#include "timercore/timerengine.h"

#include <QtTest>

using namespace vantoro;

/// Drives the engine with a fake beep and wait, recording what happens on each tick.
struct Rig {
    // Declared before the engine, which works on this state and calls back into `events`.
    AppState state;
    QStringList events; // "beep" and "wait" in order, ticks separated by "|"
    TimerEngine engine{state, [this] { events << "beep"; },
                       [this](float s) { events << QString("wait%1").arg(s); },
                       [] { return QTime(13, 5, 9); }};
    // Returns one entry per tick, so index 0 is the first tick and a silent tick is an empty
    // string. With `texts` given, it also collects the display texts, marking red ones with a
    // trailing "R".
    QStringList run(int ticks, QStringList *texts = nullptr)
    {
        QStringList perTick;
        for (int i = 0; i < ticks; ++i) {
            events.clear();
            const TimerDisplay d = engine.tick();
            if (texts)
                *texts << d.text + (d.red ? "R" : "");
            perTick << events.join(',');
        }
        return perTick;
    }
};

class TestTimerEngine : public QObject
{
    Q_OBJECT
private slots:
    void timerText_data()
    {
        QTest::addColumn<int>("secs");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "0:00";
        QTest::newRow("5") << 5 << "0:05";
        QTest::newRow("65") << 65 << "1:05";
        QTest::newRow("600") << 600 << "10:00";
        QTest::newRow("6000") << 6000 << "100:00";
        QTest::newRow("-5") << -5 << "-0:05";
        QTest::newRow("-65") << -65 << "-1:05";
        QTest::newRow("-59") << -59 << "-0:59";
        // 35791394 * 60 + 8 = 2147483648, which has no positive counterpart in 32 bits, so
        // negating the value as an int would overflow.
        QTest::newRow("min int") << int(std::numeric_limits<qint32>::min()) << "-35791394:08";
    }
    void timerText()
    {
        QFETCH(int, secs);
        QFETCH(QString, text);
        QCOMPARE(TimerEngine::timerText(secs), text);
    }

    void countDownFromThreeSeconds()
    {
        Rig r;
        r.state.countDownMode = true;
        r.state.startSeconds = 3;
        r.engine.reset();
        r.engine.startStop();
        QStringList texts;
        const QStringList beeps = r.run(5, &texts);
        // The first tick already counts, so 3 shows as 0:02. Zero brings three beeps half a second
        // apart, and the count then runs on below zero.
        QCOMPARE(texts, QStringList({"0:02R", "0:01R", "0:00R", "-0:01R", "-0:02R"}));
        QCOMPARE(beeps, QStringList({"", "", "beep,wait0.5,beep,wait0.5,beep", "", ""}));
    }

    void countDownWithMinuteBeeps()
    {
        Rig r;
        r.state.countDownMode = true;
        r.state.beepEveryMinute = true;
        r.state.startMinutes = 2;
        r.engine.reset();
        r.engine.startStop();
        const QStringList beeps = r.run(180);
        // Starts as 180 silent ticks. The count begins at 120 and index 59 is the 60th tick, which
        // leaves 60 seconds; index 119 reaches 0, where the minute beep comes before the three end
        // beeps.
        QStringList expected(180);
        expected[59] = "beep";                                 // 1:01 -> 1:00
        expected[119] = "beep,beep,wait0.5,beep,wait0.5,beep"; // 0:01 -> 0:00, four beeps
        expected[179] = "beep";                                // -0:59 -> -1:00
        QCOMPARE(beeps, expected);
    }

    void countDownStartedAtZero_neverEndBeeps()
    {
        Rig r;
        r.state.countDownMode = true;
        r.engine.reset();
        r.engine.startStop();
        QStringList texts;
        // The first tick goes from 0 to -1, so the count never arrives at zero and the end beeps
        // stay silent.
        QCOMPARE(r.run(3, &texts), QStringList({"", "", ""}));
        QCOMPARE(texts.first(), QStringLiteral("-0:01R"));
    }

    void countUpMinuteBeep()
    {
        Rig r;
        r.state.countUpMode = true;
        r.state.beepEveryMinute = true;
        r.engine.reset();
        r.engine.startStop();
        // One tick beyond the minute shows that the beep is not repeated at 61 seconds.
        const QStringList beeps = r.run(61);
        QCOMPARE(beeps.count("beep"), 1);
        QCOMPARE(beeps.at(59), QStringLiteral("beep"));
    }

    void colourThreshold_data()
    {
        QTest::addColumn<int>("secs");
        QTest::addColumn<bool>("countDown");
        QTest::addColumn<bool>("red");
        QTest::newRow("count-down 60 normal") << 60 << true << false;
        // Red begins below 60 seconds, and only when counting down.
        QTest::newRow("count-down 59 red") << 59 << true << true;
        QTest::newRow("count-down overtime red") << -61 << true << true;
        QTest::newRow("count-up 5 normal") << 5 << false << false;
    }
    void colourThreshold()
    {
        QFETCH(int, secs);
        QFETCH(bool, countDown);
        QFETCH(bool, red);
        Rig r;
        r.state.countDownMode = countDown;
        r.state.countUpMode = !countDown;
        r.state.timerSeconds = secs;
        QCOMPARE(r.engine.tick().red, red); // stopped: only refreshes
    }

    void stoppedTickOnlyRefreshes_andResetShowsAtNextTick()
    {
        Rig r;
        r.state.countUpMode = true;
        r.engine.startStop();
        r.run(5);
        // Stops the engine as well as clearing the count, so the two ticks that follow both show
        // 0:00.
        r.engine.reset();
        QVERIFY(!r.engine.isRunning());
        QStringList texts;
        r.run(2, &texts);
        QCOMPARE(texts, QStringList({"0:00", "0:00"}));
    }

    void clockModeShowsTimeButCaptionShowsValue()
    {
        Rig r;
        r.state.countUpMode = true;
        r.state.showClockMode = true;
        r.state.timerSeconds = 65;
        // The label takes the clock's time while the caption keeps the count: 65 seconds is 1:05.
        const TimerDisplay d = r.engine.tick();
        QCOMPARE(d.text, QStringLiteral("13:05:09"));
        QCOMPARE(d.caption, QStringLiteral("Vantoro 1:05"));
    }

    void countUpTestedBeforeCountDown()
    {
        Rig r;
        r.state.countUpMode = true;
        r.state.countDownMode = true;
        r.engine.startStop();
        r.engine.tick();
        // Counting down would have given -1.
        QCOMPARE(r.state.timerSeconds, 1);
    }

    void resetUsesCountDownStart_andKeepsValueOnOverflow()
    {
        Rig r;
        r.state.countDownMode = true;
        r.state.startMinutes = 5;
        r.state.startSeconds = 7;
        r.engine.reset();
        QCOMPARE(r.state.timerSeconds, 307);
        // The product is -2400000000, below the 32-bit minimum of -2147483648, so reset() must
        // leave the earlier 307 alone.
        r.state.startMinutes = -40000000; // * 60 does not fit in 32 bits
        r.engine.reset();
        QCOMPARE(r.state.timerSeconds, 307);
    }

    void overflowLeavesValue()
    {
        Rig r;
        r.state.countUpMode = true;
        // One more second would not fit in 32 bits, so the tick must keep the maximum instead of
        // wrapping to a negative count.
        r.state.timerSeconds = std::numeric_limits<qint32>::max();
        r.engine.startStop();
        r.engine.tick();
        QCOMPARE(r.state.timerSeconds, std::numeric_limits<qint32>::max());
    }
};

// No application object is needed, since ticks and time come from the Rig.
QTEST_APPLESS_MAIN(TestTimerEngine)
#include "tst_timerengine.moc"
