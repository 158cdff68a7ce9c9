#include "loopbackserver.h"
#include "programwindows.h"
#include "sponsorhost.h"
#include "sponsorwindow.h"
#include "testsupport.h"
#include "twips.h"
#include "webengineprep.h"

#include <QApplication>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>
#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

using namespace vantoro;

namespace {
/// Real timer and pattern windows, reached the way the program reaches them.
class FakeWindows : public ProgramWindows
{
public:
    QWidget timer;
    QWidget pattern;
    bool patternLoaded = true;

    QWidget *timerWindow() const override { return const_cast<QWidget *>(&timer); }
    QWidget *patternWindow() const override
    {
        return patternLoaded ? const_cast<QWidget *>(&pattern) : nullptr;
    }
    void showPatternWindow() override {}
    void closePatternWindow() override {}
    void showSponsorWindow() override {}
    void closeSponsorWindow() override {}
};

bool onTop(const QWidget &w)
{
    return w.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}
} // namespace

class TestSponsorWindow : public QObject
{
    Q_OBJECT

private:
    test::TempProgramFolder m_folder;
    test::LoopbackServer m_server;
    AppState m_state;
    FakeWindows m_windows;
    std::unique_ptr<SponsorHost> m_host;

    SponsorWindow *openSponsor()
    {
        m_host->show();
        SponsorWindow *w = m_host->window();
        return w && QTest::qWaitForWindowExposed(w) ? w : nullptr;
    }

