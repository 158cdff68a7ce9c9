/*
 * Renders one beep into PCM ahead of time and hands those same bytes to an output on each beep().
 * With libpulse the default constructor fills m_stream and leaves m_output null; otherwise
 * m_output is set, so the methods that reach an output test m_stream first. The samples depend on
 * format and volume alone, so they are made in the constructors and again when setVolume() changes
 * the level.
 */
#include "audio/beeper.h"

#include "audio/pcmoutput.h"
#ifdef VANTORO_HAVE_LIBPULSE
#include "audio/serverstream.h"
#endif

#include <QtMath>

namespace vantoro::audio {

namespace {
constexpr double ToneHz = 880.0;
constexpr double ToneSeconds = 0.150;
constexpr double FadeSeconds = 0.010;
constexpr double GapSeconds = 0.100;
constexpr double Amplitude = 0.5; // of full scale: clearly audible, never harsh
} // namespace

#ifdef VANTORO_HAVE_LIBPULSE
Beeper::Beeper()
    : m_stream(std::make_unique<ServerStream>(format(), QByteArrayLiteral("Beep"), QByteArrayLiteral("event"),
                                              PcmOutput::AnnouncementIdlePauseMs))
{
    m_tone = tone(format());
}
#else
Beeper::Beeper()
    : Beeper(std::make_shared<PcmOutput>(format(),
                                         PcmOutput::Options{PcmOutput::AnnouncementIdlePauseMs, false}))
{
}
#endif

Beeper::Beeper(std::shared_ptr<PcmOutput> output) : m_output(std::move(output))
{
    // Made for the format the output reports, since the queue takes bytes as they are and does not
    // convert them.
    m_tone = tone(m_output->format());
}

Beeper::~Beeper() = default;

QAudioFormat Beeper::outputFormat() const
{
#ifdef VANTORO_HAVE_LIBPULSE
    if (m_stream)
        return m_stream->format();
#endif
    return m_output->format();
}

void Beeper::beep()
{
    // At volume 0 nothing is queued, so a muted beep does not wake the output.
    if (m_volume <= 0)
        return;
#ifdef VANTORO_HAVE_LIBPULSE
    if (m_stream) {
        m_stream->play(m_tone);
        return;
    }
#endif
    m_output->enqueue(m_tone, true);
}

// On the stream msecs is a deadline for the whole wait; on PcmOutput it is how long the queued
// size may stay unchanged.
bool Beeper::waitUntilPlayed(int msecs) const
{
#ifdef VANTORO_HAVE_LIBPULSE
    if (m_stream)
        return m_stream->waitForPlayed(msecs);
#endif
    return m_output->waitForDrained(msecs);
}

void Beeper::setVolume(int percent)
{
    percent = qBound(0, percent, 100);
    if (percent == m_volume)
        return;
    m_volume = percent;
    // Beeps already handed over keep their old loudness, because replacing m_tone leaves the bytes
    // queued earlier untouched.
    m_tone = tone(outputFormat(), percent);
}

QAudioFormat Beeper::format()
{
    QAudioFormat format;
    format.setSampleRate(22050);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

QByteArray Beeper::tone(const QAudioFormat &format, int volumePercent)
{
    const double fraction = qBound(0, volumePercent, 100) / 100.0;
    // Squaring the fraction makes 50 per cent give 0.5 * 0.25 = 0.125 of full scale, a peak near
    // 4096.
    const double amplitude = Amplitude * fraction * fraction;
    const int rate = format.sampleRate();
    const int channels = qMax(1, format.channelCount());
    const int toneFrames = qRound(rate * ToneSeconds);
    // At least one frame, as the fades divide by it. At 48000 Hz the fade is 480 frames, the tone
    // 7200 and the gap 4800.
    const int fadeFrames = qMax(1, qRound(rate * FadeSeconds));
    const int frames = toneFrames + qRound(rate * GapSeconds);
    // Two bytes per sample, so the format must be 16-bit. The zero fill is also the gap, since the
    // loop writes only the tone frames.
    QByteArray pcm(qsizetype(frames) * channels * 2, '\0');
    auto *samples = reinterpret_cast<qint16 *>(pcm.data());
    for (int i = 0; i < toneFrames; ++i) {
        // Raised-cosine edges: no click at the start or the end.
        double gain = 1.0;
        if (i < fadeFrames)
            gain = 0.5 - 0.5 * qCos(M_PI * i / fadeFrames);
        else if (i >= toneFrames - fadeFrames)
            gain = 0.5 - 0.5 * qCos(M_PI * (toneFrames - 1 - i) / fadeFrames);
        const double value = amplitude * gain * qSin(2.0 * M_PI * ToneHz * i / rate);
        const auto sample = qint16(qRound(value * 32767.0));
        for (int c = 0; c < channels; ++c)
            samples[i * channels + c] = sample;
    }
    return pcm;
}

} // namespace vantoro::audio
