/*
 * Turns commands and the one-second tick into spoken figures and reports the result as one state
 * snapshot. Announcing, stepping, practising and teaching meet in callRow(), which moves the
 * steps, speaks and records the row said last. Scheduled calls are spoken by the engine instead;
 * tick() drives it and learns of a call through stepCalled. publish() rebuilds the snapshot from
 * the engine, the step rows and the fields here, so those fields must be set before it runs.
 */
#include "patterncore/callingcommands.h"

#include "patterncore/callingengine.h"
#include "patterncore/callingschedule.h"
#include "patterncore/datasource.h"
#include "patterncore/patterncaller.h"
#include "patterncore/patternqueries.h"
#include "patterncore/patternselection.h"

#include <QDebug>
#include <algorithm>
#include <cmath>

using namespace vantoro::speech;

namespace vantoro::patterncore {

namespace {
/// Longest practice interval, so a wild duration cannot stall the timer.
constexpr double LongestPracticeSeconds = 3600;

// The range check comes before the cast because converting a double that does not fit an int is
// undefined. Rounding goes down: 12.9 gives 12 and -0.5 gives -1.
int wholeSeconds(const std::optional<double> &n, int otherwise)
{
    if (!n || !std::isfinite(*n) || std::abs(*n) > 1e9)
        return otherwise;
    return int(std::floor(*n));
}

/// Shows the picture `number` in `diagram`; unless `reread`, a diagram that
/// shows it already is left as it is.
void showDiagram(DataSource &diagram, qint16 number, bool reread)
{
    // The query text identifies the picture on show, so moving between steps that share a picture
    // needs no refresh.
    const QString query = queries::onePicture(number);
    if (!reread && diagram.hasRecordSet() && diagram.recordSource() == query)
        return;
    diagram.setRecordSource(query);
    diagram.refresh();
}
} // namespace

CallingCommands::CallingCommands(PatternCaller &caller, QObject *parent) : QObject(parent), m_caller(caller)
{
    qRegisterMetaType<CallingState>();
    // What the schedule says: the call and the status text.
    connect(&caller.engine(), &CallingEngine::stepCalled, this, [this](const QString &text) {
        m_state.statusText = text;
        ++m_state.statusSerial;
        // An empty call still changes the status text but leaves the last call alone, so Repeat
        // keeps something to say. The engine stores its spoken text before it emits, so
        // lastSpoken() belongs to this very call.
        if (!text.isEmpty()) {
            m_state.lastCallText = text;
            m_lastCallSpoken = m_caller.engine().lastSpoken();
        }
        // Set for an empty call too: tick() must record that the step was taken even if nothing
        // was heard.
        m_tickCalled = true;
    });
    // A coarse timer of 20 s or more fires on a whole second, up to a second
    // early: a long figure's repeat would come before its time.
    m_practice.setTimerType(Qt::PreciseTimer);
    connect(&m_practice, &QTimer::timeout, this, [this] {
        if (const Step *practised = stepAt(m_lastCalled))
            speak(practised->text);
        publish();
    });
    // Another pattern's steps: nothing of them has been said yet.
    connect(&caller.steps(), &DataSource::refreshed, this, [this] {
        m_practice.stop();
        if (m_mode == CallingState::Mode::Practising)
            m_mode = CallingState::Mode::Idle;
        m_lastCalled = -1;
        m_resumeAfter = -1;
        m_finished = false;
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

const Step *CallingCommands::stepAt(int row) const
{
    const QVector<Step> &steps = m_caller.engine().steps();
    return row >= 0 && row < steps.size() ? &steps.at(row) : nullptr;
}

qint16 CallingCommands::diagramAt(int row) const
{
    const Step *step = stepAt(row);
    return step ? step->pictureNumber : 0;
}

// Takes the last step's start plus its duration and scales the sum by the speed: a start of 90 and
// a duration of 30 make 120 before scaling. A missing or non-finite duration counts as 0; without
// steps or a usable start the result is 0, meaning unknown.
int CallingCommands::flightSeconds() const
{
    const QVector<Step> &steps = m_caller.engine().steps();
    if (steps.isEmpty())
        return 0;
    const Step &last = steps.last();
    if (!last.startSecond)
        return 0;
    const double duration = last.duration.value_or(0);
    const double end = *last.startSecond + (std::isfinite(duration) ? duration : 0);
    if (!std::isfinite(end) || std::abs(end) > 1e9)
        return 0;
    return int(
        schedule::scaleStartSecond(float(end), schedule::speedFactor(m_caller.appState().speedPercent)));
}

// The schedule's end sets m_lastCalled to -1, so the row it called last is then found in
// m_finishedRow, as long as m_finished holds.
int CallingCommands::saidLast() const
{
    if (m_lastCalled >= 0)
        return m_lastCalled;
    return m_finished ? m_finishedRow : -1;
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
    // The rows may have become fewer since the last call; a stale index must not reach the state
    // or the diagrams.
    if (m_lastCalled >= count)
        m_lastCalled = -1;

    CallingState s;
    // A running engine takes precedence over m_mode, which holds only idle, practising or
    // teaching.
    s.mode = engine.isCalling() ? CallingState::Mode::Calling : m_mode;
    s.figureCount = count;
    s.lastCalledRow = m_lastCalled;
    if (s.isCalling())
        s.nextRow = steps.currentRow(); // the step the schedule waits for
    else if (m_lastCalled < 0)
        s.nextRow = baseRow();
    else
        s.nextRow = m_lastCalled + 1 < count ? m_lastCalled + 1 : -1;
    if (!m_finished)
        m_finishedRow = -1;
    s.finishedRow = m_finished ? m_finishedRow : -1;
    // The figure said last: after the end, the schedule's last one.
    const int said = s.lastCalledRow >= 0 ? s.lastCalledRow : s.finishedRow;
    const Step *last = stepAt(said);
    const Step *next = stepAt(s.nextRow);
    s.lastFigureText = last ? last->text : QString();
    s.nextFigureText = next ? next->text : QString();
    s.lastDiagram = diagramAt(said);
    s.nextDiagram = diagramAt(s.nextRow);
    if (s.isCalling()) {
        s.nextDueSecond = next ? wholeSeconds(next->dueSecond, -1) : -1;
        s.lastDueSecond = last ? wholeSeconds(last->dueSecond, 0) : 0;
        s.elapsedSeconds = engine.elapsedSeconds();
        s.flightSeconds = flightSeconds();
    } else if (s.finishedRow >= 0) {
        s.lastDueSecond = last ? wholeSeconds(last->dueSecond, 0) : 0;
        // The engine no longer counts after its last call, so the seconds ticked since are added.
        // Ending at 90 of 120 leaves 30; ten ticks later this shows 100 elapsed and 20 left.
        s.elapsedSeconds = engine.elapsedSeconds() + m_finishCounted;
        // The sum of elapsed and remaining seconds is a lower bound, so a speed changed after the
        // end cannot make the total shorter than the countdown.
        s.flightSeconds = qMax(flightSeconds(), s.elapsedSeconds + m_finishSecondsLeft);
        s.finishSecondsLeft = m_finishSecondsLeft;
    }
    // Rounds milliseconds to the nearest second: 9600 shows 10, 9400 shows 9.
    if (s.mode == CallingState::Mode::Practising && m_practice.isActive())
        s.practiseSecondsLeft = int((m_practice.remainingTime() + 500) / 1000);
    // These values live in m_state itself and the whole of it is replaced below, so a field
    // written there directly must be carried over here or it is lost.
    s.statusText = m_state.statusText;
    s.statusSerial = m_state.statusSerial;
    s.lastCallText = m_state.lastCallText;
    s.notice = m_notice;
    m_notice.clear();
    s.finished = m_finished;
    s.scheduledCalls = m_scheduledCalls;

    // The diagrams show what was said last and what comes next. A call of
    // the schedule reads both anew; after its last step the next one is none.
    if (m_scheduledRow) {
        showDiagram(m_caller.currentDiagram(), diagramAt(*m_scheduledRow), true);
        showDiagram(m_caller.nextDiagram(), s.isCalling() ? s.nextDiagram : qint16(0), true);
        m_scheduledRow.reset();
    } else if (s.lastCalledRow >= 0) {
        showDiagram(m_caller.currentDiagram(), s.lastDiagram, false);
        showDiagram(m_caller.nextDiagram(), s.nextDiagram, false);
    }
    // Stored before the signal goes out, so a slot that asks state() sees the same values it was
    // passed.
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
    // A row out of range changes nothing and publishes nothing, so callers pass a row they have
    // already checked or bounded.
    if (row < 0 || row >= steps.rowCount())
        return;
    steps.moveTo(row);
    m_lastCalled = row;
    m_resumeAfter = row;
    m_finished = false;
    const Step *called = stepAt(row);
    speak(called ? called->text : QString());
    // What may be asked for next is rendered while this figure is flown: its
    // own call again (practice repeats it), the next and the one before.
    if (VoiceEngine *voice = m_caller.voice()) {
        // Neighbours beyond either end have no step and are skipped. The flags are those speak()
        // uses for the call itself.
        for (const int near : {row, row + 1, row - 1}) {
            if (const Step *step = stepAt(near); step && !step->text.isEmpty())
                voice->prepare(step->text, CallingEngine::SpeakFlags | VoiceEngine::FadeOut);
        }
    }
    publish();
}

void CallingCommands::tick()
{
    CallingEngine &engine = m_caller.engine();
    if (!engine.isCalling()) {
        // The last figure is flown to its end, and practice counts down to
        // its next call: the board shows the seconds.
        if (m_finished && m_finishSecondsLeft > 0) {
            --m_finishSecondsLeft;
            ++m_finishCounted;
            publish();
        } else if (m_mode == CallingState::Mode::Practising) {
            publish();
        }
        return;
    }
    // Read before the engine ticks, because a call moves the rows on to the next step, or back to
    // the first after the last one.
    const int row = m_caller.steps().currentRow();
    m_tickCalled = false;
    engine.tick();
    if (m_tickCalled) {
        // After the last step the flight is over: ready for the next.
        m_lastCalled = engine.isCalling() ? row : -1;
        m_finished = !engine.isCalling();
        if (m_finished) {
            m_finishedRow = row;
            m_finishCounted = 0;
            // What is left of the last figure, counted down by later ticks; it is held at 0 when
            // the flight's length is unknown or already passed.
            m_finishSecondsLeft = qMax(0, flightSeconds() - engine.elapsedSeconds());
        }
        m_scheduledRow = row;
        // Kept after the last step as well: with 8 rows, row 7 makes Continue look for row 8 and
        // report that no figure is left.
        m_resumeAfter = row;
        ++m_scheduledCalls;
    }
    publish();
}

void CallingCommands::startStop(const QString &choice, int speedPercent)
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
    // A new start calls from the first step; a stop leaves Continue its step.
    if (!m_caller.engine().isCalling())
        m_resumeAfter = -1;
    else
        cutOffCall();
    m_caller.engine().startStopCalling(speedPercent);
    // Cleared on a stop too, while m_resumeAfter survives: stepping then begins at the current
    // row, but Continue still knows where calling broke off.
    m_lastCalled = -1;
    m_finished = false;
    publish();
}

void CallingCommands::cutOffCall()
{
    if (VoiceEngine *voice = m_caller.voice())
        voice->cutOff();
}

// The last spoken text is not cleared, so Repeat still works after a reset.
void CallingCommands::reset()
{
    m_practice.stop();
    m_mode = CallingState::Mode::Idle;
    cutOffCall();
    m_caller.engine().reset();
    m_lastCalled = -1;
    m_resumeAfter = -1;
    m_finished = false;
    publish();
}

// Unlike reset(), this publishes nothing and leaves the record of what was said last as it is.
void CallingCommands::stop()
{
    m_practice.stop();
    m_mode = CallingState::Mode::Idle;
    cutOffCall();
    m_caller.engine().stopCalling();
}

void CallingCommands::announce()
{
    const int said = saidLast();
    announceRow(said >= 0 ? said : baseRow());
}

void CallingCommands::announceCurrentStep()
{
    announceRow(baseRow());
}

void CallingCommands::announceRow(int row)
{
    // Only practice is ended here. A teach run keeps its mode, so announcing a step does not break
    // it off.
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
    // Speaks directly rather than through speak(), which would replace the text for display with
    // the marked-up one.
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
    const int said = saidLast();
    // With nothing said yet, either direction calls the base row itself. Otherwise the ends hold:
    // with 8 rows, a step forward from row 7 says row 7 again.
    callRow(said < 0 ? baseRow() : qBound(0, said + delta, count - 1));
}

void CallingCommands::continueCalling()
{
    if (m_mode == CallingState::Mode::Teaching) {
        qInfo().noquote() << "Ignored Continue during a teach run.";
        publish();
        return;
    }
    // Nothing chosen yet: the rows hold every pattern's steps.
    const QString chosen = m_caller.loadedChoice();
    if (!requirePattern(chosen.isEmpty() ? selection::Prompt : chosen))
        return;
    const int count = m_caller.steps().hasRecordSet() ? m_caller.steps().rowCount() : 0;
    // The row after the one said last, so 2 resumes at 3; with nothing said it is the current row
    // itself.
    const int row = m_resumeAfter >= 0 ? m_resumeAfter + 1 : baseRow();
    if (row < 0 || row >= count) {
        tellPilot(count == 0 ? QStringLiteral("No figures to call")
                             : QStringLiteral("No figure left to call"));
        return;
    }
    m_practice.stop();
    m_mode = CallingState::Mode::Idle;
    m_finished = false;
    // The engine sets its count one second before the step's due second, 44 for a step due at 45,
    // so the tick that follows makes the call without waiting.
    if (!m_caller.engine().resumeAt(row, m_caller.appState().speedPercent)) {
        publish();
        return;
    }
    // The figure's call at once, as its second's tick would give it.
    tick();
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
    const int said = saidLast();
    const int row = said >= 0 ? said : baseRow();
    if (row < 0)
        return;
    m_caller.engine().stopCalling();
    double seconds = DefaultPractiseSeconds;
    const Step *practised = stepAt(row);
    // A missing, non-finite or sub-second duration keeps the default, so 0.5 repeats every 10
    // seconds, 12.5 every 12.5, and 7200 is cut to 3600.
    if (const auto d = practised ? practised->duration : std::nullopt; d && std::isfinite(*d) && *d >= 1)
        seconds = std::min(*d, LongestPracticeSeconds);
    // Mode and timer are set before callRow(), whose publish() then already reports practice and
    // the seconds left.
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

// Publishes nothing itself; the new mode goes out with the next publish(), such as that of the
// first teachCall().
bool CallingCommands::beginTeaching()
{
    const DataSource &steps = m_caller.steps();
    if (!steps.hasRecordSet() || steps.rowCount() == 0)
        return false;
    m_practice.stop();
    m_caller.engine().reset();
    m_mode = CallingState::Mode::Teaching;
    m_lastCalled = -1;
    m_resumeAfter = -1;
    m_finished = false;
    return true;
}

void CallingCommands::teachCall(int row)
{
    if (m_mode == CallingState::Mode::Teaching)
        callRow(row);
}

void CallingCommands::endTeaching(const QString &note)
{
    // Outside a teach run the steps and the record of calls stay untouched; only the note, if
    // there is one, takes effect.
    if (m_mode == CallingState::Mode::Teaching) {
        m_mode = CallingState::Mode::Idle;
        m_caller.steps().moveFirst();
        m_lastCalled = -1;
        m_resumeAfter = -1;
    }
    if (!note.isEmpty()) {
        m_state.statusText = note;
        ++m_state.statusSerial;
    }
    publish();
}

void CallingCommands::tellPilot(const QString &note)
{
    // With IsXml masked out the note is spoken as plain text, so characters such as < in it are
    // not taken for markup. m_lastCallSpoken is left alone.
    if (VoiceEngine *voice = m_caller.voice())
        voice->speak(note,
                     (CallingEngine::SpeakFlags & ~unsigned(VoiceEngine::IsXml)) | VoiceEngine::FadeOut);
    m_notice = note;
    m_state.statusText = note;
    ++m_state.statusSerial;
    publish();
}

void CallingCommands::showNote(const QString &note)
{
    m_state.statusText = note;
    ++m_state.statusSerial;
    publish();
}

} // namespace vantoro::patterncore
