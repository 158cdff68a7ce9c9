#pragma once

class QWidget;

namespace vantoro::winsvc {

/// How the program's windows reach each other. The application implements it
/// (src/app/application.cpp); each window gets it at construction, so no window
/// library has to link another window's library, and tests can hand in fakes.
class ProgramWindows
{
public:
    virtual ~ProgramWindows() = default;

    /// The timer window (always loaded while the program runs).
    virtual QWidget *timerWindow() const = 0;
    /// The pattern caller window, or nullptr when it is not loaded.
    virtual QWidget *patternWindow() const = 0;

    /// Loads the pattern caller window (running its load sequence) and shows
    /// it, or only brings it up again when it is already loaded.
    virtual void showPatternWindow() = 0;
    /// Closes the pattern caller window (running its unload) when it is loaded.
    virtual void closePatternWindow() = 0;

    /// Loads the sponsor window (advancing the page) and shows it, or only
    /// shows it again when it is still open.
    virtual void showSponsorWindow() = 0;
    /// Closes the sponsor window when it is open.
    virtual void closeSponsorWindow() = 0;
};

/// No other windows: each window is missing and each request is ignored. For
/// tools and benchmarks that show one window alone, and a base for fakes.
class NoProgramWindows : public ProgramWindows
{
public:
    QWidget *timerWindow() const override { return nullptr; }
    QWidget *patternWindow() const override { return nullptr; }
    void showPatternWindow() override {}
    void closePatternWindow() override {}
    void showSponsorWindow() override {}
    void closeSponsorWindow() override {}
};

} // namespace vantoro::winsvc
