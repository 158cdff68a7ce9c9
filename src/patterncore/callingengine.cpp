#include "patterncore/callingengine.h"

#include "patterncore/callingschedule.h"
#include "patterncore/datasource.h"

#include <QDebug>
#include <cmath>
#include <limits>

using namespace vantoro::core;

namespace vantoro::patterncore {

namespace {
/// Speech markup for the pause before "Followed by".
const QString FollowedByPause = QStringLiteral("<silence msec=\"300\"/>");
} // namespace

CallingEngine::CallingEngine(AppState &state, DataSource &stepRows, QObject *parent)
    : QObject(parent), m_state(state), m_rows(stepRows), m_steps(stepRows)
{
    // Other rows (another pattern chosen) are not the ones calling moved on to.
    connect(&m_rows, &DataSource::aboutToRefresh, this, [this] { m_followingRow = -1; });
}

const Step *CallingEngine::stepAt(int row) const
{
    const QVector<Step> &all = steps();
    return row >= 0 && row < all.size() ? &all.at(row) : nullptr;
}

QString CallingEngine::spokenPart(const QString &text)
{
    if (text.size() <= MaxSpokenChars)
        return text;
    qsizetype cut = MaxSpokenChars;
    // Not inside a markup tag, nor inside a word when a blank is near.
    const qsizetype tagStart = text.lastIndexOf(QLatin1Char('<'), cut - 1);
    if (tagStart > 0 && text.lastIndexOf(QLatin1Char('>'), cut - 1) < tagStart)
        cut = tagStart;
    for (qsizetype i = cut; i > 0 && i > cut - 200; --i) {
        if (text.at(i).isSpace()) {
            cut = i;
            break;
        }
    }
    qWarning().noquote() << QStringLiteral("A call of %1 characters is spoken only up to character %2.")
                                .arg(text.size())
                                .arg(cut);
    return text.left(cut);
}

void CallingEngine::speak(const QString &text)
{
    m_lastSpoken = text;
    if (m_voice)
        m_voice->speak(spokenPart(text), SpeakFlags);
}

CallingEngine::Call CallingEngine::call(const Step *called, const Step *following, bool hasNext) const
{
    Call c;
    c.shown = called ? called->text : QString();
    // A pause parts the two figures in what is heard; the status text has none.
    c.spoken = c.shown;
    if (m_state.followedBy && hasNext) {
        const QString nextText = following ? following->text : QString();
        c.spoken += FollowedByPause + QStringLiteral(" Followed by ") + nextText;
        c.shown += QStringLiteral(" Followed by ") + nextText;
    }
    return c;
}

void CallingEngine::prepareCallAt(int row)
{
    if (!m_voice || row < 0 || row >= m_rows.rowCount())
        return;
    const QString spoken = call(stepAt(row), stepAt(row + 1), row + 1 < m_rows.rowCount()).spoken;
    if (!spoken.isEmpty())
        m_voice->prepare(spokenPart(spoken), SpeakFlags);
}

bool CallingEngine::isDue(const Step &step) const
{
    const std::optional<double> &n = step.dueSecond;
    // The step after a call is called at its second, or at the next tick when
    // that second has already come (steps that share a second, durations of
    // 0 or less) or is missing: one step a tick, until calling has caught up
    // with its seconds, so that it always reaches the last step.
    if (m_followingRow >= 0 && m_rows.currentRow() == m_followingRow)
        return !n || *n <= double(m_elapsedSeconds);
    // A row put there otherwise (a click into the grid, another pattern)
    // waits for its very second. A value that is no number does not hold it up.
    if (step.dueSecondEmpty)
        return false;
    return !n || *n == double(m_elapsedSeconds);
}

void CallingEngine::tick()
{
    if (!m_isCalling)
        return;
    // The count of seconds is 16 bits wide, as the schedule's seconds are;
    // it starts again rather than overflow.
    if (m_elapsedSeconds == std::numeric_limits<qint16>::max())
        m_elapsedSeconds = 0;
    ++m_elapsedSeconds;

    // A row that cannot be read at all goes on as if it were due.
    const Step *called = stepAt(m_rows.currentRow());
    if (called && !isDue(*called))
        return;

    m_rows.moveNext();
    const bool hasNext = !m_rows.atEnd();
    const Call c = call(called, stepAt(m_rows.currentRow()), hasNext);
    speak(c.spoken);
    emit stepCalled(c.shown);

    m_followingRow = hasNext ? m_rows.currentRow() : -1;
    if (m_rows.atEnd()) {
        m_rows.moveFirst();
        m_isCalling = false;
    } else {
        prepareCallAt(m_rows.currentRow());
    }
}

void CallingEngine::startStopCalling(int speedPercent)
{
    if (m_isCalling) {
        m_isCalling = false;
        m_followingRow = -1;
        m_rows.moveFirst();
        return;
    }
    const patternerror::Failure unsaved =
        steprows::storeTimings(m_rows, schedule::timings(steps(), speedPercent));
    if (unsaved.isFailure())
        emit scheduleNotSaved(unsaved);
    else
        emit scheduleSaved();
    m_isCalling = true;
    m_elapsedSeconds = 0;
    m_followingRow = m_rows.currentRow();
    prepareCallAt(m_followingRow);
    emit callingStarted();
}

bool CallingEngine::resumeAt(int row, int speedPercent)
{
    if (row < 0 || row >= steps().size())
        return false;
    const QVector<schedule::Timing> timings = schedule::timings(steps(), speedPercent);
    const patternerror::Failure unsaved = steprows::storeTimings(m_rows, timings);
    if (unsaved.isFailure())
        emit scheduleNotSaved(unsaved);
    else
        emit scheduleSaved();
    m_rows.moveTo(row);
    m_isCalling = true;
    // The count stands a second before the step's own: the next tick is its
    // second, whatever the steps before it took.
    const double due = row < timings.size() ? std::floor(double(timings[row].dueSecond)) : 1.0;
    m_elapsedSeconds = qint16(qBound(0.0, due - 1, double(std::numeric_limits<qint16>::max() - 1)));
    m_followingRow = row;
    prepareCallAt(row);
    emit callingStarted();
    return true;
}

patternerror::Failure CallingEngine::changeSpeed(int speedPercent)
{
    const int waitedFor = m_isCalling ? m_rows.currentRow() : -1;
    const patternerror::Failure unsaved =
        steprows::storeDueSeconds(m_rows, schedule::dueSeconds(steps(), speedPercent));
    // The store leaves the first row current, whose second has long passed:
    // calling goes on with the step it was waiting for instead, neither
    // falling silent nor calling the pattern again from its start.
    if (waitedFor > 0)
        m_rows.moveTo(waitedFor);
    return unsaved;
}

void CallingEngine::reset()
{
    m_isCalling = false;
    m_followingRow = -1;
    m_rows.moveFirst();
}

} // namespace vantoro::patterncore
