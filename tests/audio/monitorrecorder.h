#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

namespace vantoro::test {

/// Records what is played into the null sink "vantoro_null" of the test sound
/// server (through its monitor, with parec), for sound tests. A silent
/// keep-alive stream plays while recording: an idle null sink runs with two
/// seconds of latency and would drop the start of a recording.
///
/// The keep-alive and the recorder ask the server for `latencyMs` of buffer.
/// The default keeps the sink at a device's pace. LongBuffers leaves them the
/// server's default buffers of about two seconds, as a desktop's music player
/// has them: the sink then mixes up to two seconds ahead whenever no other
/// stream asks for less, and a program must still be heard on time.
class MonitorRecorder
{
public:
    static constexpr int Rate = 44100;
    static constexpr int Channels = 2;
    static constexpr int LongBuffers = 0;

    /// A recorder whose streams ask for `latencyMs` of buffer.
    explicit MonitorRecorder(int latencyMs = 20);
    ~MonitorRecorder();

    /// True when a sound server answers (PULSE_SERVER).
    static bool serverAvailable();
    /// Starts recording; returns once sound from the monitor flows.
    bool start();
    /// Stops recording; returns the recording, 16-bit stereo at Rate.
    QByteArray stop();

    /// "Sample Specification" lines of this process's playback streams, such
    /// as "s16le 1ch 16000Hz".
    static QStringList ownStreamSampleFormats();

private:
    int m_latencyMs;
    bool m_defaultBuffers;
    QProcess m_keepAlive;
    QProcess m_recorder;
};

/// Where there is sound in 16-bit PCM, in windows of 10 ms.
struct SoundActivity {
    double first = -1; ///< start of the first loud window, in seconds
    double last = -1;  ///< end of the last loud window
    double loud = 0;   ///< seconds of loud windows
    int bursts = 0;    ///< runs of loud windows parted by at least 60 ms of quiet
    double peakRms = 0;
    double span() const { return first < 0 ? 0.0 : last - first; }
};

SoundActivity analyseSound(const QByteArray &pcm, int rate, int channels, double threshold = 200.0);
/// Starts (in seconds) of the sounds in the recording: runs of loud 10 ms
/// windows parted by at least `minGap` seconds of quiet.
QList<double> soundOnsets(const QByteArray &pcm, int rate, int channels, double minGap = 0.4,
                          double threshold = 200.0);
/// "0.52 s, 6.51 s": times in seconds for a failure message.
QString secondsText(const QList<double> &times);
/// Frequency of a tone in the loud part of the recording, from its zero crossings.
double toneFrequency(const QByteArray &pcm, int rate, int channels, double threshold = 200.0);

} // namespace vantoro::test
