/*
 * Sends settings lines through timersettings::parse and applyOptions into a fresh AppState and
 * checks what arrives. One well-formed line is also written back with format and must come out
 * unchanged. The malformed lines form a table whose results are flattened into one comma-separated
 * string per row, so a single comparison covers both the window's place and the options.
 */
#include "timercore/timersettings.h"

#include <QtTest>

using namespace vantoro;

class TestTimerSettings : public QObject
{
    Q_OBJECT
private slots:
    void exampleLine_roundTrip()
    {
        const QString line = " 1200, 3000, 3015, 1600,False,True,True,5,False,False,0,0,50,3,False";
        const TimerSettingsFields f = timersettings::parse(line);
        QCOMPARE(*f.top, 1200);
        QCOMPARE(*f.left, 3000);
        QCOMPARE(*f.width, 3015.0f);
        QCOMPARE(*f.height, 1600.0f);
        AppState s;
        timersettings::applyOptions(f, s);
        QCOMPARE(s.countDownMode, true);
        QCOMPARE(s.beepEveryMinute, true);
        QCOMPARE(s.startMinutes, 5);
        QCOMPARE(s.timerAlpha, qint16(50));
        QCOMPARE(s.sponsorPage, qint16(3));
        // The line holds no such value: it follows from the countdown's 5 start minutes, 5 * 60 =
        // 300.
        QCOMPARE(s.timerSeconds, 300);
        QCOMPARE(timersettings::format(s, 1200, 3000, 3015, 1600), line);
    }

    // Each malformed line starts the program as far as its fields allow.
    void malformedLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>(
            "expected"); // top,left,width,height,up,down,beep,mins,alpha,secs,speed,ad,clock
        // A word where a number belongs reads as 0, while places the line lacks stay unset and
        // show as "-".
        QTest::newRow("one word") << "hello"
                                  << "0,-,-,-,F,F,F,0,50,0,0,0,F";
        QTest::newRow("four fields") << " 10, 20, 3000, 1700"
                                     << "10,20,3000,1700,F,F,F,0,50,0,0,0,F";
        QTest::newRow("words in options") << "1,2,3,4,yes,no,maybe,x,y,z,a,b,c,d,e"
                                          << "1,2,3,4,F,F,F,0,50,0,0,0,F";
        // An out-of-range number does not stop the fields after it from being read. The place
        // stays unset, and 70000, too large for the 16-bit opacity, gives 50.
        QTest::newRow("huge numbers")
            << "99999999999,2,3,4,True,False,False,99999999999,False,False,99999999999,"
               "40000,70000,40000,False"
            << "-,2,3,4,T,F,F,0,50,0,0,0,F";
        QTest::newRow("negative place") << "-500,-20,3015,1600"
                                        << "-500,-20,3015,1600,F,F,F,0,50,0,0,0,F";
        QTest::newRow("opacity above 255 kept") << "1,2,3,4,True,False,False,0,False,True,0,0,300,0,False"
                                                << "1,2,3,4,T,F,F,0,300,0,0,0,F";
        // The expected order is not the line's order: opacity comes before seconds and speed, so
        // 30,-20,80,7 is expected as 80,30,-20,7.
        QTest::newRow("extra fields ignored")
            << "1,2,3,4,False,True,False,1,False,False,30,-20,80,7,True,junk,more"
            << "1,2,3,4,F,T,F,1,80,30,-20,7,T";
        QTest::newRow("numbers as truth") << "1,2,3,4,0,5,1,0,0,0,0,0,0,0,0"
                                          << "1,2,3,4,F,T,T,0,50,0,0,0,F";
        // Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, 13.5 gives 14. Width is
        // a float and keeps its .5.
        QTest::newRow("rounding halves to even") << "2.5,3.5,3015.5,1600,False,True,False,12.5,False,False,"
                                                    "13.5,0,60.5,2.5,False"
                                                 << "2,4,3015.5,1600,F,T,F,12,60,14,0,2,F";
    }
    void malformedLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        const TimerSettingsFields f = timersettings::parse(line);
        AppState s;
        timersettings::applyOptions(f, s);
        // The cast lets one lambda print int and float optionals. QString::number keeps six
        // significant digits: 3015.5 prints in full, but 1234567 would become 1.23457e+06.
        auto opt = [](const auto &o) { return o ? QString::number(double(*o)) : QStringLiteral("-"); };
        auto flag = [](bool v) { return v ? QStringLiteral("T") : QStringLiteral("F"); };
        const QStringList got = {opt(f.top),
                                 opt(f.left),
                                 opt(f.width),
                                 opt(f.height),
                                 flag(s.countUpMode),
                                 flag(s.countDownMode),
                                 flag(s.beepEveryMinute),
                                 QString::number(s.startMinutes),
                                 QString::number(s.timerAlpha),
                                 QString::number(s.startSeconds),
                                 QString::number(s.speedPercent),
                                 QString::number(s.sponsorPage),
                                 flag(s.showClockMode)};
        QCOMPARE(got.join(','), expected);
    }
};

QTEST_APPLESS_MAIN(TestTimerSettings)
#include "tst_timersettings.moc"
