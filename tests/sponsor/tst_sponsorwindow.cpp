#include "core/twips.h"
#include "fakewindows.h"
#include "loopbackserver.h"
#include "sponsor/sponsorhelper.h"
#include "sponsor/sponsorhost.h"
#include "sponsor/sponsorprotocol.h"
#include "sponsor/sponsorwindow.h"
#include "sponsor/webengineprep.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>
#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

using namespace vantoro;
namespace proto = sponsorprotocol;

namespace {
// Each of these starts the web engine anew in a process of its own, which
// takes long on a busy machine.
constexpr int StartTimeout = 60000;

bool onTop(const QWidget &w)
{
    return w.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

#ifdef Q_OS_LINUX
/// The process ids below `pid` (its children, theirs, and so on).
QList<qint64> descendants(qint64 pid)
{
    QHash<qint64, qint64> parentOf;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 p = entry.toLongLong(&ok);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!ok || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // "pid (name) state ppid ...": the name may hold blanks.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parentOf.insert(p, fields[1].toLongLong());
    }
    QList<qint64> found;
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
        for (qint64 p = it.value(); p > 1; p = parentOf.value(p, 0)) {
            if (p == pid) {
                found << it.key();
                break;
            }
        }
    }
    return found;
}
#endif
} // namespace

/// The sponsor window as its own process shows it (the window and the
/// process's side of the conversation, tested in this process), and the whole
/// of it: the program's side starting the real sponsor program.
class TestSponsorWindow : public QObject
{
    Q_OBJECT

private:
    test::TempProgramFolder m_folder;
    test::LoopbackServer m_server;
    test::FakeWindows m_windows;
    QWidget m_timer;
    QWidget m_pattern;
    AppState m_state;
    QPointer<SponsorWindow> m_window;

    QUrl page(int number) const
    {
        return QUrl(m_server.site() + QStringLiteral("/vantoro_advert/vantoro%1.htm").arg(number));
    }

    SponsorWindow *openWindow(int closeMilliseconds = 15000, bool pageShownBefore = false, int number = 1)
    {
        m_window = new SponsorWindow;
        m_window->load(page(number), closeMilliseconds, pageShownBefore);
        m_window->present();
        return QTest::qWaitForWindowExposed(m_window) ? m_window.data() : nullptr;
    }

    /// Lets the window manager make `w` active, as a real click would.
    static bool activate(QWidget *w)
    {
        w->activateWindow();
        return QTest::qWaitForWindowActive(w, 5000);
    }

