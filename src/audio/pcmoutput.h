#pragma once

#include <QAudioFormat>
#include <QByteArray>

#include <memory>

class QThread;

namespace vantoro::audio {

class PcmQueue;
class SinkDriver;

/// Plays 16-bit PCM through the default audio device, in exactly the format it
/// is given. Sound is queued and handed to a QAudioSink by a thread of its own,
/// so no call here waits for the device; every call may come from any thread.
///
/// Without an audio device (none listed, or the sink does not open) all sound
/// is dropped silently; the device is looked for again every few seconds while
/// sound keeps coming.
class PcmOutput
{
public:
    /// An idle sink is paused (corked) after this long by default, so that the
    /// sound server may suspend the device. It stays connected: a stream that
    /// connects afresh may be heard only after what the server has already
    /// mixed ahead for the others.
    static constexpr int DefaultIdlePauseMs = 5000;
    /// A paused stream no longer counts as playing for the desktop, which
    /// then gives other programs their volume back: announcements pause soon.
    static constexpr int AnnouncementIdlePauseMs = 400;

    /// How an output plays.
    struct Options {
        /// The sink pauses this long after the last sound.
        int idlePauseMs = DefaultIdlePauseMs;
        /// Fade-outs on a cut: a purge with `fade` lets what the sink holds
        /// play out and ends it with a fade of FadeMs made from the sound
        /// that would have come next, so a cut-off never clicks. The sink
        /// then holds only a short stretch (CutSinkBufferUs), so the cut is
        /// heard at once. Without it every purge drops what the sink holds.
        bool fadeOnCut = false;
    };
    static constexpr int FadeMs = 10;
    static constexpr qint64 CutSinkBufferUs = 30000;

    /// An output for sound in `format`. Its sink connects at once, paused, so
    /// that the first sound is as prompt as the later ones.
    explicit PcmOutput(const QAudioFormat &format) : PcmOutput(format, Options()) {}
    PcmOutput(const QAudioFormat &format, const Options &options);
    /// Drops what is queued and closes the sink.
    ~PcmOutput();
    PcmOutput(const PcmOutput &) = delete;
    PcmOutput &operator=(const PcmOutput &) = delete;

    /// The format of all sound queued from now on.
    QAudioFormat format() const;
    /// Drops queued sound and reopens the sink in `format`; returns the new generation.
    quint64 setFormat(const QAudioFormat &format);

    /// Queues `pcm` (in format()). `endOfSound` marks the last piece of an
    /// utterance or a beep, so that its tail is played out promptly.
    void enqueue(const QByteArray &pcm, bool endOfSound = true);
    /// Queues `pcm` only while `generation` is current, that is, when no purge
    /// came in between; returns false when it was cut off.
    bool enqueue(const QByteArray &pcm, quint64 generation, bool endOfSound);

    /// Drops everything queued and cuts off what the sink still holds: at once
    /// (a new sink, so the next sound is heard without delay), or with `fade`
    /// on an output made with Options::fadeOnCut, after what the sink holds
    /// and a short fade. Returns the new generation.
    quint64 purge(bool fade = false);
    /// The current generation (it changes with every purge and format change).
    quint64 generation() const;

    /// Bytes queued and not yet handed to the sink.
    qint64 queuedBytes() const;
    /// Blocks until fewer than `bytes` are queued, `generation` ends, or `msecs` pass.
    void waitForQueueBelow(qint64 bytes, quint64 generation, int msecs) const;
    /// Blocks until all queued sound has been played. Gives up (false) when
    /// playback makes no progress for `stallMsecs`.
    bool waitForDrained(int stallMsecs) const;

    /// True when the last attempt to open the audio device failed.
    bool isDeviceMissing() const;
    /// Steady-clock time (ns, see steadyNowNs) at which the latest burst of
    /// sound was handed to the sink.
    qint64 lastBurstStartNs() const;
    /// The steady clock of lastBurstStartNs().
    static qint64 steadyNowNs();

private:
    std::shared_ptr<PcmQueue> m_queue;
    QThread *m_thread = nullptr;
    SinkDriver *m_driver = nullptr;
};

} // namespace vantoro::audio
