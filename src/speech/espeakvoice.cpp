#include "speech/espeakvoice.h"

#include "audio/pcmoutput.h"
#include "speech/espeakengine.h"
#include "speech/loudness.h"
#include "speech/pcmconverter.h"
#include "speech/speechformats.h"
#include "speech/speechmarkup.h"

#include <algorithm>
#include <cmath>

using namespace vantoro::audio;

namespace vantoro::speech {

namespace {

// A synchronous speak gives up when playback stalls this long.
constexpr int StallMs = 3000;
// Calls rendered ahead that are kept, for the next call and a repeat.
constexpr int MaxRendered = 8;
constexpr qsizetype MaxRenderedBytes = 16 * 1024 * 1024;
constexpr int MaxToPrepare = 4;
// No sample of a call rendered whole goes above this, in dBFS.
constexpr double RenderedPeakDb = -1.1;

// The engine ends every text with about 0.3 s of silence. Of a call made
// whole, which the next call cuts off anyway, only a short tail is kept: the
// silence would otherwise count in its measured loudness, most of all in a
// one-word call's (a 0.4 s word reads 2 to 3 LU softer than it sounds).
void dropTrailingSilence(std::vector<qint16> &call, int sampleRate)
{
    const double threshold = 32768.0 * std::pow(10.0, loudness::SilenceDbfs / 20.0);
    constexpr int TailMs = 100;
    auto last = call.size();
    while (last > 0 && std::abs(int(call[last - 1])) <= threshold)
        --last;
    const size_t keep = last + size_t(sampleRate) * TailMs / 1000;
    if (last > 0 && keep < call.size())
        call.resize(keep);
}

// Resampling can lift a limited peak by a few tenths of a dB: the whole call
// comes down by that much.
void keepUnderPeak(QByteArray &pcm)
{
    auto *samples = reinterpret_cast<qint16 *>(pcm.data());
    const qsizetype count = pcm.size() / qsizetype(sizeof(qint16));
    int peak = 0;
    for (qsizetype i = 0; i < count; ++i)
        peak = qMax(peak, std::abs(int(samples[i])));
    const double ceiling = 32768.0 * std::pow(10.0, RenderedPeakDb / 20.0);
    if (peak <= ceiling)
        return;
    const double gain = ceiling / peak;
    for (qsizetype i = 0; i < count; ++i)
        samples[i] = qint16(std::lround(samples[i] * gain));
}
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
        m_toPrepare.clear();
        m_rendered.clear();
        m_renderedBytes = 0;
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

EspeakVoice::Request EspeakVoice::request(const QString &text, unsigned flags) const
{
    Request r;
    r.ssml = toSsml(text, flags);
    r.voice = voiceIdentifier();
    r.format = speechformats::audioFormat(m_formatType);
    r.chain = m_chain;
    // Everything the sound depends on; the text last, so that nothing in it
    // can be taken for another part.
    r.key = r.voice + QLatin1Char('\n') + QString::number(m_formatType) + QLatin1Char('\n') +
            QString::number(int(m_chain.highPass)) + QString::number(int(m_chain.leveller)) +
            QString::number(m_chain.volume) + QLatin1Char('\n') + r.ssml;
    return r;
}

const EspeakVoice::Rendered *EspeakVoice::rendered(const QString &key) const
{
    const auto found =
        std::find_if(m_rendered.begin(), m_rendered.end(), [&](const Rendered &r) { return r.key == key; });
    return found == m_rendered.end() ? nullptr : &*found;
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
    Request request = this->request(text, flags);
    // Heard now as it is: rendering it ahead is too late.
    m_toPrepare.erase(std::remove_if(m_toPrepare.begin(), m_toPrepare.end(),
                                     [&](const Request &r) { return r.key == request.key; }),
                      m_toPrepare.end());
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

void EspeakVoice::prepare(const QString &text, unsigned flags)
{
    if (!isAvailable() || text.isEmpty() || text.size() > MaxPreparedChars)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    Request wanted = request(text, flags);
    if (rendered(wanted.key))
        return;
    for (const Request &r : m_toPrepare) {
        if (r.key == wanted.key)
            return;
    }
    // Only the calls about to come are worth it.
    if (m_toPrepare.size() >= size_t(MaxToPrepare))
        m_toPrepare.pop_front();
    m_toPrepare.push_back(std::move(wanted));
    m_wake.notify_one();
}

bool EspeakVoice::isPrepared(const QString &text, unsigned flags) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return isAvailable() && rendered(request(text, flags).key) != nullptr;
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
    Request wanted;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        wanted = request(text, flags);
    }
    audio.format = wanted.format;
    if (isAvailable() && !text.isEmpty())
        render(wanted, audio, {}, 0);
    return audio;
}

bool EspeakVoice::render(const Request &request, SpeechAudio &audio, const std::function<bool()> &keepGoing,
                         qsizetype maxSamples) const
{
    std::vector<qint16> call;
    SynthesisEvents events;
    bool stopped = false;
    m_engine.synthesize(
        request.ssml, request.voice,
        [&](const qint16 *samples, int count) {
            call.insert(call.end(), samples, samples + count);
            stopped = (keepGoing && !keepGoing()) || (maxSamples > 0 && qsizetype(call.size()) > maxSamples);
            return !stopped;
        },
        &events);
    if (stopped)
        return false;
    dropTrailingSilence(call, m_engine.sampleRate());
    // A call whose markup asks for a volume of its own keeps it, relative to
    // the level the leveller gives.
    const bool trim = !request.ssml.contains(QLatin1String("<prosody volume="));
    const std::vector<qint16> processed =
        VoiceChain::processCall(m_engine.sampleRate(), request.chain, call, trim);
    PcmConverter converter(m_engine.sampleRate(), request.format);
    audio.format = request.format;
    audio.pcm = converter.convert(processed.data(), int(processed.size()));
    audio.pcm += converter.finish();
    keepUnderPeak(audio.pcm);
    audio.words = events.words;
    audio.marks = events.marks;
    return true;
}

void EspeakVoice::run()
{
    for (;;) {
        Request request;
        bool toSpeak = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_requests.empty() || !m_toPrepare.empty(); });
            if (m_stopping)
                return;
            // What is to be heard now comes before what is to be heard later.
            toSpeak = !m_requests.empty();
            std::deque<Request> &queue = toSpeak ? m_requests : m_toPrepare;
            request = queue.front();
            queue.pop_front();
        }
        if (!toSpeak) {
            renderAhead(request);
            continue;
        }
        play(request);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finishedId = request.id;
        }
        m_done.notify_all();
    }
}

