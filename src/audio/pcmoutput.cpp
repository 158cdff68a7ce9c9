/*
 * Connects callers on any thread with a thread that feeds the audio sink. Sound goes into a shared
 * PcmQueue, whose wake-up posts feed() to a SinkDriver living in that thread. The other methods
 * mostly forward to the queue, which holds the lock and the generation count; waitForDrained()
 * adds a polling loop on top.
 */
#include "audio/pcmoutput.h"

#include "audio/pcmqueue.h"
#include "audio/sinkdriver.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QThread>

#include <thread>

namespace vantoro::audio {

PcmOutput::PcmOutput(const QAudioFormat &format, const Options &options)
    : m_queue(std::make_shared<PcmQueue>(format))
{
    // Let the multimedia backend come up in the creating (normally the main)
    // thread rather than in the audio thread, which may end before it.
    QMediaDevices::audioOutputs();

    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("vantoro audio"));
    m_queue->setFadeOnPurge(options.fadeOnCut ? FadeMs : 0);
    m_driver = new SinkDriver(m_queue, options.idlePauseMs, options.fadeOnCut ? CutSinkBufferUs : 0);
    m_driver->moveToThread(m_thread);
    SinkDriver *driver = m_driver;
    // Set before the thread starts, so that no push can miss it. The call is posted rather than
    // made directly, which keeps feed() in the driver's thread whichever thread pushes.
    m_queue->setWakeUp([driver] {
        QMetaObject::invokeMethod(
            driver, [driver] { driver->feed(); }, Qt::QueuedConnection);
    });
    m_thread->start();
    QMetaObject::invokeMethod(
        driver, [driver] { driver->prepare(); }, Qt::QueuedConnection);
}

// The order matters: the wake-up goes first so that later pushes post nothing, then close()
// releases waiting producers. shutdown() has to run while the event loop still turns, hence before
// quit(). As that call blocks, destroying the output from its own audio thread would deadlock.
PcmOutput::~PcmOutput()
{
    m_queue->setWakeUp({});
    m_queue->close();
    SinkDriver *driver = m_driver;
    QMetaObject::invokeMethod(
        m_driver, [driver] { driver->shutdown(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_driver; // its thread has ended
    delete m_thread;
}

QAudioFormat PcmOutput::format() const
{
    return m_queue->format();
}

quint64 PcmOutput::setFormat(const QAudioFormat &format)
{
    return m_queue->setFormat(format);
}

void PcmOutput::enqueue(const QByteArray &pcm, bool endOfSound)
{
    // A purge that comes between reading the generation and the push makes the queue refuse this
    // sound.
    m_queue->push(pcm, m_queue->generation(), endOfSound);
}

bool PcmOutput::enqueue(const QByteArray &pcm, quint64 generation, bool endOfSound)
{
    return m_queue->push(pcm, generation, endOfSound);
}

quint64 PcmOutput::purge(bool fade)
{
    return m_queue->purge(fade);
}

quint64 PcmOutput::generation() const
{
    return m_queue->generation();
}

qint64 PcmOutput::queuedBytes() const
{
    return m_queue->size();
}

void PcmOutput::waitForQueueBelow(qint64 bytes, quint64 generation, int msecs) const
{
    m_queue->waitForSizeBelow(bytes, generation, msecs);
}

// Waits in two stages: first for the queue to empty, then for the sink to play what it took, as
// told by busyUntil(). The stall limit applies only to the first stage, and a change of size in
// either direction restarts it.
bool PcmOutput::waitForDrained(int stallMsecs) const
{
    qint64 lastSize = -1;
    qint64 lastProgress = PcmQueue::nowNs();
    for (;;) {
        const qint64 size = m_queue->size();
        const qint64 now = PcmQueue::nowNs();
        if (size == 0) {
            const qint64 rest = m_queue->busyUntil() - now;
            if (rest <= 0)
                return true;
            // Sleeps at most 20 ms at a time, because sound queued meanwhile can refill the queue
            // or move the end further out.
            std::this_thread::sleep_for(std::chrono::nanoseconds(qMin<qint64>(rest, 20000000)));
            continue;
        }
        if (size != lastSize) {
            lastSize = size;
            lastProgress = now;
        } else if (now - lastProgress > qint64(stallMsecs) * 1000000) {
            return false;
        }
        // Returns as soon as anything is taken, or after 20 ms so that the stall check gets its
        // turn.
        m_queue->waitForSizeBelow(size, m_queue->generation(), 20);
    }
}

bool PcmOutput::isDeviceMissing() const
{
    return m_queue->isDeviceMissing();
}

qint64 PcmOutput::lastBurstStartNs() const
{
    return m_queue->lastBurstStart();
}

qint64 PcmOutput::steadyNowNs()
{
    return PcmQueue::nowNs();
}

} // namespace vantoro::audio
