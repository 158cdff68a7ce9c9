#pragma once

#include "core/appstate.h"
#include "patterncore/patternerrors.h"
#include "patterncore/step.h"
#include "patterncore/steprows.h"
#include "speech/api/voiceengine.h"

#include <QObject>
#include <QString>

namespace vantoro::patterncore {

class DataSource;

/// The calling engine of the pattern caller: the one-second tick that
/// announces each step when its second comes, starting and stopping the
/// schedule and Reset (CallingCommands gives the commands). It works on the
/// steps of the chosen pattern as values; the step rows' current row is the
/// step calling waits for, so that the grid shows it. What it says reaches
/// the windows through CallingCommands' calling state.
class CallingEngine : public QObject
{
    Q_OBJECT

public:
    /// The speak flags every request carries: asynchronous, cutting off
    /// earlier speech, text with markup.
    static constexpr unsigned SpeakFlags =
        speech::VoiceEngine::Async | speech::VoiceEngine::PurgeBeforeSpeak | speech::VoiceEngine::IsXml;
    /// The longest text a call speaks, about ten minutes of speech; the status
    /// bar still shows all of it.
    static constexpr qsizetype MaxSpokenChars = 10000;
    /// `text` as a call speaks it: whole up to MaxSpokenChars characters,
    /// longer text cut before the word (or markup tag) the limit falls in,
    /// with one log line.
    static QString spokenPart(const QString &text);

    CallingEngine(core::AppState &state, DataSource &stepRows, QObject *parent = nullptr);

    /// The steps of the chosen pattern, as the rows hold them now.
    const QVector<Step> &steps() const { return m_steps.steps(); }

    /// The voice to speak with (not owned); nullptr: calling goes on silently.
    void setVoice(speech::VoiceEngine *voice) { m_voice = voice; }

    /// True while calling runs.
    bool isCalling() const { return m_isCalling; }
    /// Seconds since calling started.
    qint16 elapsedSeconds() const { return m_elapsedSeconds; }
    /// The text last given to the voice, speech markup included.
    QString lastSpoken() const { return m_lastSpoken; }

    /// One second of calling.
    void tick();
    /// Stops calling when it runs; otherwise computes the schedule at
    /// `speedPercent` and starts from the first step.
    void startStopCalling(int speedPercent);
    /// Calling resumes at step `row` on the schedule at `speedPercent`: the
    /// schedule is computed as at a start and its count of seconds set to
    /// the second before the step's, so that the next tick calls it and
    /// every later step follows at the schedule's spacing. False (nothing
    /// changed) when there is no such step.
    bool resumeAt(int row, int speedPercent);
    /// The Reset menu command: stops calling and goes back to the first step.
    void reset();
    /// The window unloads: calling stops.
    void stopCalling() { m_isCalling = false; }
    /// The speed changed to `speedPercent`: rescales the schedule. While
    /// calling runs, the step waited for stays the one waited for, due at its
    /// new second. Returns why the file could not take the new schedule.
    patternerror::Failure changeSpeed(int speedPercent);

signals:
    /// Calling has started: its seconds count from now.
    void callingStarted();
    /// A step was called; `text` is the call as shown (without speech markup).
    void stepCalled(const QString &text);
    /// The schedule computed at a start could not be written to the file
    /// (`why`); calling follows it all the same.
    void scheduleNotSaved(const patternerror::Failure &why);
    /// The schedule computed at a start was written to the file.
    void scheduleSaved();

private:
    /// A call as the status bar shows it and as the voice speaks it.
    struct Call {
        QString shown;
        QString spoken;
    };
    /// The call of step `called`, with Followed-by the step after it,
    /// `following`, when there is one (`hasNext`).
    Call call(const Step *called, const Step *following, bool hasNext) const;
    void speak(const QString &text);
    /// Has the voice render the call of step `row` while it waits for its second.
    void prepareCallAt(int row);
    bool isDue(const Step &step) const;
    /// The step of `row`, nullptr when there is none.
    const Step *stepAt(int row) const;

    core::AppState &m_state;
    DataSource &m_rows;
    steprows::Cache m_steps;
    speech::VoiceEngine *m_voice = nullptr;
    bool m_isCalling = false;
    qint16 m_elapsedSeconds = 0;
    QString m_lastSpoken;
    /// The row calling moved on to after its last call (the first row at a
    /// start), -1 when there is none. While that row is current it is called
    /// at its second or, when that second has already come, at the next tick.
    int m_followingRow = -1;
};

} // namespace vantoro::patterncore
