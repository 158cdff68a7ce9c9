#include "figurecalls.h"

#include "callingengine.h"
#include "callingschedule.h"
#include "datasource.h"
#include "patterncaller.h"

#include <cmath>

namespace vantoro::controls {

namespace {
const QString TextSpoken = QStringLiteral("Text_Spoken");
const QString Duration = QStringLiteral("Duration");
/// Longest practice interval, so a wild duration cannot stall the timer.
constexpr double LongestPracticeSeconds = 3600;
} // namespace

FigureCalls::FigureCalls(PatternCaller &caller, QObject *parent) : QObject(parent), m_caller(caller)
{
    connect(&caller.engine(), &CallingEngine::statusTextChanged, this, [this](const QString &text) {
        if (!text.isEmpty())
            m_lastCall = text;
    });
    connect(&m_practice, &QTimer::timeout, this, [this] { speak(currentText()); });
    // A new record set (another pattern) ends practice.
    connect(&caller.steps(), &DataSource::aboutToRefresh, this, &FigureCalls::stopPractice);
}

QString FigureCalls::currentText() const
{
    bool ok = false;
    const QVariant v = m_caller.steps().field(TextSpoken, &ok);
    return ok && !v.isNull() ? v.toString() : QString();
}

void FigureCalls::speak(const QString &text)
{
    if (text.isEmpty())
        return;
    if (VoiceEngine *voice = m_caller.voice())
        voice->speak(text, CallingEngine::SpeakFlags);
    m_lastCall = text;
    emit m_caller.engine().statusTextChanged(text);
}

void FigureCalls::announce()
{
    stopPractice();
    const QString text = currentText();
    m_caller.engine().announceCurrent();
    if (!text.isEmpty()) {
        m_lastCall = text;
        emit m_caller.engine().statusTextChanged(text);
    }
}

void FigureCalls::repeatLast()
{
    if (!m_lastCall.isEmpty())
        speak(m_lastCall);
}

bool FigureCalls::callRow(int row)
{
    DataSource &steps = m_caller.steps();
    if (!steps.hasRecordSet() || row < 0 || row >= steps.rowCount())
        return false;
    steps.moveTo(row);
    speak(currentText());
    return true;
}

void FigureCalls::step(int delta)
{
    stopPractice();
    // Stepping leaves the schedule: calling stops where the pilot is.
    m_caller.engine().stopCalling();
    DataSource &steps = m_caller.steps();
    if (!steps.hasRecordSet() || steps.rowCount() == 0)
        return;
    int row = steps.currentRow();
    if (row < 0)
        row = delta < 0 ? steps.rowCount() : -1;
    callRow(qBound(0, row + delta, steps.rowCount() - 1));
}

void FigureCalls::stepBack()
{
    step(-1);
}

void FigureCalls::stepForward()
{
    step(+1);
}

void FigureCalls::practise()
{
    if (isPractising()) {
        stopPractice();
        return;
    }
    DataSource &steps = m_caller.steps();
    if (!steps.hasRecordSet() || steps.currentRow() < 0)
        return;
    m_caller.engine().stopCalling();
    bool ok = false;
    double seconds = DefaultPractiseSeconds;
    if (const auto d = schedule::numberOf(steps.field(Duration, &ok)); ok && d && std::isfinite(*d) && *d >= 1)
        seconds = std::min(*d, LongestPracticeSeconds);
    m_practice.start(int(std::lround(seconds * 1000)));
    speak(currentText());
}

void FigureCalls::stopPractice()
{
    m_practice.stop();
}

} // namespace vantoro::controls
