#include "patterncore/callingengine.h"

#include "core/valueforms.h"
#include "patterncore/callingschedule.h"
#include "patterncore/datasource.h"
#include "patterncore/patternqueries.h"

#include <QDebug>
#include <limits>

namespace vantoro {

namespace {
const QString TextSpoken = QStringLiteral("Text_Spoken");
const QString PictureNum = QStringLiteral("Picture_Num");
const QString VarStartSec = QStringLiteral("Var_Start_Sec");
/// Speech markup for the pause before "Followed by".
const QString FollowedByPause = QStringLiteral("<silence msec=\"300\"/>");
} // namespace

CallingEngine::CallingEngine(AppState &state, DataSource &steps, DataSource &currentDiagram,
                             DataSource &nextDiagram, QObject *parent)
    : QObject(parent), m_state(state), m_steps(steps), m_currentDiagram(currentDiagram),
      m_nextDiagram(nextDiagram)
{
    // Other rows (another pattern chosen) are not the ones calling moved on to.
    connect(&m_steps, &DataSource::aboutToRefresh, this, [this] { m_followingRow = -1; });
}

qint16 CallingEngine::pictureNumber() const
{
    bool ok = false;
    const QVariant v = m_steps.field(PictureNum, &ok);
    if (!ok)
        return 0;
    const auto n = schedule::numberOf(v);
    if (!n)
        return 0;
    return valueforms::toInt16(*n).value_or(0);
}

QString CallingEngine::spokenText() const
{
    bool ok = false;
    const QVariant v = m_steps.field(TextSpoken, &ok);
    return ok && !v.isNull() ? v.toString() : QString();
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

bool CallingEngine::isDue(const QVariant &second) const
{
    const std::optional<double> n = schedule::numberOf(second);
    // The step after a call is called at its second, or at the next tick when
    // that second has already come (steps that share a second, durations of
    // 0 or less) or is missing: one step a tick, until calling has caught up
    // with its seconds, so that it always reaches the last step.
    if (m_followingRow >= 0 && m_steps.currentRow() == m_followingRow)
        return !n || *n <= double(m_elapsedSeconds);
    // A row put there otherwise (a click into the grid, another pattern)
    // waits for its very second. A value that is no number does not hold it up.
    if (second.isNull())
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
    bool readable = false;
    const QVariant due = m_steps.field(VarStartSec, &readable);
    if (readable && !isDue(due))
        return;

    QString text = spokenText();
    const qint16 currentPicture = pictureNumber();
    m_currentDiagram.setRecordSource(queries::onePicture(currentPicture));
    m_currentDiagram.refresh();

    if (m_state.showDiagrams)
        emit maneuversTabShown();

    m_steps.moveNext();
    const bool hasNext = !m_steps.atEnd();
    const qint16 nextPicture = hasNext ? pictureNumber() : 0;
    m_nextDiagram.setRecordSource(queries::onePicture(nextPicture));
    m_nextDiagram.refresh();

    // A pause parts the two figures in what is heard; the status text has none.
    QString spoken = text;
    if (m_state.followedBy && hasNext) {
        spoken += FollowedByPause + QStringLiteral(" Followed by ") + spokenText();
        text += QStringLiteral(" Followed by ") + spokenText();
    }

    speak(spoken);
    emit statusTextChanged(text);

    m_followingRow = hasNext ? m_steps.currentRow() : -1;
    if (m_steps.atEnd()) {
        m_steps.moveFirst();
        m_isCalling = false;
        emit windowRestoreRequested();
        emit maneuversTabHidden();
    }
}

void CallingEngine::startStopCalling(int speedSliderValue)
{
    if (m_isCalling) {
        m_isCalling = false;
        m_followingRow = -1;
        m_steps.moveFirst();
        emit maneuversTabHidden();
        return;
    }
    const patternerror::Failure unsaved = schedule::computeSchedule(m_steps, speedSliderValue);
    if (unsaved.isFailure())
        emit scheduleNotSaved(unsaved);
    else
        emit scheduleSaved();
    m_isCalling = true;
    m_elapsedSeconds = 0;
    m_followingRow = m_steps.currentRow();
    emit callingStarted();
}

patternerror::Failure CallingEngine::changeSpeed(int sliderValue)
{
    const int waitedFor = m_isCalling ? m_steps.currentRow() : -1;
    const patternerror::Failure unsaved = schedule::rescaleSchedule(m_steps, sliderValue);
    // The rescale leaves the first row current, whose second has long passed:
    // calling goes on with the step it was waiting for instead, neither
    // falling silent nor calling the pattern again from its start.
    if (waitedFor > 0)
        m_steps.moveTo(waitedFor);
    return unsaved;
}

void CallingEngine::reset()
{
    m_isCalling = false;
    m_followingRow = -1;
    m_steps.moveFirst();
    emit maneuversTabHidden();
}

} // namespace vantoro
