#pragma once

#include <QVector>
#include <functional>

namespace vantoro::controls {

/// The arithmetic of teaching a pattern's timings by flying it: the first
/// figure is called when the run starts, every tap ends the figure being
/// flown and calls the next, and the time from one call to the next tap is
/// that figure's duration. The clock is handed in.
class TeachRun
{
public:
    /// Milliseconds on a steady clock.
    using Clock = std::function<qint64()>;
    /// No figure is left to call.
    static constexpr int Finished = -1;
    /// The tap came too soon after the one before (a bounce or a double tap).
    static constexpr int Ignored = -2;
    /// Taps closer together than this are one tap: no figure is that short.
    static constexpr qint64 ShortestFigureMs = 1000;

    explicit TeachRun(Clock clock);

    /// Starts a run over `figureCount` figures; figure 0 is being called.
    /// False (and no run) without figures.
    bool start(int figureCount);
    /// The pilot tapped: records the figure's time and returns the figure to
    /// call next, or Finished after the last one; Ignored (nothing recorded)
    /// less than ShortestFigureMs after the run's start or the tap before.
    int tap();
    /// Ends the run with nothing measured.
    void abandon();
    /// Ends the run after the figures timed so far, which then make the whole
    /// run. False (and the run abandoned) when none was timed.
    bool finishEarly();

    bool isRunning() const { return m_running; }
    /// Every figure has been timed.
    bool isComplete() const
    {
        return !m_running && m_figureCount > 0 && m_measuredMs.size() == m_figureCount;
    }
    int currentFigure() const { return m_running ? int(m_measuredMs.size()) : Finished; }
    int figureCount() const { return m_figureCount; }
    const QVector<qint64> &measuredMs() const { return m_measuredMs; }
    /// Milliseconds from the last tap (or the start) to the one ignored last.
    qint64 lastIgnoredGapMs() const { return m_lastIgnoredGap; }
    /// The measured time of each figure in whole seconds (halves round up),
    /// at least one.
    QVector<int> measuredSeconds() const;

private:
    Clock m_clock;
    bool m_running = false;
    int m_figureCount = 0;
    qint64 m_lastTap = 0;
    qint64 m_lastIgnoredGap = 0;
    QVector<qint64> m_measuredMs;
};

} // namespace vantoro::controls
