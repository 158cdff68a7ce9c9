#pragma once

#include <QAudioFormat>
#include <QByteArray>

#include <vector>

struct soxr;

namespace vantoro::speech {

/// Turns the engine's 16-bit mono stream into a 16-bit output format: another
/// sample rate through libsoxr, stereo by giving both channels each sample.
/// Works piece by piece, so that long speech flows through it as it comes.
class PcmConverter
{
public:
    /// A converter from mono at `inputRate` samples a second to `output`.
    PcmConverter(int inputRate, const QAudioFormat &output);
    ~PcmConverter();
    PcmConverter(const PcmConverter &) = delete;
    PcmConverter &operator=(const PcmConverter &) = delete;

    /// Converts the next `count` mono samples; returns what is ready of the output.
    QByteArray convert(const qint16 *samples, int count);
    /// Returns the rest held back by the resampler at the end of the stream.
    QByteArray finish();

private:
    QByteArray toOutput(const qint16 *mono, size_t frames) const;

    soxr *m_soxr = nullptr;
    int m_channels = 1;
    double m_ratio = 1.0;
    bool m_resample = false;
    std::vector<qint16> m_resampled;
};

} // namespace vantoro::speech
