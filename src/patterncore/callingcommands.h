#pragma once

#include "patterncore/callingstate.h"
#include "patterncore/step.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

namespace vantoro::patterncore {

class PatternCaller;

/// The one way figures are called: the one-second tick, Start/Stop, Reset,
/// the announce button and the hands-free commands (announce, repeat, step,
/// practise, teach) all go through here, and every one of them ends in
/// stateChanged() with the calling state.
///
/// Stepping, announcing and practising work from the step said last (after
/// the schedule's end, its last step): step forward calls the one after it,
/// step back the one before, announce says it again and practise repeats
/// it. Before anything is said they start from the current step.
class CallingCommands : public QObject
{
    Q_OBJECT
public:
    /// A figure without a usable duration is practised at this interval.
    static constexpr int DefaultPractiseSeconds = 10;

    explicit CallingCommands(PatternCaller &caller, QObject *parent = nullptr);

    const CallingState &state() const { return m_state; }
    /// Emits the state as it stands now (for a view that has just opened).
    void report() { publish(); }

    /// The check that a pattern is chosen: false (and patternChoiceMissing())
    /// for the selector's prompt, "All Patterns" and a name that is not listed.
    bool requirePattern(const QString &choice);

    /// One second of calling.
    void tick();
    /// The Start/Stop command with the selector's text `choice`. During a
    /// teach run it ends the run; otherwise it checks the choice, ends
    /// practice and starts or stops calling at `speedPercent`.
    void startStop(const QString &choice, int speedPercent);
    /// Stops calling, practice and a teach run, back to the first step.
    void reset();
    /// The window unloads: everything stops, the steps stay where they are.
    void stop();

    /// Says the step said last again (the first step when none was) and stops calling.
    void announce();
    /// The window's announce button: says the current step, the one the grid
    /// stands on (while calling, the step due next), and stops calling.
    void announceCurrentStep();
    /// Speaks the last call again, as it was said.
    void repeatLast();
    /// Calls the step after (before) the one said last; calling and practice stop.
    void stepForward();
    void stepBack();
    /// Continue: calling resumes with the step after the one said last
    /// (called, stepped or practised to; before any, the current step), its
    /// call at once and every later step at the schedule's spacing at the
    /// caller's speed. Checks the chosen pattern first.
    void continueCalling();
    /// Repeats the call of the step said last at its duration; again: stops.
    void practise();
    void stopPractice();

    /// A teach run starts: calling and practice stop and the steps go back
    /// to the first. Ignored with no steps.
    bool beginTeaching();
    /// The teach run calls `row`.
    void teachCall(int row);
    /// The teach run is over (finished or abandoned); `note`, when given, is
    /// shown as the status text.
    void endTeaching(const QString &note = QString());

    /// Shows `note` as the status text without speaking it.
    void showNote(const QString &note);
    /// Tells the pilot `note` without taking the keyboard from the
    /// simulator: speaks it, shows it as the status text and reports it as
    /// the state's notice. Calling goes on; Repeat still says the last call.
    void tellPilot(const QString &note);

signals:
    void stateChanged(const vantoro::patterncore::CallingState &state);
    /// A command needing a pattern came without one; the window says so.
    void patternChoiceMissing();

private:
    /// Cuts the call being said off (with the voice's short fade).
    void cutOffCall();
    void step(int delta);
    /// Moves to `row`, speaks its text and makes it the step said last.
    void callRow(int row);
    /// Stops calling and practice, then says `row` (nothing when it is -1).
    void announceRow(int row);
    void speak(const QString &text);
    /// Fills the state from the steps and the engine, loads the diagrams it
    /// names and emits it.
    void publish();
    /// The step of `row`, nullptr when there is none.
    const Step *stepAt(int row) const;
    qint16 diagramAt(int row) const;
    int flightSeconds() const;
    /// The step said last: also the schedule's last one after its end, until
    /// the next command; -1 when none.
    int saidLast() const;
    /// The step to start from when none was said: the current one, else the first.
    int baseRow() const;

    PatternCaller &m_caller;
    CallingState m_state;
    CallingState::Mode m_mode = CallingState::Mode::Idle; ///< practising or teaching
    int m_lastCalled = -1;
    QTimer m_practice;
    bool m_tickCalled = false;
    bool m_finished = false; ///< the schedule has run to its end since the last command
    int m_scheduledCalls = 0;
    /// The row the schedule has just called (-1: none was current), until
    /// publish() shows its diagrams.
    std::optional<int> m_scheduledRow;
    QString m_lastCallSpoken; ///< the last call as the voice had it, markup included
    QString m_notice;         ///< for the next state reported only
    /// The step said last for Continue: kept when calling is stopped, gone
    /// with a new start, a reset, a teach run and other steps.
    int m_resumeAfter = -1;
    /// After the schedule's end: the step it called last, the seconds of
    /// it still to fly and the seconds counted since its call.
    int m_finishedRow = -1;
    int m_finishSecondsLeft = 0;
    int m_finishCounted = 0;
};

} // namespace vantoro::patterncore
