#pragma once

#include "appstate.h"

#include <QObject>
#include <QString>

class QWidget;

namespace vantoro {

class DataSource;
class VoiceEngine;

/// The calling engine of the pattern caller window: the one-second tick that
/// announces each step when its second comes, the Start/Stop and Reset
/// commands and the announce button. It works on the step data source (the
/// window's Data1) and loads the current and next diagrams into two picture
/// data sources (Data3, Data4). What the window shows in answer comes out as signals.
class CallingEngine : public QObject
{
    Q_OBJECT

public:
    /// The speak flags every request carries: asynchronous, cutting off
    /// earlier speech, text with markup.
    static constexpr unsigned SpeakFlags = 11;

    CallingEngine(AppState &state, DataSource &steps, DataSource &currentPicture, DataSource &nextPicture,
                  QObject *parent = nullptr);

    /// The voice to speak with (not owned); nullptr: calling goes on silently.
    void setVoice(VoiceEngine *voice) { m_voice = voice; }

    /// True while calling runs.
    Flag onOff() const { return m_onOff; }
    /// Seconds since calling started.
    qint16 totSec() const { return m_totSec; }

    /// One second of calling.
    void tick();
    /// The Start/Stop menu command: refuses, with a message, while the pattern
    /// choice is the prompt or "All Patterns"; otherwise StartStopCalling.
    void startStopCommand(const QString &patternChoice, int speedSliderValue, QWidget *boxParent = nullptr);
    /// Stops calling when it runs; otherwise computes the schedule at
    /// `speedSliderValue` and starts from the first step.
    void StartStopCalling(int speedSliderValue);
    /// The Reset menu command: stops calling and goes back to the first step.
    void reset();
    /// The announce button: speaks the current step's text and stops calling.
    void announceCurrent();
    /// The window unloads: calling stops.
    void stopCalling() { m_onOff = False; }

signals:
    /// Make the "Pattern Maneuvers" tab visible and select it.
    void maneuversTabShown();
    /// Hide the "Pattern Maneuvers" tab.
    void maneuversTabHidden();
    /// Select the "Select Pattern" tab (after the pattern-choice message).
    void selectPatternTabRequested();
    /// The status bar's first panel shows `text`.
    void statusTextChanged(const QString &text);
    /// Restore the window from minimised or maximised (the pattern has ended).
    void windowRestoreRequested();

private:
    void speak(const QString &text);
    qint16 pictureNumber() const;
    QString spokenText() const;

    AppState &m_state;
    DataSource &m_steps;
    DataSource &m_current;
    DataSource &m_next;
    VoiceEngine *m_voice = nullptr;
    Flag m_onOff = False;
    qint16 m_totSec = 0;
};

} // namespace vantoro
