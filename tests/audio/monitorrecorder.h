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
class MonitorRecorder
{
public:
    static constexpr int Rate = 44100;
    static constexpr int Channels = 2;

    MonitorRecorder();
    ~MonitorRecorder();

    /// True when a sound server answers (PULSE_SERVER).
    static bool serverAvailable();
    /// Starts recording; returns once sound from the monitor flows.
    bool start();
    /// Stops recording; returns the recording, 16-bit stereo at Rate.
    QByteArray stop();

    /// "Sample Specification" lines of this process's playback streams, such
    /// as "s16le 1ch 16000Hz".
    static QStringList ownStreamSpecs();

private:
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
/// Frequency of a tone in the loud part of the recording, from its zero crossings.
double toneFrequency(const QByteArray &pcm, int rate, int channels, double threshold = 200.0);

} // namespace vantoro::test
