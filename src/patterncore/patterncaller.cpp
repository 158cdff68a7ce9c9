#include "patterncaller.h"

#include "callingengine.h"
#include "callingschedule.h"
#include "datasource.h"
#include "monotonicticker.h"
#include "patternqueries.h"
#include "patternselection.h"


namespace vantoro {

PatternCaller::PatternCaller(AppState &state, QObject *parent)
    : QObject(parent), m_state(state),
      // The connection names stay those of the window's data controls.
      m_steps(new DataSource(QStringLiteral("Data1"), this)),
      m_pictureList(new DataSource(QStringLiteral("Data2"), this)),
      m_currentDiagram(new DataSource(QStringLiteral("Data3"), this)),
      m_nextDiagram(new DataSource(QStringLiteral("Data4"), this)),
      m_engine(new CallingEngine(state, *m_steps, *m_currentDiagram, *m_nextDiagram, this)),
      m_tickTimer(new MonotonicTicker(1000, this))
{
    m_tickTimer->setObjectName(QStringLiteral("Timer1"));
    connect(m_tickTimer, &MonotonicTicker::tick, m_engine, &CallingEngine::tick);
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
    m_engine->stopCalling();
}

QStringList PatternCaller::open(const QString &path, const Report &report)
{
    m_steps->setDatabaseName(path);
    m_steps->setRecordSource(queries::DistinctNames);
    if (!m_steps->refresh())
        report(m_steps->lastError());
    const QStringList names = selection::readPatternNames(*m_steps, report);
    m_steps->setRecordSource(queries::AllSteps);
    if (!m_steps->refresh())
        report(m_steps->lastError());
    m_pictureList->setDatabaseName(path);
    m_pictureList->setRecordSource(queries::PictureLibrary);
    if (!m_pictureList->refresh())
        report(m_pictureList->lastError());
    m_currentDiagram->setDatabaseName(path);
    m_nextDiagram->setDatabaseName(path);
    return names;
}

void PatternCaller::close()
{
    m_steps->close();
    m_pictureList->close();
    m_currentDiagram->close();
    m_nextDiagram->close();
    m_engine->stopCalling();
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

int PatternCaller::startingVoice(const QStringList &offered)
{
    if (offered.isEmpty())
        return -1;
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

void PatternCaller::setOutputFormat(int formatType)
{
    if (m_voice)
        m_voice->setOutputFormat(formatType);
}

bool PatternCaller::choosePattern(const QString &choice)
{
    return selection::selectPattern(*m_steps, choice);
}

void PatternCaller::setSpeed(int sliderValue)
{
    m_state.SpeedPercent = qint16(sliderValue);
    schedule::rescaleSchedule(*m_steps, sliderValue);
}

} // namespace vantoro
