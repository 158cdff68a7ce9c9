#include "audio/sinkdriver.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace vantoro::audio {

namespace {
// While sound is queued the sink is topped up this often; its buffer holds
// well over twice as much.
constexpr int FeedIntervalMs = 10;
// What the sink buffers: enough to ride out a busy moment of the audio thread.
constexpr qint64 SinkBufferUs = 100000;
// Qt's PulseAudio sink asks the server to drain its stream whenever the
// stream runs dry, and the answer calls back into the sink object on the
// sound server's thread, even when the sink has been stopped meanwhile. A
// stopped sink is therefore kept this long before it is deleted, and at the
// end of the audio thread at least the second figure.
constexpr qint64 RetiredMs = 2000;
constexpr qint64 LastRetiredMs = 50;
} // namespace

SinkDriver::SinkDriver(std::shared_ptr<PcmQueue> queue, int idlePauseMs, qint64 fadeBufferUs)
    : m_queue(std::move(queue)), m_feedTimer(new QTimer(this)), m_idleTimer(new QTimer(this)),
      m_bufferUs(fadeBufferUs > 0 ? fadeBufferUs : SinkBufferUs)
{
    m_feedTimer->setTimerType(Qt::PreciseTimer);
    m_feedTimer->setInterval(FeedIntervalMs);
    connect(m_feedTimer, &QTimer::timeout, this, &SinkDriver::feed);
    m_idleTimer->setSingleShot(true);
    m_idleTimer->setInterval(idlePauseMs);
    connect(m_idleTimer, &QTimer::timeout, this, [this] {
        if (m_sink && !m_paused && m_queue->size() == 0 && m_padPending == 0) {
            m_sink->suspend();
            m_paused = true;
        }
    });
    m_seenGeneration = m_queue->generation();
}

SinkDriver::~SinkDriver()
{
    m_shutDown = true;
    delete m_sink;
    for (const auto &[sink, stoppedAt] : m_retired)
        delete sink;
}

void SinkDriver::retire(QAudioSink *sink)
{
    sink->disconnect(this);
    sink->stop();
    m_retired.emplace_back(sink, PcmQueue::nowNs());
    if (!m_retiredTimer) {
        m_retiredTimer = new QTimer(this);
        m_retiredTimer->setInterval(int(RetiredMs));
        connect(m_retiredTimer, &QTimer::timeout, this, [this] { deleteRetired(RetiredMs); });
    }
    if (!m_retiredTimer->isActive())
        m_retiredTimer->start();
}

void SinkDriver::deleteRetired(qint64 ageMs)
{
    const qint64 before = PcmQueue::nowNs() - ageMs * 1000000;
    const auto old = std::stable_partition(m_retired.begin(), m_retired.end(),
                                           [&](const auto &retired) { return retired.second > before; });
    for (auto it = old; it != m_retired.end(); ++it)
        delete it->first;
    m_retired.erase(old, m_retired.end());
    if (m_retired.empty() && m_retiredTimer)
        m_retiredTimer->stop();
}

void SinkDriver::prepare()
{
    if (m_sink || m_shutDown || !openSink())
        return;
    m_sink->suspend();
    m_paused = true;
}

void SinkDriver::feed()
{
    // Deleting a sink runs the thread's pending events, which may call us again.
    if (m_inFeed || m_shutDown)
        return;
    m_inFeed = true;
    m_queue->beginFeed();

    const quint64 generation = m_queue->generation();
    if (generation != m_seenGeneration) {
        // A purge or a new format: what the sink still holds must not be heard.
        m_seenGeneration = generation;
        m_padPending = 0;
        m_burstOpen = false;
        // With a fade the sink plays on: the fade continues what it holds.
        if (m_sink && (m_sinkFormat != m_queue->format() || (holdsSound() && !m_queue->lastPurgeFades())))
            replaceSink();
    }

    if (m_queue->size() > 0 || m_padPending > 0 || m_queue->isEndOfSoundPending()) {
        if (!m_sink && !openSink()) {
            m_queue->setDeviceMissing();
            m_padPending = 0;
        } else {
            if (m_paused) {
                m_sink->resume();
                m_paused = false;
            }
            writeAvailable();
            if (!m_sink)
                m_queue->setDeviceMissing(); // the sink failed while playing
        }
    }

    const bool busy = m_sink && (m_queue->size() > 0 || m_padPending > 0 || m_queue->isEndOfSoundPending());
    if (busy) {
        if (!m_feedTimer->isActive())
            m_feedTimer->start();
        m_idleTimer->stop();
    } else {
        m_feedTimer->stop();
        m_burstOpen = false;
        if (m_sink && !m_idleTimer->isActive())
            m_idleTimer->start();
    }
    m_inFeed = false;
}

