#pragma once

#include "controlscore/controlcommands.h"
#include "controlscore/teachrun.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QShortcut;

namespace vantoro {

class PatternWindow;
class TimerWindow;

namespace controls {
class ControlsHub;
class TeachResultDialog;
class TeachSession;
} // namespace controls

/// The hands-free controls wired to the windows: commands from keys and
/// switches go to the timer and to the pattern window (when it is open),
/// "Controls..." opens the dialog, "Teach Timings" runs a teach run.
class HandsFree : public QObject
{
    Q_OBJECT
public:
    explicit HandsFree(QObject *parent = nullptr);
    ~HandsFree() override;

    void attachTimer(TimerWindow *timer);
    void attachPattern(PatternWindow *pattern);

    /// Gives `command` as a key or a switch would.
    void run(controls::Command command);
    void openControls(QWidget *parent);
    /// The clock teach runs measure with (tests); a steady clock by default.
    /// Takes effect for pattern windows attached afterwards.
    void setClock(controls::TeachRun::Clock clock) { m_clock = std::move(clock); }

private:
    /// `fromControls`: a key or a switch asked, so nothing may take the focus.
    void startTeaching(bool fromControls);
    void teachingFinished();
    /// Saves the open result's checked times and tells the pilot how that went.
    void saveResult();
    void stopTeaching();

    std::unique_ptr<controls::ControlsHub> m_hub;
    QPointer<TimerWindow> m_timer;
    QPointer<PatternWindow> m_pattern;
    QPointer<controls::TeachSession> m_teach;
    QPointer<QShortcut> m_escape;
    /// The result of the run finished last while its dialog is open.
    QPointer<controls::TeachResultDialog> m_result;
    controls::TeachRun::Clock m_clock;
};

} // namespace vantoro
