#pragma once

#include "core/appstate.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

class QObject;

namespace vantoro {

class ProgramWindows;
class SponsorProcess;

/// How long the sponsor window stays and how long its process may keep
/// silent.
struct SponsorTimings {
    /// An unclicked window closes by itself after this long.
    int closeIntervalMs = 15000;
    /// How long a sponsor process may take to greet before it counts as
    /// hung; an unclicked window that is still open three times as long
    /// after the close interval counts as hung as well.
    int hangTimeoutMs = 10000;
};

/// Keeps the one sponsor window of the program. The window itself lives in
/// a process of its own (`vantoro-sponsor`, the only program that loads the
/// web engine); the host keeps its state and rules: it advances the page
/// number and opens a new window when none is open, or only shows the open
/// one again, and when the window has gone, however it went, it runs the
/// unload steps that give the other windows their stay-on-top state back.
///
/// A sponsor process that is missing, crashes, hangs or talks nonsense counts
/// as a closed window: one line in the log, never a message box.
class SponsorHost
{
public:
    using Timings = SponsorTimings;

    /// `state` and `windows` must outlive the host. `program` (with
    /// `arguments`) is the sponsor process to start.
    SponsorHost(AppState &state, ProgramWindows &windows, const QString &program = helperProgram(),
                const QStringList &arguments = {}, Timings timings = Timings());
    ~SponsorHost();
    SponsorHost(const SponsorHost &) = delete;
    SponsorHost &operator=(const SponsorHost &) = delete;

    /// The load steps (page number advanced, sponsorOpen set) and a new sponsor
    /// process with the next page; or, while the window is open, only shows it again.
    void show();
    /// Runs the unload steps at once and asks the sponsor process to close;
    /// it is ended when it has not gone 2 seconds later.
    void close();
    /// True from show() until the window has gone.
    bool isOpen() const;

    /// The open window was clicked: the user clicked it, or into a loaded page.
    bool wasClicked() const;
    /// The address of the page of the window opened last.
    QUrl pageAddress() const { return m_pageAddress; }
    /// The process id of the open window's process, 0 while none runs yet.
    qint64 processId() const;
    /// How many sponsor processes were started so far.
    int processesStarted() const { return m_started; }
    /// How many sponsor processes still run (a closed window's process may
    /// take a moment to end).
    int runningProcesses() const;

    /// A page has loaded in a sponsor window of this host (the program's
    /// one host: during this run).
    bool pageShownThisRun() const { return m_pageShown; }
    const Timings &timings() const { return m_timings; }

    /// The sponsor program: beside the executable (a build or a portable
    /// copy), else where an installation puts it (<prefix>/libexec/vantoro).
    static QString helperProgram();

private:
    void unload();

    AppState &m_state;
    ProgramWindows &m_windows;
    QString m_program;
    QStringList m_arguments;
    Timings m_timings;
    bool m_pageShown = false;
    std::unique_ptr<QObject> m_processes; ///< parent of every process still running
    QPointer<SponsorProcess> m_open;
    QUrl m_pageAddress;
    int m_started = 0;
};

} // namespace vantoro
