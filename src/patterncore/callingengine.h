#pragma once

#include "appstate.h"
#include "patternerrors.h"
#include "voiceengine.h"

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
    static constexpr unsigned SpeakFlags = VoiceEngine::Async | VoiceEngine::PurgeBeforeSpeak | VoiceEngine::IsXml;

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

private:
    void speak(const QString &text);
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
};

} // namespace vantoro
