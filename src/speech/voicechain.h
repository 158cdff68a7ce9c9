#pragma once

#include <QtGlobal>

#include <deque>
#include <vector>

namespace vantoro::speech {

/// One 2-pole filter section (transposed direct form II).
class Biquad
{
public:
    /// A Butterworth-style high-pass at `cutoffHz` with quality `q`.
    static Biquad highPass(double sampleRate, double cutoffHz, double q);
    /// A shelf of `gainDb` above `cornerHz`.
    static Biquad highShelf(double sampleRate, double cornerHz, double gainDb, double q);
    double process(double x)
    {
        const double y = m_b0 * x + m_z1;
        m_z1 = m_b1 * x - m_a1 * y + m_z2;
        m_z2 = m_b2 * x - m_a2 * y;
        return y;
    }
    void reset() { m_z1 = m_z2 = 0.0; }

private:
    double m_b0 = 1.0, m_b1 = 0.0, m_b2 = 0.0, m_a1 = 0.0, m_a2 = 0.0;
    double m_z1 = 0.0, m_z2 = 0.0;
};

/// What the voice does to its sound between synthesis and the speakers, so
/// that a call cuts through engine noise:
///
/// 1. a 300 Hz high-pass (two 2-pole sections, 4th-order Butterworth), which
///    takes away the low energy that noise masks anyway and leaves headroom;
/// 2. a leveller: an RMS compressor (4:1 from far below speech level, with
///    make-up gain) that brings every voice and every text to about -14 LUFS
///    while a softer or louder passage asked for by markup stays softer or
///    louder, followed by a look-ahead peak limiter that keeps every sample
///    at or below -2 dBFS (so resampling keeps it under -1 dBFS);
/// 3. the user's voice volume.
///
/// Each stage is on by default. It works on the engine's mono 16-bit stream,
/// piece by piece, and delays it by the limiter's look-ahead (2 ms). A call
/// rendered whole (processCall) gets one more stage before the limiter: a
/// trim that brings its loudness to TargetLufs, since one or two short words
/// come out of the leveller softer than a sentence.
class VoiceChain
{
public:
    struct Settings {
        bool highPass = true;
        bool leveller = true;
        /// Loudness in per cent of the levelled level (0: silent).
        int volume = 100;
    };

    VoiceChain(int sampleRate, const Settings &settings);

    /// Processes the next `count` samples; returns as many (the first
    /// look-ahead's worth of the stream comes out as silence).
    std::vector<qint16> process(const qint16 *samples, int count);
    /// The samples still held in the look-ahead, at the end of the stream.
    std::vector<qint16> finish();

    /// A whole call through the chain at once: shaped as process() shapes
    /// it, raised or lowered by the one gain (at most MaxTrimDb) that brings
    /// its integrated loudness to TargetLufs, then limited and set to the
    /// volume. Without `trim` (a call whose markup asks for a volume of its
    /// own) or without the leveller it is what process() and finish() make.
    static std::vector<qint16> processCall(int sampleRate, const Settings &settings,
                                           const std::vector<qint16> &samples, bool trim);
    static constexpr double TargetLufs = -14.0;
    static constexpr double MaxTrimDb = 6.0;

    /// The gain that a volume in per cent gives: the square of its fraction,
    /// so that the slider's middle is clearly softer (-12 dB) and 0 is silence.
    static double volumeGain(int percent);
    /// Largest sample the limiter lets through, in dBFS.
    static constexpr double CeilingDb = -2.0;

private:
    // The high-pass and the leveller.
    double shaped(double x);
    double levelled(double x);
    void push(double x, std::vector<qint16> &out);

    Settings m_settings;
    int m_rate;
    Biquad m_highPass[2];
    // Leveller.
    Biquad m_presence;
    double m_meanSquare = 0.0;
    double m_attack = 0.0, m_release = 0.0;
    // Limiter: look-ahead delay line, the gains each sample needs, their
    // running minimum (held for the look-ahead) and its moving average.
    int m_lookAhead = 1;
    std::deque<double> m_delay;
    std::deque<double> m_needed;
    std::deque<std::pair<long, double>> m_minimum; // (index, gain), increasing gains
    std::deque<double> m_smoothing;
    double m_smoothingSum = 0.0;
    double m_held = 1.0;
    double m_limiterRelease = 0.0;
    long m_index = 0;
    double m_volume = 1.0;
};

} // namespace vantoro::speech
