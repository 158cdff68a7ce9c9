#include "fakewindows.h"
#include "testsupport.h"
#include "timer/timerwindow.h"
#include "winsvc/windoweffects.h"
#include "winsvc/windoweffectsupport.h"
#include "winsvc/windowplacement.h"

#include <QProcess>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <xcb/xcb.h>

using namespace vantoro;

/// What the X server holds for the window, read with xprop.
static QString xprop(QWidget *w, const char *property)
{
    QProcess p;
    p.start("xprop", {"-id", QString::number(w->windowHandle()->winId()), property});
    p.waitForFinished(5000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

class TestWindowEffectsX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display");
    }

    void topMost_setsAndClearsStateAbove_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::newRow("on top") << true;
        QTest::newRow("released") << false;
    }
    void topMost_setsAndClearsStateAbove()
    {
        QFETCH(bool, onTop);
        QWidget w;
        w.resize(200, 100);
        w.move(100, 120);
        setStaysOnTop(&w, true); // start on top so release is visible
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(xprop(&w, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"));
        const QPoint before = w.pos();
        QCOMPARE(setStaysOnTop(&w, onTop), onTop);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_COMPARE(xprop(&w, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"), onTop);
        QTRY_COMPARE(w.pos(), before);
    }

    void translucent_opacityReachesServer_data()
    {
        QTest::addColumn<int>("alpha");
        QTest::newRow("50") << 50;
        QTest::newRow("100") << 100;
        QTest::newRow("255 opaque") << 255;
    }
    void translucent_opacityReachesServer()
    {
        QFETCH(int, alpha);
        QWidget w;
        w.resize(200, 100);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        setWindowAlpha(&w, qint16(alpha));
        const QString expected = QString::number(quint64(alpha) * 16843009ull);
        // Fully opaque: the property holds the full value or is left out altogether.
        auto reached = [&] {
            const QString v = xprop(&w, "_NET_WM_WINDOW_OPACITY");
            return v.endsWith(" " + expected) || (alpha == 255 && v.contains("not found"));
        };
        QTRY_VERIFY2(reached(), qPrintable(xprop(&w, "_NET_WM_WINDOW_OPACITY")));
    }

    void translucent_overflowShowsBoxAndAppliesNothing()
    {
        test::MessageBoxRecorder boxes;
        QWidget w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        setWindowAlpha(&w, 120);
        setWindowAlpha(&w, 256);
        setWindowAlpha(&w, -1);
        QCOMPARE(boxes.texts(), QStringList({"Overflow Source : Vantoro", "Overflow Source : Vantoro"}));
        QCOMPARE(boxes.boxes.first().title, QStringLiteral("Vantoro"));
        QCOMPARE(windowAlpha(&w), 120);
    }

    // Asked of the X server: the window manager (openbox) keeps windows
    // above; translucency works only while a compositing manager holds its
    // selection, taken here by a window of the test's own.
    void effectSupport_asksWindowManagerAndCompositor()
    {
        WindowEffectSupport support = windowEffectSupport();
        QVERIFY(support.staysOnTop);
        QVERIFY(!support.translucency);
        QCOMPARE(support.reason,
                 QStringLiteral("No compositing manager runs, so no window can be translucent."));

        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *c = x11->connection();
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t owner = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const char name[] = "_NET_WM_CM_S0";
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        QVERIFY(atom);
        xcb_set_selection_owner(c, owner, atom->atom, XCB_CURRENT_TIME);
        free(atom);
        support = windowEffectSupport();
        QVERIFY(support.staysOnTop);
        QVERIFY(support.translucency);
        QVERIFY(support.reason.isEmpty());

        // The compositing manager goes, and with it translucency.
        xcb_destroy_window(c, owner);
        QVERIFY(!windowEffectSupport().translucency);
    }

    void timerWindow_restoresOnTopAndTranslucency()
    {
        test::TempProgramFolder dir;
        dir.write("Vantoro Settings.txt",
                  " 1500, 1500, 3015, 1800,True,False,False,0,True,True,0,0,0,1,False\r\n");
        AppState state;
        test::FakeWindows windows;
        TimerWindow timer(state, windows, [] {});
        timer.load();
        timer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&timer));
        QTRY_VERIFY(xprop(&timer, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"));
        // A stored opacity of 0 with translucency on gives opacity 50.
        QTRY_VERIFY(
            xprop(&timer, "_NET_WM_WINDOW_OPACITY").endsWith(" " + QString::number(50ull * 16843009ull)));
        // An active timer window is at least 1600 twips high, and the frame is counted.
        timer.activateWindow();
        QTRY_VERIFY(timer.frameGeometry().height() * 15 >= 1600);
    }

    // However late the window manager frames the window, the stored outer
    // size is what it gets, and a place far down the screen keeps the whole
    // window, frame and all, on the screen.
    void slowStart_keepsStoredOuterSizeAndScreen()
    {
        test::TempProgramFolder dir;
        dir.write("Vantoro Settings.txt",
                  " 99999, 1500, 3045, 1605,True,False,False,0,False,False,0,0,50,1,False\r\n");
        AppState state;
        test::FakeWindows windows;
        TimerWindow timer(state, windows, [] {});
        timer.load();
        QTest::qWait(3500); // a slow start: a loaded machine, or a message box at start-up
        timer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&timer));
        QTRY_VERIFY(timer.frameGeometry().height() > timer.height()); // framed
        QTRY_COMPARE(placement::outerWidth(&timer), 3045);
        QTRY_COMPARE(placement::outerHeight(&timer), 1605);
        const QRect screen = timer.screen()->geometry();
        QTRY_VERIFY(timer.frameGeometry().bottom() <= screen.bottom());
    }
};

QTEST_MAIN(TestWindowEffectsX11)
#include "tst_windoweffects_x11.moc"