void EspeakVoice::renderAhead(const Request &request)
{
    // A text to speak stops the rendering; it is taken up again afterwards.
    bool interrupted = false;
    auto keepGoing = [&] {
        std::lock_guard<std::mutex> lock(m_mutex);
        interrupted = m_stopping || !m_requests.empty();
        return !interrupted;
    };
    SpeechAudio audio;
    const bool complete =
        render(request, audio, keepGoing, qsizetype(MaxPreparedSeconds) * m_engine.sampleRate());
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!complete) {
        const bool spokenNow = std::any_of(m_requests.begin(), m_requests.end(),
                                           [&](const Request &r) { return r.key == request.key; });
        if (interrupted && !spokenNow && !m_stopping && m_toPrepare.size() < size_t(MaxToPrepare))
            m_toPrepare.push_front(request);
        return;
    }
    // Rendered for a format since left: no use.
    if (request.format != speechformats::audioFormat(m_formatType) || rendered(request.key))
        return;
    m_rendered.push_back({request.key, audio.pcm});
    m_renderedBytes += audio.pcm.size();
    while (!m_rendered.empty() &&
           (m_rendered.size() > size_t(MaxRendered) || m_renderedBytes > MaxRenderedBytes)) {
        m_renderedBytes -= m_rendered.front().pcm.size();
        m_rendered.pop_front();
    }
}

void EspeakVoice::play(const Request &request)
{
    const quint64 generation = request.generation;
    auto cutOff = [&] { return m_stopping || m_output->generation() != generation; };
    if (cutOff())
        return;
    QByteArray prepared;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto used = std::find_if(m_rendered.begin(), m_rendered.end(),
                                       [&](const Rendered &r) { return r.key == request.key; });
        if (used != m_rendered.end()) {
            prepared = used->pcm;
            // The most recently heard is kept longest: a repeat finds it.
            std::rotate(used, used + 1, m_rendered.end());
        }
    }
    if (!prepared.isEmpty()) {
        m_output->enqueue(prepared, generation, true);
        return;
    }

    PcmConverter converter(m_engine.sampleRate(), request.format);
    VoiceChain chain(m_engine.sampleRate(), request.chain);
    const qint64 ahead = request.format.bytesForDuration(qint64(StreamAheadSeconds) * 1000000);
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
