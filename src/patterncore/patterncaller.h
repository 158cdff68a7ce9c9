#pragma once

#include "core/appstate.h"
#include "patterncore/patternerrors.h"
#include "patterncore/patternselection.h"
#include "speech/api/voiceengine.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace vantoro::core {
class MonotonicTicker;
}

namespace vantoro::patterncore {

class CallingCommands;
class CallingEngine;
class DataSource;

/// The pattern caller without its window: the steps of the chosen pattern,
/// the picture library, the two diagrams shown while calling, the calling
/// engine with its one-second tick, and the voice. The window lays out its
/// controls over these and shows what they report.
class PatternCaller : public QObject
{
    Q_OBJECT

public:
    /// Receives each failure of a step that goes on regardless.
    using Report = std::function<void(const patternerror::Failure &)>;

    explicit PatternCaller(core::AppState &state, QObject *parent = nullptr);
    ~PatternCaller() override;

    /// The steps of the chosen pattern (every step before a choice).
    DataSource &steps() const { return *m_steps; }
    /// The picture library: every diagram picture with its number.
    DataSource &pictureList() const { return *m_pictureList; }
    /// The diagram of the step being called, and of the step after it.
    DataSource &currentDiagram() const { return *m_currentDiagram; }
    DataSource &nextDiagram() const { return *m_nextDiagram; }
    CallingEngine &engine() const { return *m_engine; }
    /// Every way of calling goes through these; they report the calling state.
    CallingCommands &commands() const { return *m_commands; }
    const core::AppState &appState() const { return m_state; }
    /// The one-second calling tick, anchored to the monotonic clock so that
    /// calls do not drift over a schedule.
    core::MonotonicTicker *tickTimer() const { return m_tickTimer; }
    /// The voice, nullptr when there is no speech engine.
    speech::VoiceEngine *voice() const { return m_voice.get(); }

    /// How long a diagram read waits at most for another program's lock.
    static constexpr int DiagramLockWaitMs = 100;

    /// Opens the pattern database `path`: reads the pattern names, then opens
    /// every step and the picture library. A failing step is reported and the
    /// next one runs. Returns the names to list after "All Patterns". When the
    /// file is locked by another program, only the first step waits for it,
    /// and nothing after it waits until finishLoad().
    QStringList open(const QString &path, const Report &report);
    /// The window's load is over: waits for a lock are as usual again.
    void finishLoad();
    /// Stops calling and closes every data source.
    void close();

    /// Creates a new voice with `factory` (replacing the one before) and
    /// returns the voices to offer; empty without a speech engine.
    QStringList startVoice(const speech::VoiceFactory &factory);
    /// Of the offered voices, the one to start with: `remembered` (the
    /// speaker chosen last) when it is offered, else the first English (US)
    /// voice, which is heard clearest, else the list's own first.
    static int startingVoice(const QStringList &offered, const QString &remembered = QString());
    /// True for a description that names an English voice of the United States.
    static bool isUsEnglish(const QString &description);
    void selectVoice(int index);
    void setOutputFormat(int formatType);
    void setVoiceVolume(int percent);

    /// Opens the steps of `choice` ("All Patterns" or a pattern's name).
    /// False when that failed (steps().lastError() says why); the steps
    /// loaded before then stay.
    bool choosePattern(const QString &choice);
    /// The choice whose steps are loaded; empty after open(), which loads every step.
    QString loadedChoice() const { return m_loadedChoice; }
    /// What Start/Stop makes of the selector's text `text`.
    selection::StartChoice startChoice(const QString &text) const;
    /// The speed changed to `speedPercent`: remembers it and rescales the
    /// schedule (while calling runs, the step waited for stays current).
    void setSpeed(int speedPercent);

signals:
    /// A new schedule (a start or a speed change) could not be written to the
    /// file (`why`); calling follows it all the same.
    void scheduleNotSaved(const patternerror::Failure &why);
    /// A new schedule was written to the file.
    void scheduleSaved();

private:
    void setLockWait(int ms);

    core::AppState &m_state;
    DataSource *m_steps;
    DataSource *m_pictureList;
    DataSource *m_currentDiagram;
    DataSource *m_nextDiagram;
    CallingEngine *m_engine;
    CallingCommands *m_commands;
    core::MonotonicTicker *m_tickTimer;
    std::unique_ptr<speech::VoiceEngine> m_voice;
    QStringList m_patternNames; ///< as open() listed them
    QString m_loadedChoice;
};

} // namespace vantoro::patterncore
