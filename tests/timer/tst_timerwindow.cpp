#include "fakewindows.h"
#include "testsupport.h"
#include "timer/displayfitting.h"
#include "timer/timerwindow.h"
#include "winsvc/windowplacement.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::core;
using namespace vantoro::timer;
using namespace vantoro::winsvc;

class TestTimerWindow : public QObject
{
    Q_OBJECT

    struct Program {
        AppState state;
        test::FakeWindows windows;
        int beeps = 0;
        TimerWindow window{state, windows, [this] { ++beeps; }};
        Program() { windows.timer = &window; }
    };

private slots:
    void noSettingsFile_startsCountingUpStopped_andSavesOpacityZero()
    {
        test::TempProgramFolder dir;
        {
            Program p;
            p.window.load();
            QCOMPARE(p.state.countUpMode, true);
            QCOMPARE(p.state.timerAlpha, qint16(0));
            QCOMPARE(p.window.display()->text(), QStringLiteral("0:00"));
            QCOMPARE(p.window.windowTitle(), QStringLiteral("Vantoro"));
            QVERIFY(!p.window.engine().isRunning());
            QCOMPARE(p.windows.calls, QStringList{"showSponsor"});
            // Top left, clear of the sponsor window in the middle of the screen.
            QCOMPARE(placement::outerTop(&p.window), 900);
            QCOMPARE(placement::outerLeft(&p.window), 900);
            p.window.tickNow();
            QCOMPARE(p.window.windowTitle(), QStringLiteral("Vantoro 0:00"));
            p.window.actionExit()->trigger();
            QCOMPARE(p.windows.calls, QStringList({"showSponsor", "closePattern"}));
        }
        const QList<QByteArray> fields = dir.read("Vantoro Settings.txt").split(',');
        QCOMPARE(fields.size(), 15);
        QCOMPARE(fields.at(4), QByteArray("True"));
        QCOMPARE(fields.at(12), QByteArray("0"));
        QVERIFY(dir.read("Vantoro Settings.txt").endsWith("False\r\n"));
        // The next start raises the stored opacity to 50.
        Program again;
        again.window.load();
        QCOMPARE(again.state.timerAlpha, qint16(50));
    }

    void unwritableSettings_saysSoOnceNamingTheFile()
    {
        test::TempProgramFolder dir;
        test::MessageBoxRecorder boxes;
        Program p;
        p.window.load();
        // A folder of the file's name: nothing can replace it, not even for root.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Vantoro Settings.txt")));
        p.window.actionExit()->trigger();
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY2(boxes.boxes[0].text.contains(QDir::toNativeSeparators(dir.file("Vantoro Settings.txt"))),
                 qPrintable(boxes.boxes[0].text));
        QCOMPARE(boxes.boxes[0].icon, msgbox::Icon::Exclamation);
        p.window.close(); // the window has gone once; no second box
        QCOMPARE(boxes.boxes.size(), 1);
    }

    void settingsLine_restoresPlaceSizeAndOptions()
    {
        test::TempProgramFolder dir;
        dir.write("Vantoro Settings.txt",
                  " 1200, 3000, 3015, 2400,False,True,True,5,False,True,7,30,80,3,False\r\n");
        Program p;
        p.state.patternWindowOpen = true;
        p.state.sponsorOpen = true;
        p.window.load();
        QCOMPARE(placement::outerTop(&p.window), 1200);
        QCOMPARE(placement::outerLeft(&p.window), 3000);
        QCOMPARE(placement::outerWidth(&p.window), 3015);
        QCOMPARE(placement::outerHeight(&p.window), 2400);
        QCOMPARE(p.state.countDownMode, true);
        QCOMPARE(p.state.countUpMode, false);
        QCOMPARE(p.state.timerSeconds, 307);
        QCOMPARE(p.state.speedPercent, qint16(30));
        QCOMPARE(qRound(p.window.windowOpacity() * 255), 80);
        QCOMPARE(p.window.display()->font().pointSize(), 72);
        p.window.close();
        QCOMPARE(p.windows.calls,
                 QStringList({"showSponsor", "closePattern", "closeSponsor", "closePattern"}));
        QCOMPARE(dir.read("Vantoro Settings.txt"),
                 QByteArray(" 1200, 3000, 3015, 2400,False,True,True,5,False,True,7,30,80,3,False\r\n"));
    }

