#include "patterncore/patterncaller.h"

#include <QRegularExpression>

#include "core/monotonicticker.h"
#include "patterncore/callingcommands.h"
#include "patterncore/callingengine.h"
#include "patterncore/datasource.h"
#include "patterncore/patternqueries.h"
#include "patterncore/patternselection.h"
#include "patterncore/steprows.h"

#include <QRegularExpression>

using namespace vantoro::core;
using namespace vantoro::speech;

namespace vantoro::patterncore {

PatternCaller::PatternCaller(AppState &state, QObject *parent)
    : QObject(parent), m_state(state),
      // Their object names are those of the window's data controls.
      m_steps(new DataSource(QStringLiteral("Data1"), this)),
      m_pictureList(new DataSource(QStringLiteral("Data2"), this)),
      m_currentDiagram(new DataSource(QStringLiteral("Data3"), this)),
      m_nextDiagram(new DataSource(QStringLiteral("Data4"), this)),
      m_engine(new CallingEngine(state, *m_steps, this)), m_commands(new CallingCommands(*this, this)),
      m_tickTimer(new MonotonicTicker(1000, this))
{
    connect(m_engine, &CallingEngine::scheduleNotSaved, this, &PatternCaller::scheduleNotSaved);
    connect(m_engine, &CallingEngine::scheduleSaved, this, &PatternCaller::scheduleSaved);

    m_tickTimer->setObjectName(QStringLiteral("Timer1"));
    connect(m_tickTimer, &MonotonicTicker::tick, m_commands, &CallingCommands::tick);
    // The seconds of a schedule count from its start: the tick starts again
    // then, so ticks that fell due before (while the window was busy) are not
    // counted, and the first call comes one second after Start.
    connect(m_engine, &CallingEngine::callingStarted, this, [this] {
        if (m_tickTimer->isActive())
            m_tickTimer->start();
    });
    m_tickTimer->start();
}

PatternCaller::~PatternCaller()
{
    m_commands->stop();
}

void PatternCaller::setLockWait(int ms)
{
    m_steps->setLockWait(ms);
    m_pictureList->setLockWait(ms);
    // A diagram is read while a step is called: it waits less, so that the
    // call is not held up.
    m_currentDiagram->setLockWait(qMin(ms, DiagramLockWaitMs));
    m_nextDiagram->setLockWait(qMin(ms, DiagramLockWaitMs));
}

QStringList PatternCaller::open(const QString &path, const Report &report)
{
    setLockWait(DataSource::LockWaitMs);
    // Each step that fails is reported; once one has found the file locked
    // by another program, the steps after it do not wait for the lock again
    // until finishLoad().
    auto refreshed = [&](DataSource &source) {
        if (source.refresh())
            return true;
        const patternerror::Failure failure = source.lastError();
        report(failure);
        if (failure.number == patternerror::DatabaseBusy)
            setLockWait(0);
        return false;
    };
    m_steps->setDatabaseName(path);
    m_steps->setRecordSource(queries::DistinctNames);
    QStringList names;
    // Without the names' record set there is nothing to list, and nothing more to report.
    if (refreshed(*m_steps))
        names = steprows::patternNames(*m_steps, report);
    m_steps->setRecordSource(queries::AllSteps);
    refreshed(*m_steps);
    m_pictureList->setDatabaseName(path);
    m_pictureList->setRecordSource(queries::PictureLibrary);
    refreshed(*m_pictureList);
    m_currentDiagram->setDatabaseName(path);
    m_nextDiagram->setDatabaseName(path);
    m_patternNames = names;
    m_loadedChoice.clear();
    return names;
}

void PatternCaller::finishLoad()
{
    setLockWait(DataSource::LockWaitMs);
}

void PatternCaller::close()
{
    m_steps->close();
    m_pictureList->close();
    m_currentDiagram->close();
    m_nextDiagram->close();
    m_commands->stop();
}

QStringList PatternCaller::startVoice(const VoiceFactory &factory)
{
    m_engine->setVoice(nullptr);
    m_voice.reset();
    if (factory) {
        std::unique_ptr<VoiceEngine> voice = factory();
        if (voice && voice->isAvailable())
            m_voice = std::move(voice);
    }
    m_engine->setVoice(m_voice.get());
    if (!m_voice)
        return {};
    // By design the engine's last voice is not offered.
    QStringList offered = m_voice->voiceDescriptions();
    if (!offered.isEmpty())
        offered.removeLast();
    return offered;
}

bool PatternCaller::isUsEnglish(const QString &description)
{
    static const QRegularExpression us(
        QStringLiteral("\\bEnglish\\b.*\\b(America|American|US|USA|United States)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return us.match(description).hasMatch() ||
           description.contains(QLatin1String("en-US"), Qt::CaseInsensitive);
}

int PatternCaller::startingVoice(const QStringList &offered, const QString &remembered)
{
    if (offered.isEmpty())
        return -1;
    if (!remembered.isEmpty() && offered.contains(remembered))
        return int(offered.indexOf(remembered));
    for (int i = 0; i < offered.size(); ++i) {
        if (isUsEnglish(offered.at(i)))
            return i;
    }
    // A first voice named "LH Michael" is passed over for the second, when
    // there is one, so that calling does not start with it.
    if (offered.first() == QLatin1String("LH Michael") && offered.size() > 1)
        return 1;
    return 0;
}

void PatternCaller::selectVoice(int index)
{
    if (m_voice && index >= 0)
        m_voice->selectVoice(index);
}

void PatternCaller::setVoiceVolume(int percent)
{
    if (m_voice)
        m_voice->setVolume(percent);
}

void PatternCaller::setOutputFormat(int formatType)
{
    if (m_voice)
        m_voice->setOutputFormat(formatType);
}

bool PatternCaller::choosePattern(const QString &choice)
{
    if (!selection::selectPattern(*m_steps, choice))
        return false;
    m_loadedChoice = choice;
    return true;
}

selection::StartChoice PatternCaller::startChoice(const QString &text) const
{
    return selection::startChoice(text, m_loadedChoice, m_patternNames);
}

void PatternCaller::setSpeed(int speedPercent)
{
    m_state.speedPercent = qint16(speedPercent);
    const patternerror::Failure unsaved = m_engine->changeSpeed(speedPercent);
    if (unsaved.isFailure())
        emit scheduleNotSaved(unsaved);
    else
        emit scheduleSaved();
}

} // namespace vantoro::patterncore
