#include "fakewindows.h"
#include "sponsor/sponsorhost.h"
#include "sponsor/sponsorprotocol.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

using namespace vantoro;

namespace {
const QString Site = QStringLiteral("https://sponsor.example.com/ads");
const QStringList Greets = {QStringLiteral("say:vantoro-sponsor 1"), QStringLiteral("wait-open")};

bool onTop(const QWidget &w)
{
    return w.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

/// Collects the warnings written while it lives.
class WarningLog
{
public:
    WarningLog()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(handler);
    }
    ~WarningLog()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines;

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtWarningMsg && s_current)
            s_current->lines << text;
        else if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, text);
    }
    static inline WarningLog *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
};

bool processRuns(qint64 pid)
{
#ifdef Q_OS_UNIX
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
#else
    Q_UNUSED(pid);
    return false;
#endif
}
} // namespace

/// The program's side of the sponsor window, against a stand-in sponsor
/// process that does what each test tells it.
class TestSponsorHost : public QObject
{
    Q_OBJECT

private:
    test::TempProgramFolder m_folder;
    test::FakeWindows m_windows;
    QWidget m_timer;
    QWidget m_pattern;
    AppState m_state;
    QTemporaryDir m_dir;
    std::unique_ptr<SponsorHost> m_host;

    QString recordFile() const { return m_dir.filePath(QStringLiteral("received.txt")); }

    /// Short timings: the close interval and the hang timeout in milliseconds.
    static SponsorHost::Timings timings(int closeInterval, int hangTimeout)
    {
        SponsorHost::Timings t;
        t.closeIntervalMs = closeInterval;
        t.hangTimeoutMs = hangTimeout;
        return t;
    }

    void makeHost(const QStringList &steps, const QString &program = QStringLiteral(FAKE_SPONSOR),
                  SponsorHost::Timings hostTimings = SponsorHost::Timings())
    {
        m_host = std::make_unique<SponsorHost>(m_state, m_windows, program, QStringList{recordFile()} + steps,
                                               hostTimings);
    }

    QStringList received() const
    {
        QFile f(recordFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    static QByteArray openLine(int interval, bool shownBefore, const QUrl &page)
    {
        return sponsorprotocol::open(interval, shownBefore, page).trimmed();
    }

private slots:
    void initTestCase()
    {
        qputenv("VANTORO_SPONSOR_URL", Site.toLatin1());
        m_windows.timer = &m_timer;
        m_windows.pattern = &m_pattern;
    }

    void init()
    {
        m_state = AppState();
        m_windows.pattern = &m_pattern;
        QFile::remove(recordFile());
    }

    void cleanup() { m_host.reset(); }

    void loadSteps_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("nothing stored") << 0 << 1;
        QTest::newRow("4 gives 5") << 4 << 5;
        QTest::newRow("10 wraps") << 10 << 1;
        QTest::newRow("largest cannot grow, wraps") << 32767 << 1;
        QTest::newRow("negative used as it comes") << -3 << -2;
    }
    void loadSteps()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        makeHost(Greets + QStringList{QStringLiteral("serve")});
        m_state.sponsorPage = qint16(stored);
        m_host->show();
        QVERIFY(m_host->isOpen());
        QCOMPARE(m_state.sponsorPageCount, qint16(10));
        QCOMPARE(m_state.sponsorPage, qint16(shown));
        QCOMPARE(m_state.sponsorOpen, true);
        const QUrl page(Site + QStringLiteral("/vantoro_advert/vantoro%1.htm").arg(shown));
        QCOMPARE(m_host->pageAddress(), page);
        const QStringList expected = {QString::fromLatin1(sponsorprotocol::greeting().trimmed()),
                                      QString::fromLatin1(openLine(15000, false, page))};
        QTRY_COMPARE(received(), expected);
        QCOMPARE(m_host->wasClicked(), false);
    }

    void showWhileOpen_onlyRaises_reopenAdvances()
    {
        makeHost(Greets + QStringList{QStringLiteral("serve")});
        m_state.sponsorPage = 2;
        m_host->show();
        QTRY_VERIFY(m_host->processId() > 0);
        const qint64 pid = m_host->processId();
        m_host->show(); // About while the window is open
        QTRY_VERIFY(received().contains(QStringLiteral("raise")));
        QCOMPARE(m_host->processesStarted(), 1);
        QCOMPARE(m_host->processId(), pid);
        QCOMPARE(m_state.sponsorPage, qint16(3));

        m_host->close();
        QTRY_COMPARE(m_host->runningProcesses(), 0);
        m_host->show(); // About after it closed
        QCOMPARE(m_host->processesStarted(), 2);
        QCOMPARE(m_state.sponsorPage, qint16(4));
        QCOMPARE(m_state.sponsorOpen, true);
    }