    void topAndLeftLimitedToScreen()
    {
        test::TempProgramFolder dir;
        const QSize screen = placement::screenSize();
        dir.write("Vantoro Settings.txt",
                  QString("%1,%2, 3015, 5000").arg(screen.height() * 2).arg(-500).toLatin1());
        Program p;
        const int initialHeight = placement::outerHeight(&p.window);
        p.window.load();
        // The window ends on the screen, to the pixel.
        QVERIFY(placement::outerTop(&p.window) + placement::outerHeight(&p.window) <= screen.height());
        QVERIFY(placement::outerTop(&p.window) > screen.height() - initialHeight - 6000);
        QCOMPARE(placement::outerLeft(&p.window), 0); // the whole window stays on the screen
    }

    // However small or negative a stored size, the window shows its menu
    // bar and its display.
    void tinyStoredSize_data()
    {
        QTest::addColumn<QByteArray>("size");
        QTest::newRow("zero") << QByteArray("0, 0");
        QTest::newRow("30 twips") << QByteArray("30, 30");
        QTest::newRow("negative") << QByteArray("-3000, -900");
    }
    void tinyStoredSize()
    {
        QFETCH(QByteArray, size);
        test::TempProgramFolder dir;
        dir.write("Vantoro Settings.txt",
                  " 600, 600, " + size + ",True,False,False,0,False,False,0,0,50,1,False\r\n");
        Program p;
        p.window.load();
        p.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.window));
        QMenuBar *bar = p.window.menuBar();
        QVERIFY(p.window.width() >= bar->sizeHint().width());
        QVERIFY(placement::outerHeight(&p.window) >= MinimumWindowHeight);
        QVERIFY(p.window.display()->isVisible());
        QVERIFY(p.window.display()->height() > 0);
    }

    // The whole text shows at every height, however wide it is.
    void widestTexts_showWhole_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("secs");
        QTest::addColumn<bool>("clock");
        for (int height : {1600, 2200, 3200}) {
            const QByteArray h = QByteArray::number(height);
            QTest::newRow(h + " count-up 599:59") << height << 35999 << false;
            QTest::newRow(h + " overtime -99:59") << height << -5999 << false;
            QTest::newRow(h + " 12:34") << height << 754 << false;
            QTest::newRow(h + " time of day") << height << 0 << true;
        }
    }
    void widestTexts_showWhole()
    {
        QFETCH(int, height);
        QFETCH(int, secs);
        QFETCH(bool, clock);
        test::TempProgramFolder dir;
        Program p;
        p.window.load();
        p.state.showClockMode = clock;
        p.state.timerSeconds = secs;
        placement::setOuterSize(&p.window, 3015, height);
        p.window.fit();
        p.window.tickNow();
        QLabel *display = p.window.display();
        const int textWidth = QFontMetrics(display->font()).horizontalAdvance(display->text());
        QVERIFY2(textWidth <= display->width(), qPrintable(display->text()));
        QVERIFY(display->geometry().right() < p.window.width());
    }

    void clockModeFile_startsWithCountUpAndClock()
    {
        test::TempProgramFolder dir;
        dir.write("Vantoro Settings.txt", "0,0,3015,1600,False,False,False,0,False,False,0,0,50,1,True");
        Program p;
        p.window.load();
        QCOMPARE(p.state.countUpMode, true);
        QCOMPARE(p.state.showClockMode, true);
    }

    void bandTable_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("startMins");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<int>("labelHeight");
        QTest::newRow("1099 none") << 1099 << 0 << 0 << 0;
        QTest::newRow("1100") << 1100 << 0 << 10 << 2400;
        QTest::newRow("1299") << 1299 << 0 << 10 << 2400;
        QTest::newRow("1300") << 1300 << 0 << 12 << 2800;
        QTest::newRow("1699") << 1699 << 0 << 26 << 6000;
        QTest::newRow("1700") << 1700 << 0 << 36 << 8000;
        QTest::newRow("2200") << 2200 << 0 << 72 << 14000;
        QTest::newRow("3099") << 3099 << 0 << 96 << 21000;
        QTest::newRow("3100") << 3100 << 0 << 125 << 18000;
        QTest::newRow("3100, 10 min") << 3100 << 10 << 125 << 18000;
        QTest::newRow("3100, 11 min") << 3100 << 11 << 125 << 22000;
        QTest::newRow("3100, 101 min") << 3100 << 101 << 125 << 26000;
    }
    void bandTable()
    {
        QFETCH(int, height);
        QFETCH(int, startMins);
        QFETCH(int, fontSize);
        QFETCH(int, labelHeight);
        const DisplayBand b = displayBand(height, startMins);
        QCOMPARE(b.fontSize, fontSize);
        QCOMPARE(b.labelHeight, labelHeight);
    }

    // The window works in whole pixels (15 twips each).
    void fittingTheWindow_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<int>("labelHeight");
        QTest::newRow("1095 raised to 1100") << 1095 << 10 << 2400;
        QTest::newRow("1290") << 1290 << 10 << 2400;
        QTest::newRow("1305") << 1305 << 12 << 2800;
        QTest::newRow("3090") << 3090 << 96 << 21000;
        QTest::newRow("3105") << 3105 << 125 << 18000;
    }
    void fittingTheWindow()
    {
        QFETCH(int, height);
        QFETCH(int, fontSize);
        QFETCH(int, labelHeight);
        test::TempProgramFolder dir;
        Program p;
        // Wide enough for the band's size; a narrower window shows the text smaller.
        placement::setOuterSize(&p.window, 15000, height);
        p.window.fit();
        QCOMPARE(p.window.display()->font().pointSize(), fontSize);
        QCOMPARE(p.window.display()->height(), labelHeight);
        QVERIFY(placement::outerHeight(&p.window) >= 1100);
        QCOMPARE(p.window.display()->pos(), QPoint(7, 0));
    }

    void labelWidth_measuredAt1440Dpi()
    {
        // Liberation Sans, Arial's metric twin: "0:00" is about 1441 twips at 36 pt bold,
        // a little less when not bold.
        const int w = displayLabelWidth("0:00", 36);
        QVERIFY2(w > 120 && w < 150, qPrintable(QString::number(w)));
        QVERIFY(displayLabelWidth("10:00", 36) > w);
    }

    void startStopAndResetMenus()
    {
        test::TempProgramFolder dir;
        Program p;
        p.window.load();
        p.window.actionStartStop()->trigger();
        p.window.tickNow();
        p.window.tickNow();
        QCOMPARE(p.window.display()->text(), QStringLiteral("0:02"));
        p.window.actionReset()->trigger();
        p.window.tickNow();
        QCOMPARE(p.window.display()->text(), QStringLiteral("0:00"));
    }

    void patternCallingCommand_marksFormOpen()
    {
        test::TempProgramFolder dir;
        Program p;
        p.window.actionPatternCalling()->trigger();
        QCOMPARE(p.state.patternWindowOpen, true);
        QVERIFY(p.windows.calls.contains("showPattern"));
    }

    void realTicks_arriveEverySecond()
    {
        test::TempProgramFolder dir;
        Program p;
        p.window.load();
        p.window.actionStartStop()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(p.window.display()->text(), QStringLiteral("0:02"), 3500);
    }
};

QTEST_MAIN(TestTimerWindow)
#include "tst_timerwindow.moc"
