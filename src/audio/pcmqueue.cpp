/*
 * Holds PCM chunks between producers and the audio thread, with one mutex over all state. push()
 * appends at the back and take() copies from the front; m_size is the sum of the chunk sizes less
 * m_frontOffset, the part of the first chunk already taken. Wake-ups are merged: m_wakePending
 * stays set from the first push or purge until beginFeed(). Whatever shrinks the queue or ends a
 * generation notifies m_changed, on which waitForSizeBelow() sleeps.
 */
#include "audio/pcmqueue.h"

#include <QtMath>

#include <chrono>
#include <cmath>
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

void PcmQueue::setFadeOnPurge(int ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fadeMs = qMax(0, ms);
}

// Copies the next stretch of sound and ramps the copy, leaving the chunks as they are; purge()
// must call it before it clears them.
QByteArray PcmQueue::fadeFromFront() const
{
    // Only 16-bit sound is faded.
    const int channels = qMax(1, m_format.channelCount());
    if (m_fadeMs <= 0 || m_format.sampleFormat() != QAudioFormat::Int16 || m_size <= 0)
        return {};
    // For 10 ms of 48000 Hz mono this is 960 bytes, or 480 frames.
    const qint64 wanted = m_format.bytesForDuration(qint64(m_fadeMs) * 1000);
    QByteArray tail;
    qint64 offset = m_frontOffset;
    for (const QByteArray &chunk : m_chunks) {
        const qint64 n = qMin(wanted - qint64(tail.size()), qint64(chunk.size()) - offset);
        tail.append(chunk.constData() + offset, qsizetype(n));
        // Only the first chunk can be partly taken; the later ones are read from their start.
        offset = 0;
        if (tail.size() >= wanted)
            break;
    }
    const qsizetype frames = tail.size() / 2 / channels;
    const qsizetype full = qMax<qsizetype>(1, wanted / 2 / channels);
    auto *samples = reinterpret_cast<qint16 *>(tail.data());
    for (qsizetype i = 0; i < frames; ++i) {
        // A raised-cosine ramp from the level playing now to silence.
        const double gain = 0.5 + 0.5 * std::cos(M_PI * double(i + 1) / double(full));
        for (int c = 0; c < channels; ++c)
            samples[i * channels + c] = qint16(std::lround(samples[i * channels + c] * gain));
    }
    tail.truncate(frames * 2 * channels);
    return tail;
}

bool PcmQueue::lastPurgeFades() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_purgeFades;
}

quint64 PcmQueue::purge(bool fadeOut)
{
    std::function<void()> wake;
    quint64 generation;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Depends on the request and the setting, not on whether sound is queued: with an empty
        // queue there is no fade to add, yet the sink is still to play out what it holds.
        m_purgeFades = fadeOut && m_fadeMs > 0;
        const QByteArray fade = m_purgeFades ? fadeFromFront() : QByteArray();
        m_chunks.clear();
        m_frontOffset = 0;
        m_size = 0;
        m_endPending = false;
        m_fadeLeft = fade.size();
        if (!fade.isEmpty()) {
            m_chunks.push_back(fade);
            m_size = fade.size();
            // The fade counts as a finished sound of its own, so that its end is reported once it
            // has been taken.
            m_endPending = true;
        }
        generation = ++m_generation;
        // The audio thread resets the sink on its next look at the queue.
        if (!m_wakePending && !m_closed) {
            m_wakePending = true;
            // Copied under the lock but called after it is released, so that the callback may use
            // the queue without deadlock.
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
        // Sound of the old format is not faded into the new one.
        m_purgeFades = false;
        m_chunks.clear();
        m_frontOffset = 0;
        m_size = 0;
    }
    // Called with the lock released, because purge() takes the same non-recursive mutex. Anything
    // pushed in between is dropped by it.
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
        // Ends the generation, so producers still holding the old number get false from push() and
        // can stop.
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
        // A push that names the current generation after close() reports success but queues
        // nothing.
        if (m_closed)
            return true;
        if (m_deviceMissing) {
            // For 2000 ms after a failed open, sound is dropped yet reported as accepted, so that
            // producers carry on as if it had played.
            if (m_sinceDeviceCheck.isValid() && m_sinceDeviceCheck.elapsed() < DeviceRetryMs)
                return true;
            m_deviceMissing = false; // keep this sound and let the audio thread try again
        }
        const int frameBytes = qMax(1, m_format.bytesPerFrame());
        // A trailing part of a frame is dropped, not joined to the next push: with 4-byte frames,
        // 1002 bytes become 1000. Otherwise all later samples would be shifted.
        const qsizetype whole = pcm.size() - pcm.size() % frameBytes;
        if (whole > 0) {
            m_chunks.push_back(whole == pcm.size() ? pcm : pcm.left(whole));
            m_size += whole;
        }
        if (endOfSound)
            m_endPending = true;
        // An end mark without data wakes the audio thread too, as the sound it ends may already
        // have been taken.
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
    // A generation that is already over returns at once, so a producer whose speech was cut is not
    // held up.
    m_changed.wait_for(lock, std::chrono::milliseconds(msecs),
                       [&] { return m_size < bytes || m_generation != generation || m_closed; });
}

void PcmQueue::beginFeed()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Belongs before the take() calls of a feed. Cleared after them, a push arriving in between
    // would send no wake-up and its sound would lie waiting.
    m_wakePending = false;
}

// May span chunks and stop inside one: with chunks of 600 and 800 bytes and max 1000, it takes 600
// and then 400, leaving m_frontOffset at 400 and 400 bytes queued.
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
        // The fade is always at the front, since purge() empties the queue before adding it, so
        // bytes taken count against it first.
        m_fadeLeft = qMax<qint64>(0, m_fadeLeft - taken);
    }
    if (taken > 0)
        m_changed.notify_all();
    return taken;
}

qint64 PcmQueue::fadeBytesLeft() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fadeLeft;
}

bool PcmQueue::takeEndOfSound()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // One flag serves all queued sounds: when several follow each other without a gap, only the
    // end of the last is reported.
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
        // Each failed attempt restarts the retry interval that push() checks.
        m_sinceDeviceCheck.start();
        m_fadeLeft = 0;
        m_chunks.clear();
        m_frontOffset = 0;
        m_size = 0;
        m_endPending = false;
    }
    // The generation stays the same, so waiters wake because the queue is now empty and producers
    // do not see a cut.
    m_changed.notify_all();
}

bool PcmQueue::isDeviceMissing() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Turns false again when push() lets a sound through for a new attempt, before the outcome is
    // known.
    return m_deviceMissing;
}

void PcmQueue::setBusyUntil(qint64 ns)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Notifies nobody, so a caller waiting for this time to pass has to poll.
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
    // The steady clock does not jump when the system time is set; its values are only good for
    // comparing with each other.
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace vantoro::audio
