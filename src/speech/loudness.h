#pragma once

#include <QtGlobal>

#include <vector>

namespace vantoro::speech::loudness {

/// Loudness of 16-bit mono (or the first channel of interleaved) PCM by the
/// K-weighted, gated measure of broadcast practice, in LUFS.
struct Measure {
    double integrated = -70.0;   ///< gated over the whole sound
    double maxShortTerm = -70.0; ///< loudest 3 s window (the whole sound when shorter)
    double peakDb = -120.0;      ///< largest sample, dBFS
};

Measure measure(const qint16 *samples, qsizetype frames, int channels, int sampleRate);
/// The same of mono samples held as doubles on the 16-bit scale (full scale
/// 32768), which may go beyond it: a sound before its limiter.
Measure measure(const std::vector<double> &mono, int sampleRate);

/// Below this a call's sample counts as silence, in dBFS.
constexpr double SilenceDbfs = -45.0;

/// The loudness of a call as a listener hears it: measure() of the stretch
/// from its first to its last sample above SilenceDbfs. The engine ends every
/// call with about 0.3 s of silence, which the plain measure counts in: it
/// reads a one-word call of 0.4 s 2 to 3 LU softer than the word sounds.
Measure measureCall(const qint16 *samples, qsizetype frames, int channels, int sampleRate);
Measure measureCall(const std::vector<double> &mono, int sampleRate);
inline Measure measureCall(const std::vector<qint16> &mono, int sampleRate)
{
    return measureCall(mono.data(), qsizetype(mono.size()), 1, sampleRate);
}
inline Measure measure(const std::vector<qint16> &mono, int sampleRate)
{
    return measure(mono.data(), qsizetype(mono.size()), 1, sampleRate);
}

} // namespace vantoro::speech::loudness
