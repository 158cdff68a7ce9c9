#include "controlscore/teachrun.h"

namespace vantoro::controls {

TeachRun::TeachRun(Clock clock) : m_clock(std::move(clock)) {}

bool TeachRun::start(int figureCount)
{
    m_measuredMs.clear();
    m_running = figureCount > 0;
    m_figureCount = m_running ? figureCount : 0;
    m_lastTap = m_clock();
    return m_running;
}

int TeachRun::tap()
{
    if (!m_running)
        return Finished;
    const qint64 now = m_clock();
    if (now - m_lastTap < ShortestFigureMs) {
        m_lastIgnoredGap = now - m_lastTap;
        return Ignored;
    }
    m_measuredMs.append(now - m_lastTap);
    m_lastTap = now;
    if (m_measuredMs.size() == m_figureCount) {
        m_running = false;
        return Finished;
    }
    return int(m_measuredMs.size());
}

void TeachRun::abandon()
{
    m_running = false;
    m_figureCount = 0;
    m_measuredMs.clear();
}

bool TeachRun::finishEarly()
{
    if (!m_running)
        return isComplete();
    if (m_measuredMs.isEmpty()) {
        abandon();
        return false;
    }
    m_running = false;
    m_figureCount = int(m_measuredMs.size());
    return true;
}

QVector<int> TeachRun::measuredSeconds() const
{
    QVector<int> seconds;
    seconds.reserve(m_measuredMs.size());
    for (qint64 ms : m_measuredMs)
        // A figure takes at least a second: a double tap must not give two
        // figures the same start.
        seconds.append(qMax(1, int((ms + 500) / 1000)));
    return seconds;
}

} // namespace vantoro::controls
