#pragma once

#include "sponsorwindow.h"

#include <QPointer>

namespace vantoro {

class ProgramWindows;
struct AppState;

/// Keeps the one sponsor window of the program: opens a new one (with the
/// next page) when none is open, or only shows the open one again. The
/// application's ProgramWindows uses it for showSponsorWindow() and
/// closeSponsorWindow().
class SponsorHost
{
public:
    /// `state` and `windows` must outlive the host.
    SponsorHost(AppState &state, ProgramWindows &windows);
    ~SponsorHost();

    /// Opens the window (load steps, next page) or shows the open one again.
    void show();
    /// Closes the window when it is open (running its unload steps).
    void close();
    /// The open window, or nullptr.
    SponsorWindow *window() const;

private:
    AppState &m_state;
    ProgramWindows &m_windows;
    QPointer<SponsorWindow> m_window;
};

} // namespace vantoro
