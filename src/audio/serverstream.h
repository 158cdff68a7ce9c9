#pragma once

#include <QAudioFormat>
#include <QByteArray>

#include <memory>

namespace vantoro::audio {

/// A playback stream of its own on the PulseAudio (or PipeWire) sound
/// server, on a connection of its own, so that it carries properties of its
/// own: the program's name and icon and the `media.role` of its sound. The
/// streams of Qt Multimedia all share one connection and its properties.
///
/// Whole sounds are handed over and play one after the other. Nothing here
/// waits for the server: the connection is made and served by a thread of
/// the stream's own. Without a sound server sound is dropped; the server is
/// tried again every few seconds while sound keeps coming. The stream is
/// paused (corked) after a short idle time, so the device may sleep.
class ServerStream
{
public:
    /// A stream named `name` for sound in `format` (16-bit), with the
    /// media role `mediaRole` ("event", "announcement"); it connects at once,
    /// paused, and pauses `idlePauseMs` after its last sound.
    ServerStream(const QAudioFormat &format, const QByteArray &name, const QByteArray &mediaRole,
                 int idlePauseMs);
    /// Disconnects; what is still playing is cut off.
    ~ServerStream();
    ServerStream(const ServerStream &) = delete;
    ServerStream &operator=(const ServerStream &) = delete;

    QAudioFormat format() const;
    /// Queues `pcm` (whole frames of format()) after what plays; returns at once.
    void play(const QByteArray &pcm);
    /// True while the stream is connected to a sound server.
    bool isConnected() const;
    /// Blocks until what was handed over has played (by the stream's own
    /// clock), or `msecs` pass; false when it gave up.
    bool waitForPlayed(int msecs) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace vantoro::audio
