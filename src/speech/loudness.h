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
inline Measure measure(const std::vector<qint16> &mono, int sampleRate)
{
    return measure(mono.data(), qsizetype(mono.size()), 1, sampleRate);
}

} // namespace vantoro::speech::loudness
