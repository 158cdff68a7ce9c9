#pragma once

#include "core/appstate.h"
#include "winsvc/programwindows.h"

#include <QPointer>
#include <memory>

namespace vantoro::timer {
class TimerWindow;
}

namespace vantoro::app {

/// The running program: owns the shared state and the windows, and is the
/// one place where windows reach each other.
class Application : public winsvc::ProgramWindows
{
public:
    Application();
    ~Application() override;

    /// Creates the timer window, runs its start-up sequence and shows it.
    void start();

    core::AppState &state() { return m_state; }

    QWidget *timerWindow() const override;
    QWidget *patternWindow() const override;
    void showPatternWindow() override;
    void closePatternWindow() override;
    void showSponsorWindow() override;
    void closeSponsorWindow() override;

private:
    struct Components; // the beep, the sponsor host, hands-free control and the windows
    core::AppState m_state;
    std::unique_ptr<Components> m_components;
};

} // namespace vantoro::app
