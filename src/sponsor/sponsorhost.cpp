#include "sponsor/sponsorhost.h"

#include "sponsor/sponsoraddress.h"
#include "sponsor/sponsorprotocol.h"
#include "winsvc/programwindows.h"
#include "winsvc/windoweffects.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <functional>
#include <limits>

namespace vantoro {

namespace proto = sponsorprotocol;

namespace {
constexpr int EndTimeout = 2000;
} // namespace

/// One sponsor process: starts it, reads its reports and watches it. Every
/// way the window can go (it closed, the process ended, crashed, hung or
/// said something unreadable) ends in one call of `gone`, always from the
/// event loop. The object deletes itself once its process has ended.
class SponsorProcess : public QObject
{
public:
    std::function<void()> loaded;
    std::function<void()> clicked;
    std::function<void()> gone;

    SponsorProcess(QObject *parent) : QObject(parent)
    {
        // The helper's own warnings (and the web engine's) go where ours go.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_watchdog.setSingleShot(true);
        connect(&m_process, &QProcess::readyReadStandardOutput, this, &SponsorProcess::read);
        connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                fault(QStringLiteral("could not be started (%1)").arg(m_process.errorString()));
                deleteLater(); // no process ran, so none will end
            }
        });
        connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
            if (!m_closed)
                fault(status == QProcess::CrashExit ? QStringLiteral("crashed")
                                                    : QStringLiteral("ended with status %1").arg(code));
            m_watchdog.stop();
            deleteLater();
        });
        connect(&m_watchdog, &QTimer::timeout, this, [this] {
            if (m_closed) {
                qWarning("Vantoro: the sponsor window's process did not end when asked; ended");
                m_process.kill();
            } else if (!m_greeted) {
                fault(QStringLiteral("did not answer"));
            } else {
                fault(QStringLiteral("did not close by itself"));
            }
        });
    }

    ~SponsorProcess() override
    {
        // The program is ending: the window gets its time to close, then goes.
        QObject::disconnect(&m_process, nullptr, this, nullptr);
        if (m_process.state() == QProcess::NotRunning)
            return;
        if (!m_closed)
            m_process.write(proto::line(proto::Kind::Close));
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(EndTimeout)) {
            m_process.kill();
            m_process.waitForFinished(EndTimeout);
        }
    }

    void start(const QString &program, const QStringList &arguments, const QByteArray &openLine,
               const SponsorHost::Timings &timings)
    {
        m_program = QFileInfo(program).fileName();
        m_process.start(program, arguments);
        // Kept until the process runs; it reads them when it is ready.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.write(proto::greeting());
            m_process.write(openLine);
        }
        m_timings = timings;
        m_watchdog.start(m_timings.hangTimeoutMs);
    }

    void raise()
    {
        if (!m_closed && m_process.state() != QProcess::NotRunning)
            m_process.write(proto::line(proto::Kind::Raise));
    }

    /// Asks the window to close; the process is ended when it has not gone
    /// two seconds later. Reports nothing more.
    void close()
    {
        if (m_closed)
            return;
        if (m_process.state() != QProcess::NotRunning) {
            m_process.write(proto::line(proto::Kind::Close));
            m_process.closeWriteChannel();
        }
        windowGone();
    }

    qint64 processId() const { return m_process.processId(); }
    bool isClicked() const { return m_clicked; }