    void windowClosed_unloadSteps_data()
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
    void windowClosed_unloadSteps()
    {
        QFETCH(bool, timerOnTop);
        QFETCH(bool, patternOnTop);
        QFETCH(bool, patternFormOpen);
        QFETCH(bool, patternLoaded);
        QFETCH(bool, patternAfter);
        m_state.timerOnTop = timerOnTop;
        m_state.patternOnTop = patternOnTop;
        m_state.patternWindowOpen = patternFormOpen;
        m_windows.pattern = patternLoaded ? &m_pattern : nullptr;
        // Start from the opposite of what the timer asks for, so that the
        // close visibly puts it back.
        m_timer.setWindowFlag(Qt::WindowStaysOnTopHint, !timerOnTop);
        m_pattern.setWindowFlag(Qt::WindowStaysOnTopHint, false);

        // The window closes by itself (its close timer, or its close box).
        WarningLog warnings;
        test::MessageBoxRecorder boxes;
        makeHost(Greets + QStringList{QStringLiteral("say:closed")});
        m_host->show();
        QCOMPARE(m_state.sponsorOpen, true);
        QTRY_VERIFY(!m_host->isOpen());
        QCOMPARE(m_state.sponsorOpen, false);
        QCOMPARE(onTop(m_timer), timerOnTop);
        QCOMPARE(onTop(m_pattern), patternAfter);
        QTRY_COMPARE(m_host->runningProcesses(), 0);
        QCOMPARE(warnings.lines, QStringList());
        QVERIFY(boxes.boxes.isEmpty());
    }

    void loadedAndClicked()
    {
        // Short intervals: an unclicked window that is still open two seconds
        // after its greeting (the close interval and three hang timeouts)
        // counts as hung.
        makeHost(Greets + QStringList{QStringLiteral("say:loaded"), QStringLiteral("say:clicked"),
                                      QStringLiteral("serve")},
                 QStringLiteral(FAKE_SPONSOR), timings(500, 500));
        WarningLog warnings;
        m_host->show();
        QTRY_COMPARE(m_host->pageShownThisRun(), true);
        QTRY_COMPARE(m_host->wasClicked(), true);
        {
            // A window opened after it, never clicked and with a longer close
            // interval, counts as hung later than this one would have.
            AppState state;
            test::FakeWindows noWindows;
            SponsorHost unclicked(state, noWindows, QStringLiteral(FAKE_SPONSOR),
                                  QStringList{m_dir.filePath(QStringLiteral("unclicked.txt"))} + Greets +
                                      QStringList{QStringLiteral("serve")},
                                  timings(1000, 500));
            unclicked.show();
            QVERIFY(!unclicked.pageShownThisRun()); // the page shown was another host's
            QTRY_VERIFY_WITH_TIMEOUT(!unclicked.isOpen(), 8000);
        }
        QVERIFY(m_host->isOpen());
        QCOMPARE(m_state.sponsorOpen, true);
        QVERIFY2(warnings.lines.size() == 1 &&
                     warnings.lines.first().contains(QLatin1String("did not close by itself")),
                 qPrintable(warnings.lines.join(QLatin1String(" | "))));

        // The next window hears that a page has been shown in this run.
        m_host->close();
        QTRY_COMPARE(m_host->runningProcesses(), 0);
        QFile::remove(recordFile());
        m_host->show();
        QCOMPARE(m_host->wasClicked(), false); // each window starts unclicked
        QTRY_VERIFY(received().contains(QString::fromLatin1(openLine(500, true, m_host->pageAddress()))));
        // A shown page counts for the run, even when the window goes.
        m_host->close();
        QCOMPARE(m_host->pageShownThisRun(), true);
    }

    void close_runsUnloadAtOnce_asksPolitely()
    {
        makeHost(Greets + QStringList{QStringLiteral("serve")});
        m_state.timerOnTop = true;
        m_timer.setWindowFlag(Qt::WindowStaysOnTopHint, false);
        WarningLog warnings;
        m_host->show();
        QTRY_VERIFY(received().size() == 2);
        const qint64 pid = m_host->processId();
        m_host->close();
        // The timer window writes its settings right after this.
        QCOMPARE(m_state.sponsorOpen, false);
        QVERIFY(!m_host->isOpen());
        QVERIFY(onTop(m_timer));
        QTRY_COMPARE(m_host->runningProcesses(), 0);
        QCOMPARE(received().last(), QStringLiteral("close"));
        QVERIFY(!processRuns(pid));
        QCOMPARE(warnings.lines, QStringList());
    }

