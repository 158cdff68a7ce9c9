#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QElapsedTimer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace vantoro::audio {

/// The PCM bytes on their way from the threads that make sound to the audio
/// thread that hands them to the sink, with the little state both sides share.
///
/// Every purge and every change of format starts a new generation. Data offered
/// for an older generation is refused, so a producer still busy with cut-off
/// speech can never slip its audio in after the cut.
class PcmQueue
{
public:
    /// An empty queue for sound in `format`.
    explicit PcmQueue(const QAudioFormat &format);

    /// Called (outside the lock) when data arrives and the audio thread is not yet told.
    void setWakeUp(std::function<void()> wakeUp);

    /// The format of the queued sound.
    QAudioFormat format() const;
    /// The current generation.
    quint64 generation() const;
    /// A purge with a fade keeps the next `ms` of queued sound, faded out to
    /// silence, as the first sound of the new generation (0: no fades).
    void setFadeOnPurge(int ms);
    /// Drops everything queued (but a fade, when asked for and set up) and
    /// starts a new generation; returns it.
    quint64 purge(bool fade = false);
    /// True when the latest purge asked for a fade on an output that makes
    /// them: the sink is then to play out what it holds.
    bool lastPurgeFades() const;
    /// Like purge(), and switches the format of all later data.
    quint64 setFormat(const QAudioFormat &format);
    /// Refuses all later data and wakes every waiter (the output is going away).
    void close();

    /// Appends `pcm` (whole frames only) when `generation` is current; returns
    /// false when it is not. Without a device the data is dropped and the call
    /// still succeeds. `endOfSound` marks the end of an utterance or a beep.
    bool push(const QByteArray &pcm, quint64 generation, bool endOfSound);
    /// Bytes waiting for the sink.
    qint64 size() const;
    /// Blocks until fewer than `bytes` wait, the generation changes, or `msecs` pass.
    void waitForSizeBelow(qint64 bytes, quint64 generation, int msecs) const;

    /// Audio thread: forgets that a wake-up is on its way (one is sent for the next push).
    void beginFeed();
    /// Audio thread: moves up to `max` bytes into `dest`; returns how many.
    qint64 take(char *dest, qint64 max);
    /// Bytes at the front that are the fade of a cut-off sound, not new sound.
    qint64 fadeBytesLeft() const;
    /// Audio thread: true once after the last bytes of a finished sound were taken.
    bool takeEndOfSound();
    /// True while the end of a sound is marked and not yet taken.
    bool isEndOfSoundPending() const;
    /// Audio thread: no device could be opened. Data is dropped from now on,
    /// except that a push every few seconds is kept to try the device again.
    void setDeviceMissing();
    /// True after the last attempt to open a device failed.
    bool isDeviceMissing() const;

    /// Audio thread: the sink holds sound until this steady-clock time (ns).
    void setBusyUntil(qint64 ns);
    /// Steady-clock time (ns) until which the sink has sound to play.
    qint64 busyUntil() const;
    /// Audio thread: the first bytes since the last purge or pause reached the sink.
    void noteBurstStart(qint64 ns);
    /// Steady-clock time (ns) at which the latest burst of sound reached the sink.
    qint64 lastBurstStart() const;

    /// Steady-clock now in nanoseconds, the time base of the stamps above.
    static qint64 nowNs();

private:
    QByteArray fadeFromFront() const; // call with m_mutex held

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::function<void()> m_wakeUp;
    QAudioFormat m_format;
    std::deque<QByteArray> m_chunks;
    qint64 m_frontOffset = 0;
    qint64 m_size = 0;
    quint64 m_generation = 1;
    bool m_endPending = false;
    bool m_wakePending = false;
    bool m_closed = false;
    int m_fadeMs = 0;
    bool m_purgeFades = false;
    qint64 m_fadeLeft = 0;
    bool m_deviceMissing = false;
    QElapsedTimer m_sinceDeviceCheck;
    qint64 m_busyUntil = 0;
    qint64 m_lastBurstStart = 0;
};

} // namespace vantoro::audio
