#include "speech/espeakvoice.h"

#include "audio/pcmoutput.h"
#include "speech/espeakengine.h"
#include "speech/pcmconverter.h"
#include "speech/speechformats.h"
#include "speech/speechmarkup.h"

using namespace vantoro::audio;

namespace vantoro::speech {

namespace {
// How much synthesized sound may wait ahead of the sink. Long texts are made
// only as fast as they are played, a stretch at a time.
constexpr qint64 QueueAheadUs = 500000;
// A synchronous speak gives up when playback stalls this long.
constexpr int StallMs = 3000;
} // namespace

EspeakVoice::EspeakVoice()
    : EspeakVoice(std::make_shared<PcmOutput>(speechformats::audioFormat(speechformats::Mono22kHz),
                                              PcmOutput::Options{PcmOutput::AnnouncementIdlePauseMs, true}))
{
}

EspeakVoice::EspeakVoice(std::shared_ptr<PcmOutput> output)
    : m_engine(EspeakEngine::instance()), m_output(std::move(output))
{
    const QAudioFormat current = m_output->format();
    if (current != speechformats::audioFormat(m_formatType))
        m_output->setFormat(speechformats::audioFormat(m_formatType));
    if (!m_engine.isAvailable())
        return;
    m_voices = m_engine.voices();
    m_worker = std::thread([this] { run(); });
}

EspeakVoice::~EspeakVoice()
{
    m_stopping = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.clear();
    }
    m_wake.notify_all();
    // Cuts off what is playing and wakes a worker that waits for room.
    m_output->purge();
    if (m_worker.joinable())
        m_worker.join();
}

bool EspeakVoice::isAvailable() const
{
    return m_engine.isAvailable();
}

QStringList EspeakVoice::voiceDescriptions() const
{
    QStringList names;
    for (const VoiceRecord &voice : m_voices)
        names.append(voice.name);
    return names;
}

bool EspeakVoice::selectVoice(int index)
{
    if (index < 0 || index >= m_voices.size())
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_voiceIndex = index;
    return true;
}

int EspeakVoice::selectedVoice() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_voiceIndex;
}

bool EspeakVoice::setOutputFormat(int formatType)
{
    if (!speechformats::isKnown(formatType))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (formatType != m_formatType) {
        m_formatType = formatType;
        m_requests.clear();
        m_output->setFormat(speechformats::audioFormat(formatType));
    }
    return true;
}

int EspeakVoice::outputFormat() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_formatType;
}

void EspeakVoice::setVolume(int percent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_chain.volume = qBound(0, percent, 100);
}

void EspeakVoice::setChainSettings(const VoiceChain::Settings &settings)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_chain = settings;
    m_chain.volume = qBound(0, settings.volume, 100);
}

VoiceChain::Settings EspeakVoice::chainSettings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_chain;
}

QString EspeakVoice::voiceIdentifier() const
{
    return m_voices.value(m_voiceIndex).identifier;
}

QString EspeakVoice::toSsml(const QString &text, unsigned flags)
{
    return (flags & IsXml) ? speechmarkup::sapiXmlToSsml(text) : speechmarkup::plainTextToSsml(text);
}

void EspeakVoice::speak(const QString &text, unsigned flags)
{
    if (!isAvailable())
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (flags & PurgeBeforeSpeak) {
        m_requests.clear();
        m_output->purge((flags & FadeOut) != 0);
    }
    if (text.isEmpty())
        return;
    Request request;
    request.ssml = toSsml(text, flags);
    request.voice = voiceIdentifier();
    request.format = speechformats::audioFormat(m_formatType);
    request.chain = m_chain;
    request.generation = m_output->generation();
    request.id = m_nextId++;
    m_requests.push_back(request);
    m_wake.notify_one();
    if (flags & Async)
        return;
    // Synchronous: wait until the text is synthesized (or cut off by someone
    // else), then until it has been played.
    while (m_finishedId < request.id && m_output->generation() == request.generation)
        m_done.wait_for(lock, std::chrono::milliseconds(50));
    lock.unlock();
    if (m_output->generation() == request.generation)
        m_output->waitForDrained(StallMs);
}

void EspeakVoice::cutOff()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
    m_output->purge(true);
}

SpeechAudio EspeakVoice::synthesize(const QString &text, unsigned flags) const
{
    SpeechAudio audio;
    QString voice;
    VoiceChain::Settings settings;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        audio.format = speechformats::audioFormat(m_formatType);
        voice = voiceIdentifier();
        settings = m_chain;
    }
    if (!isAvailable() || text.isEmpty())
        return audio;
    PcmConverter converter(m_engine.sampleRate(), audio.format);
    VoiceChain chain(m_engine.sampleRate(), settings);
    SynthesisEvents events;
    m_engine.synthesize(
        toSsml(text, flags), voice,
        [&](const qint16 *samples, int count) {
            const std::vector<qint16> processed = chain.process(samples, count);
            audio.pcm += converter.convert(processed.data(), int(processed.size()));
            return true;
        },
        &events);
    const std::vector<qint16> tail = chain.finish();
    audio.pcm += converter.convert(tail.data(), int(tail.size()));
    audio.pcm += converter.finish();
    audio.words = events.words;
    audio.marks = events.marks;
    return audio;
}

void EspeakVoice::run()
{
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_requests.empty(); });
            if (m_stopping)
                return;
            request = m_requests.front();
            m_requests.pop_front();
        }
        play(request);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finishedId = request.id;
        }
        m_done.notify_all();
    }
}

void EspeakVoice::play(const Request &request)
{
    const quint64 generation = request.generation;
    auto cutOff = [&] { return m_stopping || m_output->generation() != generation; };
    if (cutOff())
        return;
    PcmConverter converter(m_engine.sampleRate(), request.format);
    VoiceChain chain(m_engine.sampleRate(), request.chain);
    const qint64 ahead = request.format.bytesForDuration(QueueAheadUs);
    const bool complete =
        m_engine.synthesize(request.ssml, request.voice, [&](const qint16 *samples, int count) {
            const std::vector<qint16> processed = chain.process(samples, count);
            if (cutOff() || !m_output->enqueue(converter.convert(processed.data(), int(processed.size())),
                                               generation, false))
                return false;
            while (m_output->queuedBytes() > ahead) {
                if (cutOff())
                    return false;
                m_output->waitForQueueBelow(ahead, generation, 50);
            }
            return true;
        });
    if (complete) {
        const std::vector<qint16> tail = chain.finish();
        // The resampler's own end comes after the chain's tail.
        QByteArray last = converter.convert(tail.data(), int(tail.size()));
        last += converter.finish();
        m_output->enqueue(last, generation, true);
    }
}

VoiceFactory espeakVoiceFactory()
{
    return [] { return std::make_unique<EspeakVoice>(); };
}

} // namespace vantoro::speech