    /// Clicks into the page of `w` as the user does.
    static bool clickIntoPage(SponsorWindow *w)
    {
        QWidget *proxy = w->browser()->focusProxy();
        if (!proxy || !activate(w))
            return false;
        QTest::mouseClick(proxy, Qt::LeftButton, {}, QPoint(40, 40));
        return QTest::qWaitFor([proxy] { return proxy->hasFocus(); });
    }

private slots:
    void initTestCase()
    {
        qputenv("VANTORO_SPONSOR_URL", m_server.site().toLatin1());
        m_windows.timer = &m_timer;
        m_windows.pattern = &m_pattern;
        m_timer.setWindowTitle(QStringLiteral("timer"));
        m_pattern.setWindowTitle(QStringLiteral("pattern"));
        m_timer.setGeometry(40, 40, 200, 80);
        m_pattern.setGeometry(300, 40, 300, 200);
        m_timer.show();
        m_pattern.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_pattern));
    }

    void init()
    {
        m_state = AppState();
        m_server.requests.clear();
        m_server.hold = false;
    }

    void cleanup()
    {
        m_server.release();
        if (m_window)
            m_window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The window.

    void window_looksAsItShould()
    {
        // Watched from the start: on a quick machine the page has loaded by the time its request is seen.
        m_window = new SponsorWindow;
        QSignalSpy loaded(m_window.data(), &SponsorWindow::pageLoaded);
        m_window->load(page(1), 15000, false);
        m_window->present();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        SponsorWindow *w = m_window;
        QCOMPARE(w->windowTitle(), QStringLiteral("Vantoro / Pattern Call - Please Visit Our Sponsors"));
        QCOMPARE(w->objectName(), QStringLiteral("frmVantoroSplash"));
        QCOMPARE(w->size(), QSize(630, 419)); // 9450 x 6285 twips
        QVERIFY(onTop(*w));
        QCOMPARE(w->palette().color(QPalette::Window), QColor(192, 192, 255));
        auto *timer1 = w->findChild<QTimer *>(QStringLiteral("Timer1"));
        QVERIFY(timer1 && timer1->isActive());
        QCOMPARE(timer1->interval(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requests.contains(QStringLiteral("/vantoro_advert/vantoro1.htm")),
                                 20000);
        QTRY_COMPARE_WITH_TIMEOUT(w->pageShown(), true, 20000);
        QTRY_COMPARE(loaded.size(), 1);
    }

    void window_closesByItselfUnlessClicked_data()
    {
        QTest::addColumn<bool>("click");
        QTest::newRow("no click") << false;
        QTest::newRow("click on its surface") << true;
    }
    void window_closesByItselfUnlessClicked()
    {
        QFETCH(bool, click);
        QElapsedTimer clock;
        clock.start();
        SponsorWindow *w = openWindow(1500);
        QVERIFY(w);
        QSignalSpy closed(w, &SponsorWindow::closed);
        QSignalSpy clicked(w, &SponsorWindow::clicked);
        if (click) {
            QSignalSpy closeTicks(w->findChild<QTimer *>(QStringLiteral("Timer1")), &QTimer::timeout);
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5)); // the margin around the page
            QCOMPARE(w->wasClicked(), true);
            QCOMPARE(clicked.size(), 1);
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
            QCOMPARE(clicked.size(), 1); // reported once
            // The close timer's tick has come and gone; the window stays.
            QTRY_VERIFY_WITH_TIMEOUT(!closeTicks.isEmpty(), 10000);
            QVERIFY(m_window && m_window->isVisible());
            QCOMPARE(closed.size(), 0);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!m_window, 10000); // deleted with its browser
            QVERIFY(clock.elapsed() >= 1400);
            QCOMPARE(closed.size(), 1);
            QCOMPARE(clicked.size(), 0);
        }
    }

    void window_clickIntoPage_countsOnlyOnceAPageHasLoaded()
    {
        // First opening in the run: the page is still loading when the user
        // clicks into it, which shows no interest.
        m_server.hold = true;
        SponsorWindow *w = openWindow(4000);
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests.isEmpty(), 20000);
        QVERIFY(clickIntoPage(w));
        QCOMPARE(w->pageShown(), false);
        QCOMPARE(w->wasClicked(), false);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window, 10000);

        // Once its page has loaded, a click into it counts.
        m_server.release();
        w = openWindow(4000);
        QVERIFY(w);
        QTRY_COMPARE_WITH_TIMEOUT(w->pageShown(), true, 20000);
        QVERIFY(clickIntoPage(w));
        QTRY_COMPARE(w->wasClicked(), true);
        w->close();

        // A later opening in the run: a page was shown before, so a click
        // counts while this page still loads.
        m_server.hold = true;
        m_server.requests.clear();
        w = openWindow(4000, true);
        QVERIFY(w);
        QSignalSpy closeTicks(w->findChild<QTimer *>(QStringLiteral("Timer1")), &QTimer::timeout);
        QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests.isEmpty(), 20000);
        QVERIFY(clickIntoPage(w));
        QTRY_COMPARE(w->wasClicked(), true);
        // Past the close timer's tick it is still open.
        QTRY_VERIFY_WITH_TIMEOUT(!closeTicks.isEmpty(), 10000);
        QVERIFY(m_window && m_window->isVisible());
    }

    void window_appearsWithoutTakingFocus_centred_browserFollowsSize()
    {
        QWidget simulator;
        simulator.setWindowTitle(QStringLiteral("simulator"));
        simulator.setGeometry(100, 500, 300, 200);
        simulator.show();
        QVERIFY(activate(&simulator));
        // From the opening on, through the page's load and a second after it,
        // the keyboard focus never leaves the simulator.
        QSignalSpy focusMoved(qApp, &QGuiApplication::focusWindowChanged);
        SponsorWindow *w = openWindow();
        QVERIFY(w);
        QTRY_COMPARE_WITH_TIMEOUT(w->pageShown(), true, 20000);
        if (focusMoved.isEmpty())
            focusMoved.wait(1000);
        QCOMPARE(focusMoved.size(), 0);
        QCOMPARE(QApplication::activeWindow(), &simulator);
        QVERIFY(!w->isActiveWindow());

        const QRect screen = w->screen()->availableGeometry();
        const QRect frame = w->frameGeometry();
        QVERIFY(qAbs(frame.center().x() - screen.center().x()) <= 30);
        QVERIFY(qAbs(frame.center().y() - screen.center().y()) <= 30);
        // Twips: browser width = outer width - 500, height = inner height - 400.
        w->resize(500, 300);
        QTRY_COMPARE(w->height(), 300);
        const int outer = w->frameGeometry().width();
        QCOMPARE(w->browser()->geometry(),
                 QRect(16, 16, twips::toPixels(outer * 15 - 500), twips::toPixels(300 * 15 - 400)));
        // Sizes that would come out negative are not applied.
        w->resize(10, 20);
        QTRY_COMPARE(w->height(), 20);
        QCOMPARE(w->browser()->height(), twips::toPixels(300 * 15 - 400));
    }

    // The sponsor process's side of the conversation.

    void helper_conversation()
    {
        QByteArrayList sent;
        SponsorHelper helper([&sent](const QByteArray &line) { sent << line; });
        QSignalSpy finished(&helper, &SponsorHelper::finished);
        helper.start();
        QCOMPARE(sent, QByteArrayList{proto::greeting()});
        helper.receive(proto::greeting());
        helper.receive(proto::open(15000, false, page(3)));
        QPointer<SponsorWindow> w = helper.window();
        QVERIFY(w);
        QCOMPARE(w->pageAddress(), page(3));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_VERIFY_WITH_TIMEOUT(sent.contains(proto::line(proto::Kind::Loaded)), 20000);
        helper.receive(proto::line(proto::Kind::Raise));
        QCOMPARE(helper.window(), w.data());
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(sent.count(proto::line(proto::Kind::Clicked)), 1);
        QCOMPARE(finished.size(), 0);

        helper.receive(proto::line(proto::Kind::Close));
        QCOMPARE(sent.last(), proto::line(proto::Kind::Closed));
        QTRY_COMPARE(finished.size(), 1); // once the window and its browser are gone
        QVERIFY(!w);
        QCOMPARE(finished.first().first().toInt(), 0);
    }

    void helper_closesOnNonsenseOrWhenTheProgramGoes_data()
    {
        QTest::addColumn<QByteArrayList>("lines");
        QTest::addColumn<bool>("inputEnds");
        QTest::addColumn<bool>("windowOpened");
        QTest::addColumn<int>("exitCode");
        const QByteArray open = proto::open(15000, false, QUrl(QStringLiteral("http://127.0.0.1:9/x")));
        QTest::newRow("program ends before open") << QByteArrayList{proto::greeting()} << true << false << 0;
        QTest::newRow("program ends while open")
            << QByteArrayList{proto::greeting(), open} << true << true << 0;
        QTest::newRow("no greeting") << QByteArrayList{open} << false << false << 1;
        QTest::newRow("another version")
            << QByteArrayList{"vantoro-sponsor 2\n", open} << false << false << 1;
        QTest::newRow("unsafe address")
            << QByteArrayList{proto::greeting(), "open 15000 0 javascript:alert(1)\n"} << false << false << 1;
        QTest::newRow("garbage while open")
            << QByteArrayList{proto::greeting(), open, "\x01\x02 nonsense\n"} << false << true << 1;
        QTest::newRow("second open") << QByteArrayList{proto::greeting(), open, open} << false << true << 1;
    }
    void helper_closesOnNonsenseOrWhenTheProgramGoes()
    {
        QFETCH(QByteArrayList, lines);
        QFETCH(bool, inputEnds);
        QFETCH(bool, windowOpened);
        QFETCH(int, exitCode);
        QByteArrayList sent;
        SponsorHelper helper([&sent](const QByteArray &line) { sent << line; });
        QSignalSpy finished(&helper, &SponsorHelper::finished);
        if (exitCode != 0)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^vantoro-sponsor: .*closing$")));
        helper.start();
        for (const QByteArray &line : lines)
            helper.receive(line);
        if (inputEnds)
            helper.inputEnded();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), exitCode);
        QCOMPARE(sent.contains(proto::line(proto::Kind::Closed)), windowOpened);
        QVERIFY(!helper.window());
    }

    // The program and the real sponsor program together.

    void program_showsNextPage_reportsLoad_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("4 gives 5") << 4 << 5;
        QTest::newRow("10 wraps") << 10 << 1;
    }
    void program_showsNextPage_reportsLoad()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        // The sponsor program talks nothing but its lines, whatever the web engine prints.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("counts as closed")));
        SponsorHost host(m_state, m_windows, QStringLiteral(SPONSOR_PROGRAM));
        m_state.sponsorPage = qint16(stored);
        host.show();
        QCOMPARE(m_state.sponsorPage, qint16(shown));
        QTRY_VERIFY_WITH_TIMEOUT(
            m_server.requests.contains(QStringLiteral("/vantoro_advert/vantoro%1.htm").arg(shown)),
            StartTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(host.pageShownThisRun(), true, StartTimeout);
        QVERIFY(host.isOpen());
        host.show(); // About while open: shown again, no second process, same page
        QCOMPARE(host.processesStarted(), 1);
        QCOMPARE(m_server.requests.size(), 1);
    }

    void program_windowClosesByItself_unloadSteps()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("counts as closed")));
        m_state.timerOnTop = true;
        m_state.patternOnTop = true;
        m_state.patternWindowOpen = true;
        m_timer.setWindowFlag(Qt::WindowStaysOnTopHint, false);
        m_pattern.setWindowFlag(Qt::WindowStaysOnTopHint, false);
        SponsorHost::Timings shortStay;
        shortStay.closeIntervalMs = 1500;
        SponsorHost host(m_state, m_windows, QStringLiteral(SPONSOR_PROGRAM), {}, shortStay);
        host.show();
        QCOMPARE(m_state.sponsorOpen, true);
        QTRY_VERIFY_WITH_TIMEOUT(!host.isOpen(), StartTimeout);
        QCOMPARE(m_state.sponsorOpen, false);
        QVERIFY(onTop(m_timer));
        QVERIFY(onTop(m_pattern));
        QTRY_COMPARE_WITH_TIMEOUT(host.runningProcesses(), 0, 5000);
        m_timer.setWindowFlag(Qt::WindowStaysOnTopHint, false);
        m_pattern.setWindowFlag(Qt::WindowStaysOnTopHint, false);
        m_timer.show();
        m_pattern.show();
    }

#ifdef Q_OS_LINUX
    void program_closing_freesTheBrowserProcesses()
    {
        SponsorHost host(m_state, m_windows, QStringLiteral(SPONSOR_PROGRAM));
        host.show();
        QTRY_COMPARE_WITH_TIMEOUT(host.pageShownThisRun(), true, StartTimeout);
        const qint64 pid = host.processId();
        const QList<qint64> browser = descendants(pid);
        QVERIFY(!browser.isEmpty());
        host.close();
        QTRY_COMPARE_WITH_TIMEOUT(host.runningProcesses(), 0, 5000);
        for (qint64 p : browser)
            QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(p), 0) != 0 && errno == ESRCH, 15000);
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
