#pragma once

#include "core/appstate.h"
#include "patterncore/patternerrors.h"
#include "speech/api/voiceengine.h"

#include <QObject>
#include <QString>

namespace vantoro {

class DataSource;

/// The calling engine of the pattern caller: the one-second tick that
/// announces each step when its second comes, starting and stopping the
/// schedule and Reset (CallingCommands gives the commands). It works on the steps of the chosen
/// pattern and loads the current and next diagrams into two picture data
/// sources. What the window shows in answer comes out as signals.
class CallingEngine : public QObject
{
    Q_OBJECT

public:
    /// The speak flags every request carries: asynchronous, cutting off
    /// earlier speech, text with markup.
    static constexpr unsigned SpeakFlags =
        VoiceEngine::Async | VoiceEngine::PurgeBeforeSpeak | VoiceEngine::IsXml;
    /// The longest text a call speaks, about ten minutes of speech; the status
    /// bar still shows all of it.
    static constexpr qsizetype MaxSpokenChars = 10000;
    /// `text` as a call speaks it: whole up to MaxSpokenChars characters,
    /// longer text cut before the word (or markup tag) the limit falls in,
    /// with one log line.
    static QString spokenPart(const QString &text);

    CallingEngine(AppState &state, DataSource &steps, DataSource &currentDiagram, DataSource &nextDiagram,
                  QObject *parent = nullptr);

    /// The voice to speak with (not owned); nullptr: calling goes on silently.
    void setVoice(VoiceEngine *voice) { m_voice = voice; }

    /// True while calling runs.
    bool isCalling() const { return m_isCalling; }
    /// Seconds since calling started.
    qint16 elapsedSeconds() const { return m_elapsedSeconds; }
    /// The text last given to the voice, speech markup included.
    QString lastSpoken() const { return m_lastSpoken; }

    /// One second of calling.
    void tick();
    /// Stops calling when it runs; otherwise computes the schedule at
    /// `speedSliderValue` and starts from the first step.
    void startStopCalling(int speedSliderValue);
    /// The Reset menu command: stops calling and goes back to the first step.
    void reset();
    /// The window unloads: calling stops.
    void stopCalling() { m_isCalling = false; }
    /// The speed slider moved to `sliderValue`: rescales the schedule. While
    /// calling runs, the step waited for stays the one waited for, due at its
    /// new second. Returns why the file could not take the new schedule.
    patternerror::Failure changeSpeed(int sliderValue);

signals:
    /// Calling has started: its seconds count from now.
    void callingStarted();
    /// Make the "Pattern Maneuvers" tab visible and select it.
    void maneuversTabShown();
    /// Hide the "Pattern Maneuvers" tab.
    void maneuversTabHidden();
    /// The status bar's first panel shows `text`.
    void statusTextChanged(const QString &text);
    /// Restore the window from minimised or maximised (the pattern has ended).
    void windowRestoreRequested();
    /// The schedule computed at a start could not be written to the file
    /// (`why`); calling follows it all the same.
    void scheduleNotSaved(const patternerror::Failure &why);
    /// The schedule computed at a start was written to the file.
    void scheduleSaved();

private:
    void speak(const QString &text);
    bool isDue(const QVariant &second) const;
    qint16 pictureNumber() const;
    QString spokenText() const;

    AppState &m_state;
    DataSource &m_steps;
    DataSource &m_currentDiagram;
    DataSource &m_nextDiagram;
    VoiceEngine *m_voice = nullptr;
    bool m_isCalling = false;
    qint16 m_elapsedSeconds = 0;
    QString m_lastSpoken;
    /// The row calling moved on to after its last call (the first row at a
    /// start), -1 when there is none. While that row is current it is called
    /// at its second or, when that second has already come, at the next tick.
    int m_followingRow = -1;
};

} // namespace vantoro
