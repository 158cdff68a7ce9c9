#include "speech/pcmconverter.h"

#include <QtGlobal>

#include <soxr.h>

namespace vantoro::speech {

PcmConverter::PcmConverter(int inputRate, const QAudioFormat &output)
    : m_channels(qMax(1, output.channelCount()))
{
    if (output.sampleRate() > 0 && output.sampleRate() != inputRate) {
        m_resample = true;
        m_ratio = double(output.sampleRate()) / inputRate;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
        soxr_error_t error = nullptr;
        m_soxr = soxr_create(inputRate, output.sampleRate(), 1, &error, &io, &quality, nullptr);
        if (error) {
            qWarning("Speech resampler: %s", error);
            soxr_delete(m_soxr);
            m_soxr = nullptr;
        }
    }
}

PcmConverter::~PcmConverter()
{
    soxr_delete(m_soxr);
}

QByteArray PcmConverter::convert(const qint16 *samples, int count)
{
    if (count <= 0)
        return {};
    if (!m_resample)
        return toOutput(samples, size_t(count));
    if (!m_soxr)
        return {};
    QByteArray out;
    size_t offset = 0;
    while (offset < size_t(count)) {
        m_resampled.resize(size_t((count - offset) * m_ratio) + 64);
        size_t used = 0;
        size_t made = 0;
        if (soxr_process(m_soxr, samples + offset, size_t(count) - offset, &used, m_resampled.data(),
                         m_resampled.size(), &made))
            return out;
        out += toOutput(m_resampled.data(), made);
        offset += used;
        if (used == 0 && made == 0)
            break;
    }
    return out;
}

QByteArray PcmConverter::finish()
{
    if (!m_soxr)
        return {};
    QByteArray out;
    m_resampled.resize(4096);
    for (;;) {
        size_t made = 0;
        if (soxr_process(m_soxr, nullptr, 0, nullptr, m_resampled.data(), m_resampled.size(), &made) ||
            made == 0)
            break;
        out += toOutput(m_resampled.data(), made);
    }
    return out;
}

QByteArray PcmConverter::toOutput(const qint16 *mono, size_t frames) const
{
    QByteArray out(qsizetype(frames * size_t(m_channels) * sizeof(qint16)), Qt::Uninitialized);
    auto *dest = reinterpret_cast<qint16 *>(out.data());
    for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < m_channels; ++c)
            *dest++ = mono[i];
    }
    return out;
}

} // namespace vantoro::speech
