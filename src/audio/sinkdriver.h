#pragma once

#include "audio/pcmqueue.h"

#include <QAudio>
#include <QAudioFormat>
#include <QByteArray>
#include <QObject>

#include <memory>
#include <utility>
#include <vector>

class QAudioSink;
class QIODevice;
class QTimer;

namespace vantoro::audio {

/// Lives in the audio thread of a PcmOutput and owns its QAudioSink: opens it
/// in exactly the queue's format when there is sound to play, hands it the
/// queued bytes as fast as it takes them, replaces it after a purge that cuts
/// off sound it still holds, and pauses it after a few idle seconds so that
/// the sound server can let the device sleep.
///
/// The sink stays connected to the sound server from prepare() on: its
/// short buffer keeps the server from mixing far ahead, so a sound after a
/// long silence is heard as promptly as the first.
class SinkDriver : public QObject
{
    Q_OBJECT

public:
    /// A driver for the sound of `queue`; it opens no sink before prepare() or sound.
    /// An idle sink is paused after `idlePauseMs`. A `fadeBufferUs` above 0
    /// gives the sink that short a buffer, for outputs whose purges may fade
    /// (the sink is then kept and the queue starts with the fade); at 0 the
    /// buffer is longer. A purge without a fade replaces the sink.
    SinkDriver(std::shared_ptr<PcmQueue> queue, int idlePauseMs, qint64 fadeBufferUs);
    ~SinkDriver() override;

    /// Connects a paused sink ahead of the first sound, so that the first
    /// sound is as prompt as the later ones. Without a device it does nothing.
    void prepare();
    /// Looks at the queue: applies a purge or a new format, feeds the sink.
    void feed();
    /// Closes the sink for good (called in the audio thread before it ends).
    void shutdown();

private:
    bool openSink();
    void closeSink();
    void replaceSink();
    /// Stops `sink` and deletes it some time later: the sound server may
    /// still answer a request that the platform's sink made of it.
    void retire(QAudioSink *sink);
    /// Deletes the retired sinks stopped at least `ageMs` ago.
    void deleteRetired(qint64 ageMs);
    bool holdsSound() const;
    void onStateChanged(QAudio::State state);
    void writeAvailable();

    std::shared_ptr<PcmQueue> m_queue;
    QAudioSink *m_sink = nullptr;
    QIODevice *m_io = nullptr;
    QAudioFormat m_sinkFormat;
    QTimer *m_feedTimer = nullptr;
    QTimer *m_idleTimer = nullptr;
    QTimer *m_retiredTimer = nullptr;
    std::vector<std::pair<QAudioSink *, qint64>> m_retired; // with the steady-clock ns they stopped at
    QByteArray m_buffer;
    quint64 m_seenGeneration = 0;
    qint64 m_padPending = 0;
    qint64 m_heldUntil = 0; // steady-clock ns until which the sink plays what it was given
    bool m_paused = false;
    bool m_burstOpen = false;
    bool m_inFeed = false;
    bool m_shutDown = false;
    qint64 m_bufferUs = 0;
};

} // namespace vantoro::audio