private:
    void read()
    {
        while (!m_closed) {
            if (!m_process.canReadLine()) {
                if (m_process.bytesAvailable() > proto::MaxLineLength)
                    fault(QStringLiteral("said something unreadable"));
                return;
            }
            const QByteArray line = m_process.readLine(proto::MaxLineLength + 2);
            const proto::Message m = proto::parse(line);
            if (!m_greeted) {
                if (m.kind != proto::Kind::Greeting || m.version != proto::Version)
                    return fault(QStringLiteral("did not greet as version %1").arg(proto::Version));
                m_greeted = true;
                // An unclicked window closes by itself after the close
                // interval, counted from when its browser has started: on a
                // busy machine that may take a while.
                m_watchdog.start(m_timings.closeIntervalMs + 3 * m_timings.hangTimeoutMs);
                continue;
            }
            switch (m.kind) {
            case proto::Kind::Loaded:
                if (loaded)
                    loaded();
                break;
            case proto::Kind::Clicked:
                m_clicked = true;
                m_watchdog.stop();
                if (clicked)
                    clicked();
                break;
            case proto::Kind::Closed:
                windowGone();
                break;
            default:
                return fault(QStringLiteral("said something unreadable"));
            }
        }
        // Whatever it says after the window has gone is of no interest.
        m_process.readAll();
    }

    void fault(const QString &what)
    {
        if (m_closed)
            return;
        qWarning("Vantoro: the sponsor window (%s) %s; it counts as closed", qPrintable(m_program),
                 qPrintable(what));
        if (m_process.state() != QProcess::NotRunning)
            m_process.kill();
        windowGone();
    }

    /// The window has gone: the process gets its time to end, and the host
    /// hears of it from the event loop (never in the middle of its own call).
    void windowGone()
    {
        m_closed = true;
        if (m_process.state() != QProcess::NotRunning)
            m_watchdog.start(EndTimeout);
        else
            m_watchdog.stop();
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (gone)
                    gone();
            },
            Qt::QueuedConnection);
    }

    QProcess m_process;
    QTimer m_watchdog;
    QString m_program;
    SponsorHost::Timings m_timings;
    bool m_greeted = false;
    bool m_clicked = false;
    bool m_closed = false;
};

SponsorHost::SponsorHost(AppState &state, ProgramWindows &windows, const QString &program,
                         const QStringList &arguments, Timings timings)
    : m_state(state), m_windows(windows), m_program(program), m_arguments(arguments), m_timings(timings),
      m_processes(std::make_unique<QObject>())
{
}

SponsorHost::~SponsorHost()
{
    if (m_open)
        m_open->gone = nullptr;
    // Each process still running is asked to end, and ended after two seconds.
    m_processes.reset();
}

bool SponsorHost::isOpen() const
{
    return m_open;
}

bool SponsorHost::wasClicked() const
{
    return (m_open && m_open->isClicked());
}

int SponsorHost::runningProcesses() const
{
    return int(m_processes->children().size());
}

qint64 SponsorHost::processId() const
{
    return m_open ? m_open->processId() : 0;
}

void SponsorHost::show()
{
    if (m_open) {
        m_open->raise();
        return;
    }
    m_state.sponsorPageCount = 10;
    if (m_state.sponsorPage < std::numeric_limits<qint16>::max())
        ++m_state.sponsorPage;
    if (m_state.sponsorPage > m_state.sponsorPageCount)
        m_state.sponsorPage = 1;
    m_state.sponsorOpen = true;
    m_pageAddress = SponsorAddress::page(SponsorAddress::site(), m_state.sponsorPage);

    auto *process = new SponsorProcess(m_processes.get());
    m_open = process;
    process->loaded = [this] { m_pageShown = true; };
    process->gone = [this, process] {
        if (m_open == process) {
            m_open = nullptr;
            unload();
        }
    };
    ++m_started;
    process->start(m_program, m_arguments, proto::open(m_timings.closeIntervalMs, m_pageShown, m_pageAddress),
                   m_timings);
}

void SponsorHost::close()
{
    if (!m_open)
        return;
    SponsorProcess *process = m_open;
    m_open = nullptr;
    process->gone = nullptr;
    process->close();
    unload();
}

void SponsorHost::unload()
{
    // The sponsor window has gone, so it needs no release from the top band;
    // the others get their own stay-on-top state back.
    QWidget *pattern = m_windows.patternWindow();
    if (m_state.patternWindowOpen && pattern)
        setStaysOnTop(pattern, m_state.patternOnTop);
    if (QWidget *timer = m_windows.timerWindow())
        setStaysOnTop(timer, m_state.timerOnTop);
    m_state.sponsorOpen = false;
}

QString SponsorHost::helperProgram()
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("vantoro-sponsor.exe");
#else
    const QString name = QStringLiteral("vantoro-sponsor");
#endif
    const QDir folder(QCoreApplication::applicationDirPath());
    const QString beside = folder.filePath(name);
#ifdef VANTORO_INSTALLED_HELPER
    if (!QFileInfo::exists(beside)) {
        const QString installed = QDir::cleanPath(folder.filePath(QStringLiteral(VANTORO_INSTALLED_HELPER)));
        if (QFileInfo::exists(installed))
            return installed;
    }
#endif
    return beside;
}

} // namespace vantoro
