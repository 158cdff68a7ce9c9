#pragma once

#include <QAudioFormat>
#include <QByteArray>

#include <memory>

namespace vantoro::audio {

class PcmOutput;
class ServerStream;

/// The program's beep: a short, soft-edged 880 Hz tone played through an
/// audio output of its own, so that it is heard on desktops whose system bell
/// is off and is never cut off by speech. Silent without an audio device.
class Beeper
{
public:
    /// Beeps through an audio output of its own: where the program is built
    /// with libpulse a sound-server stream with the media role "event" (so a
    /// desktop does not take it for an announcement), otherwise a PcmOutput.
    Beeper();
    /// Beeps through `output`, which must be in format().
    explicit Beeper(std::shared_ptr<PcmOutput> output);
    ~Beeper();

    /// Queues one beep and returns at once; beeps asked for while one plays
    /// follow it, each heard on its own.
    void beep();
    /// Loudness of the beeps from now on, in per cent of full level (0 to
    /// 100; the square of the fraction, as the voice's volume).
    void setVolume(int percent);
    int volume() const { return m_volume; }
    /// Blocks until the beeps asked for have played, or `msecs` pass; false
    /// when it gave up.
    bool waitUntilPlayed(int msecs) const;

    /// The format the tone is made for.
    static QAudioFormat format();
    /// One beep in `format` (16-bit): about 150 ms of tone with 10 ms fades and
    /// a short silence after it, so that beeps in a row stay apart.
    static QByteArray tone(const QAudioFormat &format, int volumePercent = 100);

private:
    QAudioFormat outputFormat() const;

    std::shared_ptr<PcmOutput> m_output;
    std::unique_ptr<ServerStream> m_stream;
    QByteArray m_tone;
    int m_volume = 100;
};

} // namespace vantoro::audio
