#pragma once

#include "core/appstate.h"
#include "core/monotonicticker.h"
#include "timercore/timerengine.h"

#include <QMainWindow>

class QLabel;
class QAction;

namespace vantoro::winsvc {
class ProgramWindows;
}

namespace vantoro::timer {

/// The timer window: the program's main window, opened first and closed last.
class TimerWindow : public QMainWindow
{
    Q_OBJECT
public:
    /// `beep` sounds one short tone (the minute and end beeps).
    TimerWindow(core::AppState &state, winsvc::ProgramWindows &windows, timercore::TimerEngine::BeepFn beep,
                QWidget *parent = nullptr);
    ~TimerWindow() override;

    /// The start-up sequence: restores place, size and options from the
    /// settings file, applies the window effects, opens the sponsor window,
    /// resets the timer and fits the display. Call once before show().
    void load();

    /// The display fitting run on every resize: font size and label size follow the height.
    void fit();

    timercore::TimerEngine &engine() { return m_engine; }
    QLabel *display() const { return m_display; }
    /// Runs one tick at once (tests; the window ticks by itself every second).
    void tickNow() { onTick(); }

    QAction *actionSettings() const { return m_settingsAction; }
    QAction *actionPatternCalling() const { return m_patternCallingAction; }
    QAction *actionAbout() const { return m_aboutAction; }
    QAction *actionControls() const { return m_controlsAction; }
    QAction *actionExit() const { return m_exitAction; }
    QAction *actionStartStop() const { return m_startStopAction; }
    QAction *actionReset() const { return m_resetAction; }
    QAction *actionHelp() const { return m_helpAction; }

signals:
    void aboutRequested();
    /// File > "Controls...".
    void controlsRequested();
    void helpRequested();
    /// The shut-down sequence has run; the program ends.
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void onTick();
    void fitLabelWidth();
    void openSettings();
    void exitCommand();
    void unload();

    core::AppState &m_state;
    winsvc::ProgramWindows &m_windows;
    timercore::TimerEngine m_engine;
    core::MonotonicTicker m_ticker; ///< the one-second tick
    QLabel *m_display = nullptr;
    QAction *m_settingsAction = nullptr;
    QAction *m_patternCallingAction = nullptr;
    QAction *m_aboutAction = nullptr;
    QAction *m_controlsAction = nullptr;
    QAction *m_exitAction = nullptr;
    QAction *m_startStopAction = nullptr;
    QAction *m_resetAction = nullptr;
    QAction *m_helpAction = nullptr;
    bool m_unloaded = false;
    bool m_fitting = false;
    int m_bandFontSize = 0;     ///< the display's font size for the window's height
    int m_fittedHeight = -1;    ///< outer height the display was last fitted to
    int m_fittedTextLength = 0; ///< length of the text the label width was measured from
};

} // namespace vantoro::timer