    void close_endsADeafProcessAfterTwoSeconds()
    {
        makeHost(Greets + QStringList{QStringLiteral("deaf")});
        WarningLog warnings;
        m_host->show();
        QTRY_VERIFY(received().size() == 2);
        QElapsedTimer clock;
        clock.start();
        m_host->close();
        QCOMPARE(m_state.sponsorOpen, false);
        QTRY_COMPARE_WITH_TIMEOUT(m_host->runningProcesses(), 0, 6000);
        QVERIFY(clock.elapsed() >= 1900);
        QCOMPARE(warnings.lines.size(), 1);
        QVERIFY(warnings.lines.first().contains(QLatin1String("did not end")));
    }

    void programEnd_endsTheProcess()
    {
        makeHost(Greets + QStringList{QStringLiteral("serve")});
        m_host->show();
        QTRY_VERIFY(received().size() == 2);
        const qint64 pid = m_host->processId();
        QVERIFY(pid > 0);
        m_host.reset();
        QCOMPARE(received().last(), QStringLiteral("close"));
        QVERIFY(!processRuns(pid));
    }

    void faults_countAsClosed_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("logged");
        const QStringList greets = Greets;
        QTest::newRow("missing") << QStringList{QStringLiteral("<missing>")} << "could not be started";
        QTest::newRow("ends at once") << QStringList() << "ended with status 0";
        QTest::newRow("crashes") << greets + QStringList{QStringLiteral("crash")} << "crashed";
        QTest::newRow("never greets") << QStringList{QStringLiteral("hang")} << "did not answer";
        QTest::newRow("greets with garbage")
            << QStringList{QStringLiteral("say:hello there"), QStringLiteral("hang")} << "did not greet";
        QTest::newRow("another version")
            << QStringList{QStringLiteral("say:vantoro-sponsor 2"), QStringLiteral("hang")}
            << "did not greet";
        QTest::newRow("garbage after greeting")
            << greets + QStringList{QStringLiteral("say:loaded now"), QStringLiteral("hang")} << "unreadable";
        QTest::newRow("endless line")
            << greets + QStringList{QStringLiteral("raw:9000"), QStringLiteral("hang")} << "unreadable";
        QTest::newRow("hangs while open")
            << greets + QStringList{QStringLiteral("hang")} << "did not close by itself";
        QTest::newRow("hangs once clicked, then closed by the program")
            << greets + QStringList{QStringLiteral("say:clicked"), QStringLiteral("hang")} << "did not end";
    }
    void faults_countAsClosed()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, logged);
        if (steps == QStringList{QStringLiteral("<missing>")})
            makeHost({}, m_dir.filePath(QStringLiteral("no-such-sponsor")), timings(500, 1000));
        else
            makeHost(steps, QStringLiteral(FAKE_SPONSOR), timings(500, 1000));
        m_state.timerOnTop = true;
        m_timer.setWindowFlag(Qt::WindowStaysOnTopHint, false);
        m_state.sponsorPage = 6;
        WarningLog warnings;
        test::MessageBoxRecorder boxes;

        m_host->show();
        QCOMPARE(m_state.sponsorOpen, true); // the fault is heard later, from the event loop
        if (logged == QLatin1String("did not end")) {
            QTRY_COMPARE(m_host->wasClicked(), true);
            m_host->close(); // the timer window's unload
        }
        QTRY_VERIFY_WITH_TIMEOUT(!m_host->isOpen(), 8000);
        QCOMPARE(m_state.sponsorOpen, false);
        QVERIFY(onTop(m_timer));
        QTRY_COMPARE_WITH_TIMEOUT(m_host->runningProcesses(), 0, 8000);
        QVERIFY2(warnings.lines.size() == 1 && warnings.lines.first().contains(logged),
                 qPrintable(warnings.lines.join(QLatin1String(" | "))));
        QVERIFY(boxes.boxes.isEmpty());

        // Nothing sticks: the next opening starts afresh with the next page.
        m_host->show();
        QVERIFY(m_host->isOpen());
        QCOMPARE(m_host->processesStarted(), 2);
        QCOMPARE(m_state.sponsorPage, qint16(8));
        QCOMPARE(m_state.sponsorOpen, true);
    }

    void helperProgram_besideTheExecutable()
    {
        QCOMPARE(QFileInfo(SponsorHost::helperProgram()).absolutePath(),
                 QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
        QVERIFY(
            QFileInfo(SponsorHost::helperProgram()).fileName().startsWith(QLatin1String("vantoro-sponsor")));
    }
};

QTEST_MAIN(TestSponsorHost)
#include "tst_sponsorhost.moc"
