#include "audio/pcmqueue.h"

#include <chrono>
#include <cstring>

namespace vantoro::audio {

namespace {
// How often a missing device is looked for again while sound keeps coming.
constexpr qint64 DeviceRetryMs = 2000;
} // namespace

PcmQueue::PcmQueue(const QAudioFormat &format) : m_format(format) {}

void PcmQueue::setWakeUp(std::function<void()> wakeUp)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wakeUp = std::move(wakeUp);
}

QAudioFormat PcmQueue::format() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_format;
}

quint64 PcmQueue::generation() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_generation;
}

quint64 PcmQueue::purge()
{
    std::function<void()> wake;
    quint64 generation;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_chunks.clear();
        m_frontOffset = 0;
        m_size = 0;
        m_endPending = false;
        generation = ++m_generation;
        // The audio thread resets the sink on its next look at the queue.
        if (!m_wakePending && !m_closed) {
            m_wakePending = true;
            wake = m_wakeUp;
        }
    }
    m_changed.notify_all();
    if (wake)
        wake();
    return generation;
}

quint64 PcmQueue::setFormat(const QAudioFormat &format)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_format = format;
    }
    return purge();
}

void PcmQueue::close()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        m_chunks.clear();
        m_frontOffset = 0;
        m_size = 0;
        ++m_generation;
    }
    m_changed.notify_all();
}

bool PcmQueue::push(const QByteArray &pcm, quint64 generation, bool endOfSound)
{
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (generation != m_generation)
            return false;
        if (m_closed)
            return true;
        if (m_deviceMissing) {
            if (m_sinceDeviceCheck.isValid() && m_sinceDeviceCheck.elapsed() < DeviceRetryMs)
                return true;
            m_deviceMissing = false; // keep this sound and let the audio thread try again
        }
        const int frameBytes = qMax(1, m_format.bytesPerFrame());
        const qsizetype whole = pcm.size() - pcm.size() % frameBytes;
        if (whole > 0) {
            m_chunks.push_back(whole == pcm.size() ? pcm : pcm.left(whole));
            m_size += whole;
        }
        if (endOfSound)
            m_endPending = true;
        if ((whole > 0 || endOfSound) && !m_wakePending) {
            m_wakePending = true;
            wake = m_wakeUp;
        }
    }
    if (wake)
        wake();
    return true;
}

qint64 PcmQueue::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_size;
}

void PcmQueue::waitForSizeBelow(qint64 bytes, quint64 generation, int msecs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::milliseconds(msecs),
                       [&] { return m_size < bytes || m_generation != generation || m_closed; });
}

void PcmQueue::beginFeed()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wakePending = false;
}

qint64 PcmQueue::take(char *dest, qint64 max)
{
    qint64 taken = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        while (taken < max && !m_chunks.empty()) {
            const QByteArray &front = m_chunks.front();
            const qint64 n = qMin(max - taken, qint64(front.size()) - m_frontOffset);
            std::memcpy(dest + taken, front.constData() + m_frontOffset, size_t(n));
            taken += n;
            m_frontOffset += n;
            if (m_frontOffset == front.size()) {
                m_chunks.pop_front();
                m_frontOffset = 0;
            }
        }
        m_size -= taken;
    }
    if (taken > 0)
        m_changed.notify_all();
    return taken;
}

bool PcmQueue::takeEndOfSound()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_endPending || m_size > 0)
        return false;
    m_endPending = false;
    return true;
}

bool PcmQueue::isEndOfSoundPending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_endPending;
}

void PcmQueue::setDeviceMissing()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_deviceMissing = true;
        m_sinceDeviceCheck.start();
        m_chunks.clear();
        m_frontOffset = 0;
        m_size = 0;
        m_endPending = false;
    }
    m_changed.notify_all();
}

bool PcmQueue::isDeviceMissing() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_deviceMissing;
}

void PcmQueue::setBusyUntil(qint64 ns)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_busyUntil = ns;
}

qint64 PcmQueue::busyUntil() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_busyUntil;
}

void PcmQueue::noteBurstStart(qint64 ns)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastBurstStart = ns;
}

qint64 PcmQueue::lastBurstStart() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastBurstStart;
}

qint64 PcmQueue::nowNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace vantoro::audio
