#include "patterncore/callingcommands.h"

#include "core/valueforms.h"
#include "patterncore/callingengine.h"
#include "patterncore/callingschedule.h"
#include "patterncore/datasource.h"
#include "patterncore/patterncaller.h"
#include "patterncore/patternqueries.h"
#include "patterncore/patternselection.h"

#include <QDebug>
#include <algorithm>
#include <cmath>

namespace vantoro {

namespace {
const QString TextSpoken = QStringLiteral("Text_Spoken");
const QString PictureNum = QStringLiteral("Picture_Num");
const QString Duration = QStringLiteral("Duration");
const QString StartSec = QStringLiteral("Start_Sec");
const QString VarStartSec = QStringLiteral("Var_Start_Sec");
/// Longest practice interval, so a wild duration cannot stall the timer.
constexpr double LongestPracticeSeconds = 3600;

int wholeSeconds(const QVariant &v, int otherwise)
{
    const auto n = schedule::numberOf(v);
    if (!n || !std::isfinite(*n) || std::abs(*n) > 1e9)
        return otherwise;
    return int(std::floor(*n));
}

/// Loads the picture `number` into `diagram` unless it shows it already.
void showDiagram(DataSource &diagram, qint16 number)
{
    const QString query = queries::onePicture(number);
    if (diagram.hasRecordSet() && diagram.recordSource() == query)
        return;
    diagram.setRecordSource(query);
    diagram.refresh();
}
} // namespace

CallingCommands::CallingCommands(PatternCaller &caller, QObject *parent) : QObject(parent), m_caller(caller)
{
    qRegisterMetaType<CallingState>();
    // What the schedule says: the call and the status text.
    connect(&caller.engine(), &CallingEngine::statusTextChanged, this, [this](const QString &text) {
        m_state.statusText = text;
        ++m_state.statusSerial;
        if (!text.isEmpty()) {
            m_state.lastCallText = text;
            m_lastCallSpoken = m_caller.engine().lastSpoken();
        }
        m_tickCalled = true;
    });
    connect(&m_practice, &QTimer::timeout, this, [this] {
        if (m_lastCalled >= 0)
            speak(valueAt(m_lastCalled, TextSpoken).toString());
        publish();
    });
    // Another pattern's steps: nothing of them has been said yet.
    connect(&caller.steps(), &DataSource::refreshed, this, [this] {
        m_practice.stop();
        if (m_mode == CallingState::Mode::Practising)
            m_mode = CallingState::Mode::Idle;
        m_lastCalled = -1;
        publish();
    });
}

bool CallingCommands::requirePattern(const QString &choice)
{
    if (choice == selection::Prompt || choice == selection::AllPatterns ||
        m_caller.startChoice(choice) == selection::StartChoice::NoPattern) {
        emit patternChoiceMissing();
        return false;
    }
    return true;
}

QVariant CallingCommands::valueAt(int row, const QString &field) const
{
    const DataSource &steps = m_caller.steps();
    const int column = steps.fieldIndex(field);
    if (!steps.hasRecordSet() || row < 0 || row >= steps.rowCount() || column < 0)
        return {};
    return steps.value(row, column);
}

qint16 CallingCommands::diagramAt(int row) const
{
    const auto n = schedule::numberOf(valueAt(row, PictureNum));
    return n ? valueforms::toInt16(*n).value_or(0) : 0;
}

int CallingCommands::flightSeconds() const
{
    const int last = m_caller.steps().hasRecordSet() ? m_caller.steps().rowCount() - 1 : -1;
    if (last < 0)
        return 0;
    const auto start = schedule::numberOf(valueAt(last, StartSec));
    if (!start)
        return 0;
    const double duration = schedule::numberOf(valueAt(last, Duration)).value_or(0);
    const double end = *start + (std::isfinite(duration) ? duration : 0);
    if (!std::isfinite(end) || std::abs(end) > 1e9)
        return 0;
    return int(
        schedule::scaleStartSecond(float(end), schedule::speedFactor(m_caller.appState().speedPercent)));
}

int CallingCommands::baseRow() const
{
    const DataSource &steps = m_caller.steps();
    if (!steps.hasRecordSet() || steps.rowCount() == 0)
        return -1;
    const int current = steps.currentRow();
    return current >= 0 ? current : 0;
}

void CallingCommands::publish()
{
    const DataSource &steps = m_caller.steps();
    const CallingEngine &engine = m_caller.engine();
    const int count = steps.hasRecordSet() ? steps.rowCount() : 0;
    if (m_lastCalled >= count)
        m_lastCalled = -1;

    CallingState s;
    s.mode = engine.isCalling() ? CallingState::Mode::Calling : m_mode;
    s.figureCount = count;
    s.lastCalledRow = m_lastCalled;
    if (s.isCalling())
        s.nextRow = steps.currentRow(); // the step the schedule waits for
    else if (m_lastCalled < 0)
        s.nextRow = baseRow();
    else
        s.nextRow = m_lastCalled + 1 < count ? m_lastCalled + 1 : -1;
    s.lastFigureText = valueAt(s.lastCalledRow, TextSpoken).toString();
    s.nextFigureText = valueAt(s.nextRow, TextSpoken).toString();
    s.lastDiagram = diagramAt(s.lastCalledRow);
    s.nextDiagram = diagramAt(s.nextRow);
    if (s.isCalling()) {
        s.nextDueSecond = s.nextRow >= 0 ? wholeSeconds(valueAt(s.nextRow, VarStartSec), -1) : -1;
        s.lastDueSecond = s.lastCalledRow >= 0 ? wholeSeconds(valueAt(s.lastCalledRow, VarStartSec), 0) : 0;
        s.elapsedSeconds = engine.elapsedSeconds();
        s.flightSeconds = flightSeconds();
    }
    s.statusText = m_state.statusText;
    s.statusSerial = m_state.statusSerial;
    s.lastCallText = m_state.lastCallText;

    // The diagrams show what was said last and what comes next.
    if (s.lastCalledRow >= 0) {
        showDiagram(m_caller.currentDiagram(), s.lastDiagram);
        showDiagram(m_caller.nextDiagram(), s.nextDiagram);
    }
    m_state = s;
    emit stateChanged(m_state);
}

void CallingCommands::speak(const QString &text)
{
    if (text.isEmpty())
        return;
    // A command's call cuts off what is being said with a fade: no click.
    if (VoiceEngine *voice = m_caller.voice())
        voice->speak(text, CallingEngine::SpeakFlags | VoiceEngine::FadeOut);
    m_state.statusText = text;
    m_state.lastCallText = text;
    m_lastCallSpoken = text;
    ++m_state.statusSerial;
}

void CallingCommands::callRow(int row)
{
    DataSource &steps = m_caller.steps();
    if (row < 0 || row >= steps.rowCount())
        return;
    steps.moveTo(row);
    m_lastCalled = row;
    speak(valueAt(row, TextSpoken).toString());
    publish();
}

void CallingCommands::tick()
{
    CallingEngine &engine = m_caller.engine();
    if (!engine.isCalling())
        return;
    const int row = m_caller.steps().currentRow();
    m_tickCalled = false;
    engine.tick();
    if (m_tickCalled) {
        // After the last step the flight is over: ready for the next.
        m_lastCalled = engine.isCalling() ? row : -1;
    }
    publish();
}

void CallingCommands::startStop(const QString &choice, int speedSliderValue)
{
    // During a teach run Start/Stop is the run's Stop; calling does not start.
    if (m_mode == CallingState::Mode::Teaching) {
        endTeaching();
        return;
    }
    if (!requirePattern(choice))
        return;
    m_practice.stop();
    m_mode = CallingState::Mode::Idle;
    if (m_caller.engine().isCalling())
        cutOffCall();
    m_caller.engine().startStopCalling(speedSliderValue);
    m_lastCalled = -1;
    publish();
}

void CallingCommands::cutOffCall()
{
    if (VoiceEngine *voice = m_caller.voice())
        voice->cutOff();
}

void CallingCommands::reset()
{
    m_practice.stop();
    m_mode = CallingState::Mode::Idle;
    cutOffCall();
    m_caller.engine().reset();
    m_lastCalled = -1;
    publish();
}

void CallingCommands::stop()
{
    m_practice.stop();
    m_mode = CallingState::Mode::Idle;
    cutOffCall();
    m_caller.engine().stopCalling();
}

void CallingCommands::announce()
{
    announceRow(m_lastCalled >= 0 ? m_lastCalled : baseRow());
}

void CallingCommands::announceCurrentStep()
{
    announceRow(baseRow());
}

void CallingCommands::announceRow(int row)
{
    if (m_mode == CallingState::Mode::Practising) {
        m_practice.stop();
        m_mode = CallingState::Mode::Idle;
    }
    m_caller.engine().stopCalling();
    if (row < 0) {
        publish();
        return;
    }
    callRow(row);
}

void CallingCommands::repeatLast()
{
    if (!m_lastCallSpoken.isEmpty()) {
        if (VoiceEngine *voice = m_caller.voice())
            voice->speak(m_lastCallSpoken, CallingEngine::SpeakFlags | VoiceEngine::FadeOut);
        ++m_state.statusSerial;
        m_state.statusText = m_state.lastCallText;
    }
    publish();
}

void CallingCommands::step(int delta)
{
    if (m_mode == CallingState::Mode::Teaching) {
        qInfo().noquote() << "Ignored a step during a teach run.";
        publish();
        return;
    }
    m_practice.stop();
    m_mode = CallingState::Mode::Idle;
    // Stepping leaves the schedule: calling stops where the pilot is.
    m_caller.engine().stopCalling();
    const int count = m_caller.steps().hasRecordSet() ? m_caller.steps().rowCount() : 0;
    if (count == 0) {
        publish();
        return;
    }
    callRow(m_lastCalled < 0 ? baseRow() : qBound(0, m_lastCalled + delta, count - 1));
}

void CallingCommands::stepForward()
{
    step(+1);
}

void CallingCommands::stepBack()
{
    step(-1);
}

void CallingCommands::practise()
{
    if (m_mode == CallingState::Mode::Practising) {
        stopPractice();
        return;
    }
    if (m_mode == CallingState::Mode::Teaching) {
        qInfo().noquote() << "Ignored practice during a teach run.";
        publish();
        return;
    }
    const int row = m_lastCalled >= 0 ? m_lastCalled : baseRow();
    if (row < 0)
        return;
    m_caller.engine().stopCalling();
    double seconds = DefaultPractiseSeconds;
    if (const auto d = schedule::numberOf(valueAt(row, Duration)); d && std::isfinite(*d) && *d >= 1)
        seconds = std::min(*d, LongestPracticeSeconds);
    m_mode = CallingState::Mode::Practising;
    m_practice.start(int(std::lround(seconds * 1000)));
    callRow(row);
}

void CallingCommands::stopPractice()
{
    if (m_mode != CallingState::Mode::Practising)
        return;
    m_practice.stop();
    m_mode = CallingState::Mode::Idle;
    publish();
}

bool CallingCommands::beginTeaching()
{
    const DataSource &steps = m_caller.steps();
    if (!steps.hasRecordSet() || steps.rowCount() == 0)
        return false;
    m_practice.stop();
    m_caller.engine().reset();
    m_mode = CallingState::Mode::Teaching;
    m_lastCalled = -1;
    return true;
}

void CallingCommands::teachCall(int row)
{
    if (m_mode == CallingState::Mode::Teaching)
        callRow(row);
}

void CallingCommands::endTeaching(const QString &note)
{
    if (m_mode == CallingState::Mode::Teaching) {
        m_mode = CallingState::Mode::Idle;
        m_caller.steps().moveFirst();
        m_lastCalled = -1;
    }
    if (!note.isEmpty()) {
        m_state.statusText = note;
        ++m_state.statusSerial;
    }
    publish();
}

void CallingCommands::showNote(const QString &note)
{
    m_state.statusText = note;
    ++m_state.statusSerial;
    publish();
}

} // namespace vantoro
