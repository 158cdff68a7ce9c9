#include "callingengine.h"

#include "callingschedule.h"
#include "datasource.h"
#include "patternqueries.h"
#include "valueforms.h"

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
    : QObject(parent), m_state(state), m_steps(steps), m_currentDiagram(currentDiagram), m_nextDiagram(nextDiagram)
{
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

void CallingEngine::speak(const QString &text)
{
    m_lastSpoken = text;
    if (m_voice)
        m_voice->speak(text, SpeakFlags);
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

    // Only the exact second announces a step; a second that has passed never
    // comes again. A row that cannot be read at all goes on as if it were due.
    bool readable = false;
    const QVariant due = m_steps.field(VarStartSec, &readable);
    if (readable) {
        if (due.isNull())
            return;
        if (const auto n = schedule::numberOf(due)) {
            if (*n != double(m_elapsedSeconds))
                return;
        }
    }

    QString text = spokenText();
    const qint16 currentPicture = pictureNumber();
    m_currentDiagram.setRecordSource(queries::onePicture(currentPicture));
    m_currentDiagram.refresh();

    if (m_state.ShowAresti)
        emit maneuversTabShown();

    m_steps.moveNext();
    const bool hasNext = !m_steps.atEnd();
    const qint16 nextPicture = hasNext ? pictureNumber() : 0;
    m_nextDiagram.setRecordSource(queries::onePicture(nextPicture));
    m_nextDiagram.refresh();

    // A pause parts the two figures in what is heard; the status text has none.
    QString spoken = text;
    if (m_state.FollowedBy && hasNext) {
        spoken += FollowedByPause + QStringLiteral(" Followed by ") + spokenText();
        text += QStringLiteral(" Followed by ") + spokenText();
    }

    speak(spoken);
    emit statusTextChanged(text);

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
        m_steps.moveFirst();
        emit maneuversTabHidden();
        return;
    }
    const patternerror::Failure unsaved = schedule::computeSchedule(m_steps, speedSliderValue);
    if (unsaved.isFailure())
        emit scheduleNotSaved(unsaved);
    m_isCalling = true;
    m_elapsedSeconds = 0;
    emit callingStarted();
}

void CallingEngine::reset()
{
    m_isCalling = false;
    m_steps.moveFirst();
    emit maneuversTabHidden();
}

} // namespace vantoro
