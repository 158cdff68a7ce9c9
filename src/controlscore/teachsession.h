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
    int measured = 0;             ///< whole seconds

    /// False when the measured time is below half or above twice the stored
    /// one: a missed or an extra tap, most likely.
    bool isPlausible() const
    {
        return !stored || *stored <= 0 || (measured >= *stored / 2 && measured <= *stored * 2);
    }
};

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
    /// The status text after an abandoned run.
    static QString abandonedNote();
    bool isRunning() const { return m_run.isRunning(); }

    /// The figures of the finished run.
    QVector<TaughtFigure> figures() const;
    /// Writes the measured duration of each figure whose `chosen` entry is
    /// true, in one transaction. False (with the reason) when that failed;
    /// then the file and the pattern's rows keep the durations they had, and
    /// the run stays to be saved again.
    bool save(const QVector<bool> &chosen, QString *error = nullptr);

signals:
    void finished();
    void abandoned();

private:
    PatternCaller &m_caller;
    TeachRun m_run;
    QVector<QString> m_texts;
    QVector<std::optional<double>> m_stored;
};

} // namespace vantoro::controls
