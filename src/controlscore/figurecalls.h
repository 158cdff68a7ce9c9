#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace vantoro {
class PatternCaller;
}

namespace vantoro::controls {

/// Calls single figures of the chosen pattern outside the calling schedule:
/// announce, repeat the last call, step back or forward one figure and
/// practise one figure (its call repeated at its duration). Every call goes
/// to the voice and to the status text, as a call of the schedule does.
class FigureCalls : public QObject
{
    Q_OBJECT
public:
    /// A figure without a usable duration is practised at this interval.
    static constexpr int DefaultPractiseSeconds = 10;

    explicit FigureCalls(PatternCaller &caller, QObject *parent = nullptr);

    /// Speaks the current figure (as the announce button does).
    void announce();
    /// Speaks the last call again, from the schedule or from here.
    void repeatLast();
    /// Moves one figure back or forward and calls it. Calling and practice stop.
    void stepBack();
    void stepForward();
    /// Starts repeating the current figure's call at its duration; when it
    /// runs already, stops it.
    void practise();
    /// Ends practice (calling Start/Stop and Reset do that).
    void stopPractice();
    bool isPractising() const { return m_practice.isActive(); }

    /// Makes `row` the current figure and calls it; false without one.
    bool callRow(int row);
    /// The figure's text as it is spoken.
    QString currentText() const;
    QString lastCall() const { return m_lastCall; }

private:
    void speak(const QString &text);
    void step(int delta);

    PatternCaller &m_caller;
    QTimer m_practice;
    QString m_lastCall;
};

} // namespace vantoro::controls
