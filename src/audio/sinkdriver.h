#pragma once

#include "pcmqueue.h"

#include <QAudio>
#include <QAudioFormat>
#include <QByteArray>
#include <QObject>

#include <memory>

class QAudioSink;
class QIODevice;
class QTimer;

namespace vantoro {

/// Lives in the audio thread of a PcmOutput and owns its QAudioSink: opens it
/// in exactly the queue's format when there is sound to play, hands it the
/// queued bytes as fast as it takes them, resets it after a purge, and closes
/// it again after a few idle seconds so that the sound server can let the
/// device sleep.
class SinkDriver : public QObject
{
    Q_OBJECT

public:
    /// A driver for the sound of `queue`; it opens no sink before sound comes.
    explicit SinkDriver(std::shared_ptr<PcmQueue> queue);
    ~SinkDriver() override;

    /// Looks at the queue: applies a purge or a new format, feeds the sink.
    void feed();
    /// Closes the sink for good (called in the audio thread before it ends).
    void shutdown();

private:
    bool openSink();
    void closeSink();
    void restartSink();
    void onStateChanged(QAudio::State state);
    void writeAvailable();

    std::shared_ptr<PcmQueue> m_queue;
    QAudioSink *m_sink = nullptr;
    QIODevice *m_io = nullptr;
    QAudioFormat m_sinkFormat;
    QTimer *m_feedTimer = nullptr;
    QTimer *m_idleTimer = nullptr;
    QByteArray m_buffer;
    quint64 m_seenGeneration = 0;
    qint64 m_padPending = 0;
    bool m_dirty = false;
    bool m_burstOpen = false;
    bool m_inFeed = false;
    bool m_shutDown = false;
};

} // namespace vantoro