    /// Lets the window manager make `w` active, as a real click would.
    static bool activate(QWidget *w)
    {
        w->activateWindow();
        return QTest::qWaitForWindowActive(w, 5000);
    }

private slots:
    void initTestCase()
    {
        qputenv("VANTORO_SPONSOR_URL", m_server.site().toLatin1());
        m_windows.timer.setWindowTitle(QStringLiteral("timer"));
        m_windows.pattern.setWindowTitle(QStringLiteral("pattern"));
        m_windows.timer.setGeometry(40, 40, 200, 80);
        m_windows.pattern.setGeometry(300, 40, 300, 200);
        m_windows.timer.show();
        m_windows.pattern.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_windows.pattern));
    }

    void init()
    {
        m_state = AppState();
        m_server.requests.clear();
        m_server.hold = false;
        m_windows.patternLoaded = true;
        SponsorWindow::setAdDisplayed(False);
        SponsorWindow::setCloseInterval(15000);
        m_host = std::make_unique<SponsorHost>(m_state, m_windows);
    }

    void cleanup()
    {
        m_server.release();
        m_host->close();
        m_host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void pageForStoredNumber_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("nothing stored") << 0 << 1;
        QTest::newRow("4 gives 5") << 4 << 5;
        QTest::newRow("10 wraps") << 10 << 1;
        QTest::newRow("largest cannot grow, wraps") << 32767 << 1;
        QTest::newRow("negative used as it comes") << -3 << -2;
    }
    void pageForStoredNumber()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        m_state.AdNumber = qint16(stored);
        SponsorWindow *w = openSponsor();
        QVERIFY(w);
        QCOMPARE(m_state.AdCount, qint16(10));
        QCOMPARE(m_state.AdNumber, qint16(shown));
        QCOMPARE(m_state.SplashOpen, True);
        const QString page = QStringLiteral("/vantoro_advert/vantoro%1.htm").arg(shown);
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requests.contains(page), 20000);
        QCOMPARE(w->windowTitle(), QStringLiteral("Vantoro / Pattern Call - Please Visit Our Sponsors"));
        QVERIFY(onTop(*w));
        auto *timer1 = w->findChild<QTimer *>(QStringLiteral("Timer1"));
        QVERIFY(timer1 && timer1->isActive());
        QCOMPARE(timer1->interval(), 15000);
        if (shown > 0)
            QTRY_COMPARE_WITH_TIMEOUT(SponsorWindow::AdDisplayed(), True, 20000);
    }

    void closesByItself_restoresOnTop_data()
    {
        QTest::addColumn<bool>("timerOnTop");
        QTest::addColumn<bool>("patternOnTop");
        QTest::addColumn<bool>("patternFormOpen");
        QTest::addColumn<bool>("patternLoaded");
        QTest::addColumn<bool>("patternAfter"); // the pattern window's hint, which starts cleared
        QTest::newRow("both on top") << true << true << true << true << true;
        QTest::newRow("neither on top") << false << false << true << true << false;
        QTest::newRow("caller left with Exit") << true << true << false << true << false;
        QTest::newRow("caller closed with its close button") << false << true << true << false << false;
    }
    void closesByItself_restoresOnTop()
    {
        QFETCH(bool, timerOnTop);
        QFETCH(bool, patternOnTop);
        QFETCH(bool, patternFormOpen);
        QFETCH(bool, patternLoaded);
        QFETCH(bool, patternAfter);
        m_state.TimerOnTop = toFlag(timerOnTop);
        m_state.PatternOnTop = toFlag(patternOnTop);
        m_state.PatternFormOpen = toFlag(patternFormOpen);
        m_windows.patternLoaded = patternLoaded;
        // Start from the opposite of what the timer asks for, so that the
        // close visibly puts it back.
        m_windows.timer.setWindowFlag(Qt::WindowStaysOnTopHint, !timerOnTop);
        m_windows.pattern.setWindowFlag(Qt::WindowStaysOnTopHint, false);

        SponsorWindow::setCloseInterval(1500);
        QElapsedTimer clock;
        clock.start();
        QPointer<SponsorWindow> w = openSponsor();
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(!m_host->window(), 10000);
        QVERIFY(clock.elapsed() >= 1400);
        QCOMPARE(m_state.SplashOpen, False);
        QCOMPARE(onTop(m_windows.timer), timerOnTop);
        QCOMPARE(onTop(m_windows.pattern), patternAfter);
        QTRY_VERIFY(!w); // deleted with its browser
        m_windows.timer.setWindowFlag(Qt::WindowStaysOnTopHint, false);
        m_windows.timer.show();
        m_windows.pattern.show();
    }

    void clickOnWindow_keepsItOpen()
    {
        SponsorWindow::setCloseInterval(1500);
        SponsorWindow *w = openSponsor();
        QVERIFY(w);
        QCOMPARE(w->frmClick(), False);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5)); // the margin around the page
        QCOMPARE(w->frmClick(), True);
        QTest::qWait(4000);
        QCOMPARE(m_host->window(), w);
        QCOMPARE(m_state.SplashOpen, True);
    }

    void clickIntoPage_countsOnlyOnceLoaded()
    {
        // First opening in the run: the page is still loading when the user
        // clicks into it, which shows no interest.
        SponsorWindow::setCloseInterval(4000);
        m_server.hold = true;
        SponsorWindow *w = openSponsor();
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests.isEmpty(), 20000);
        QWidget *proxy = w->browser()->focusProxy();
        QVERIFY(proxy);
        QVERIFY(activate(w));
        QTest::mouseClick(proxy, Qt::LeftButton, {}, QPoint(40, 40));
        QTRY_VERIFY(proxy->hasFocus());
        QCOMPARE(SponsorWindow::AdDisplayed(), False);
        QCOMPARE(w->frmClick(), False);
        QTRY_VERIFY_WITH_TIMEOUT(!m_host->window(), 10000);

        // Once a page has been shown, a click into the page keeps the next window open.
        m_server.release();
        w = openSponsor();
        QVERIFY(w);
        QTRY_COMPARE_WITH_TIMEOUT(SponsorWindow::AdDisplayed(), True, 20000);
        proxy = w->browser()->focusProxy();
        QVERIFY(activate(w));
        QTest::mouseClick(proxy, Qt::LeftButton, {}, QPoint(40, 40));
        QTRY_COMPARE(w->frmClick(), True);
        QTest::qWait(5000);
        QCOMPARE(m_host->window(), w);
    }

    void showAgainWhileOpen_keepsPage_reopenAdvances()
    {
        m_state.AdNumber = 2;
        SponsorWindow *w = openSponsor();
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requests.contains(QStringLiteral("/vantoro_advert/vantoro3.htm")),
                                 20000);
        m_host->show(); // About while the window is open
        QCOMPARE(m_host->window(), w);
        QCOMPARE(m_state.AdNumber, qint16(3));
        QCOMPARE(m_server.requests.count(QStringLiteral("/vantoro_advert/vantoro3.htm")), 1);

        m_host->close();
        QCOMPARE(m_state.SplashOpen, False);
        QVERIFY(!m_host->window());
        w = openSponsor(); // About after it closed
        QVERIFY(w);
        QCOMPARE(m_state.AdNumber, qint16(4));
        QCOMPARE(m_state.SplashOpen, True);
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requests.contains(QStringLiteral("/vantoro_advert/vantoro4.htm")),
                                 20000);
    }

    void appears_withoutTakingFocus()
    {
        QWidget simulator;
        simulator.setWindowTitle(QStringLiteral("simulator"));
        simulator.setGeometry(100, 500, 300, 200);
        simulator.show();
        QVERIFY(activate(&simulator));
        SponsorWindow *w = openSponsor();
        QVERIFY(w);
        QTest::qWait(1500);
        QCOMPARE(QApplication::activeWindow(), &simulator);
        QVERIFY(!w->isActiveWindow());
    }

    void browserFollowsWindowSize()
    {
        SponsorWindow *w = openSponsor();
        QVERIFY(w);
        const QRect screen = w->screen()->availableGeometry();
        const QRect frame = w->frameGeometry();
        QVERIFY(qAbs(frame.center().x() - screen.center().x()) <= 30); // centred when shown
        QVERIFY(qAbs(frame.center().y() - screen.center().y()) <= 30);

        // Twips: browser width = outer width - 500, height = inner height - 400.
        w->resize(500, 300);
        QTRY_COMPARE(w->height(), 300);
        const int outer = w->frameGeometry().width();
        QCOMPARE(w->browser()->geometry(), QRect(16, 16, twips::toPixels(outer * 15 - 500), twips::toPixels(300 * 15 - 400)));
        // Sizes that would come out negative are not applied.
        w->resize(10, 20);
        QTRY_COMPARE(w->height(), 20);
        QCOMPARE(w->browser()->height(), twips::toPixels(300 * 15 - 400));
    }

#ifdef Q_OS_UNIX
    void closing_freesTheBrowserProcess()
    {
        SponsorWindow *w = openSponsor();
        QVERIFY(w);
        QTRY_COMPARE_WITH_TIMEOUT(SponsorWindow::AdDisplayed(), True, 20000);
        const qint64 pid = w->browser()->page()->renderProcessPid();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid_t(pid), 0), 0);
        m_host->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(pid), 0) != 0 && errno == ESRCH, 15000);
    }
#endif
};

int main(int argc, char **argv)
{
    prepareWebEngine();
    QApplication app(argc, argv);
    TestSponsorWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sponsorwindow.moc"