void SinkDriver::writeAvailable()
{
    const int frameBytes = qMax(1, m_sinkFormat.bytesPerFrame());
    for (;;) {
        qint64 room = m_sink->bytesFree();
        room -= room % frameBytes;
        if (room <= 0)
            break;
        if (m_buffer.size() < room)
            m_buffer.resize(room);
        const qint64 fadeLeft = m_queue->fadeBytesLeft();
        qint64 n = m_queue->take(m_buffer.data(), room);
        if (n > 0) {
            // The fade of a cut-off sound is not the start of the next.
            if (!m_burstOpen && n > fadeLeft) {
                m_burstOpen = true;
                m_queue->noteBurstStart(PcmQueue::nowNs());
            }
            // Any sound now in flight can be padded out once it ends.
            m_padPending = 0;
        } else {
            if (m_queue->takeEndOfSound()) {
                // The sound server starts a stream only once its buffer is
                // full; silence after the end makes even a short beep play.
                m_padPending = qMax<qint64>(m_sink->bufferSize(), frameBytes);
            }
            if (m_padPending <= 0)
                break;
            n = qMin(room, m_padPending);
            n -= n % frameBytes;
            if (n <= 0)
                break;
            std::fill(m_buffer.begin(), m_buffer.begin() + n, '\0');
            m_padPending -= n;
        }
        const qint64 written = m_io ? m_io->write(m_buffer.constData(), n) : -1;
        if (!m_sink)
            return; // the write reported a failure that closed the sink
        if (written < 0) {
            closeSink();
            return;
        }
        if (written < n)
            break;
    }
    if (m_sink) {
        const qint64 held = m_sink->bufferSize() - m_sink->bytesFree();
        const qint64 bytesPerSecond = qMax(1, m_sinkFormat.bytesForDuration(1000000));
        m_heldUntil = PcmQueue::nowNs() + qMax<qint64>(0, held) * 1000000000 / bytesPerSecond;
        m_queue->setBusyUntil(m_heldUntil);
    }
}

bool SinkDriver::holdsSound() const
{
    return m_sink && !m_paused && PcmQueue::nowNs() < m_heldUntil;
}

bool SinkDriver::openSink()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    m_sinkFormat = m_queue->format();
    m_sink = new QAudioSink(device, m_sinkFormat, this);
    // Left to itself the sound server may hand out a buffer of a few
    // milliseconds, which the feed timer cannot keep filled.
    m_sink->setBufferSize(m_sinkFormat.bytesForDuration(m_bufferUs));
    connect(m_sink, &QAudioSink::stateChanged, this, &SinkDriver::onStateChanged);
    m_io = m_sink->start();
    m_paused = false;
    m_heldUntil = 0;
    if (!m_io || m_sink->error() != QAudio::NoError) {
        closeSink();
        return false;
    }
    return true;
}

void SinkDriver::replaceSink()
{
    // QAudioSink has no flush of its own: a new sink drops what the old one
    // holds. The new one connects while the old one still is, so the sound
    // server keeps mixing only a short way ahead and the new sound is heard at
    // once; a stream that connects alone may be queued behind up to seconds
    // that the server has mixed ahead for other programs.
    QAudioSink *old = m_sink;
    m_sink = nullptr;
    m_io = nullptr;
    const bool opened = openSink();
    retire(old);
    if (!opened)
        closeSink();
}

void SinkDriver::closeSink()
{
    if (!m_sink)
        return;
    QAudioSink *sink = m_sink;
    m_sink = nullptr;
    m_io = nullptr;
    m_feedTimer->stop();
    m_idleTimer->stop();
    m_padPending = 0;
    m_burstOpen = false;
    m_paused = false;
    m_heldUntil = 0;
    retire(sink);
}

void SinkDriver::onStateChanged(QAudio::State state)
{
    // The sound server went away or the device failed: drop the sink; the
    // next sound tries a new one.
    if (m_sink && state == QAudio::StoppedState && m_sink->error() != QAudio::NoError &&
        m_sink->error() != QAudio::UnderrunError)
        closeSink();
}

void SinkDriver::shutdown()
{
    m_shutDown = true;
    closeSink();
    m_feedTimer->stop();
    m_idleTimer->stop();
    // The thread's event loop ends next: the retired sinks go now, the last
    // one after the short wait that lets an answer on its way arrive.
    qint64 newest = 0;
    for (const auto &[sink, stoppedAt] : m_retired)
        newest = qMax(newest, stoppedAt);
    const qint64 waitMs = LastRetiredMs - (PcmQueue::nowNs() - newest) / 1000000;
    if (!m_retired.empty() && waitMs > 0)
        QThread::msleep(unsigned(waitMs));
    deleteRetired(0);
}

} // namespace vantoro::audio
