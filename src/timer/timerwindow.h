#pragma once

#include "appstate.h"
#include "monotonicticker.h"
#include "timerengine.h"

#include <QMainWindow>

class QLabel;
class QAction;

namespace vantoro {

class ProgramWindows;

/// The timer window: the program's main window, opened first and closed last.
class TimerWindow : public QMainWindow
{
    Q_OBJECT
public:
    /// `beep` sounds one short tone (the minute and end beeps).
    TimerWindow(AppState &state, ProgramWindows &windows, TimerEngine::BeepFn beep, QWidget *parent = nullptr);
    ~TimerWindow() override;

    /// The start-up sequence: restores place, size and options from the
    /// settings file, applies the window effects, opens the sponsor window,
    /// resets the timer and fits the display. Call once before show().
    void load();

    /// The display fitting run on every resize: font size and label size follow the height.
    void fit();

    TimerEngine &engine() { return m_engine; }
    QLabel *display() const { return m_lblMinSec; }
    /// Runs one tick at once (tests; the window ticks by itself every second).
    void tickNow() { onTick(); }

    QAction *actionSettings() const { return m_mnuSettings; }
    QAction *actionPatternCalling() const { return m_mnuCallPattern; }
    QAction *actionAbout() const { return m_mnuAbout; }
    QAction *actionExit() const { return m_mnuExit; }
    QAction *actionStartStop() const { return m_mnuStartStop; }
    QAction *actionReset() const { return m_mnuReset; }
    QAction *actionHelp() const { return m_mnuHelp; }

signals:
    void aboutRequested();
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

    AppState &m_state;
    ProgramWindows &m_windows;
    TimerEngine m_engine;
    MonotonicTicker m_ticker; ///< Timer1
    QLabel *m_lblMinSec = nullptr;
    QAction *m_mnuSettings = nullptr;
    QAction *m_mnuCallPattern = nullptr;
    QAction *m_mnuAbout = nullptr;
    QAction *m_mnuExit = nullptr;
    QAction *m_mnuStartStop = nullptr;
    QAction *m_mnuReset = nullptr;
    QAction *m_mnuHelp = nullptr;
    bool m_unloaded = false;
    bool m_fitting = false;
    int m_fittedHeight = -1;
    int m_fittedTextLength = 0; ///< length of the text the label width was measured from ///< outer height the display was last fitted to
};

} // namespace vantoro
