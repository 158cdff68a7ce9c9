#pragma once

#include "controlscore/teachrun.h"

#include <QObject>
#include <QString>
#include <QVector>
#include <optional>

namespace vantoro {
class PatternCaller;
}

namespace vantoro::controls {

/// One figure of a finished teach run.
struct TaughtFigure {
    int row = 0;
    QString text;                 ///< as it is spoken
    std::optional<double> stored; ///< the duration in the database
    int measured = 0;             ///< whole seconds, as flown
    /// The duration to store: the measured time as it is at the speed
    /// slider's 0 %, so that calling at the slider's place during the run
    /// gives the pace flown. The measured time itself when the slider was at 0.
    double toStore = 0;

    /// False when the time to store is below half or above twice the stored
    /// one: a missed or an extra tap, most likely.
    bool isPlausible() const
    {
        return !stored || *stored <= 0 || (toStore >= *stored / 2 && toStore <= *stored * 2);
    }
};

/// A finished teach run, whole: what its result dialog shows and saves.
struct TeachResult {
    QString pattern;      ///< the choice whose figures were flown
    int rowCount = 0;     ///< how many steps that pattern had
    int speedPercent = 0; ///< the speed slider during the run
    QVector<TaughtFigure> figures;

    bool isEmpty() const { return figures.isEmpty(); }
};

/// `measuredSeconds` flown at speed slider `speedPercent`, as a duration at 0 %:
/// rounded up to the millisecond, so that the schedule's whole seconds at
/// that slider place come out as flown.
double durationAtNormalSpeed(int measuredSeconds, int speedPercent);

/// A teach run over the chosen pattern: calls its figures one by one at the
/// pilot's taps, and writes the chosen measured durations back. The calls go
/// through the caller's commands; a command that ends teaching there (Reset,
/// Start/Stop) abandons the run.
class TeachSession : public QObject
{
    Q_OBJECT
public:
    TeachSession(PatternCaller &caller, TeachRun::Clock clock, QObject *parent = nullptr);

    /// Starts over the pattern's rows: calling stops and the first figure
    /// is called. False when there is no figure.
    bool start();
    /// Ends the current figure and calls the next; after the last, finished().
    void tap();
    /// Ends the run; nothing is written.
    void abandon();
    /// Ends the run after the figures flown so far, as if the pattern ended
    /// there (finished()); with none flown, abandons it.
    void finishEarly();
    /// The status text after an abandoned run.
    static QString abandonedNote();
    bool isRunning() const { return m_run.isRunning(); }

    /// The finished run (empty while none is).
    TeachResult result() const;
    /// The figures of the finished run.
    QVector<TaughtFigure> figures() const { return result().figures; }
    /// Writes the duration to store of each figure of `run` whose `chosen`
    /// entry is true, in one transaction. False (with the reason) when that
    /// failed or the pattern's steps are no longer those flown; then the file
    /// and the pattern's rows keep the durations they had, and the run can
    /// be saved again.
    bool save(const TeachResult &run, const QVector<bool> &chosen, QString *error = nullptr);
    /// The same for the run finished last.
    bool save(const QVector<bool> &chosen, QString *error = nullptr) { return save(result(), chosen, error); }

signals:
    void finished();
    void abandoned();

private:
    PatternCaller &m_caller;
    TeachRun m_run;
    QVector<QString> m_texts;
    QVector<std::optional<double>> m_stored;
    QString m_pattern;
    int m_speedPercent = 0;
};

} // namespace vantoro::controls
