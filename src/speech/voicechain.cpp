#include "speech/voicechain.h"

#include "speech/loudness.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace vantoro::speech {

namespace {
constexpr double HighPassHz = 300.0;
// A 4th-order Butterworth high-pass as two 2-pole sections.
constexpr double SectionQ[2] = {0.5411961001461970, 1.3065629648763766};

// The leveller: an RMS detector and a 4:1 slope from far below speech,
// with make-up gain that puts a call at about -14 LUFS.
constexpr double ThresholdDb = -45.0;
constexpr double Ratio = 4.0;
constexpr double MakeUpDb = 36.0;
constexpr double AttackMs = 1.0;
constexpr double ReleaseMs = 30.0;
// Between words the gain rises no further than this, so that a word's onset
// does not come out far louder than its middle.
constexpr double MaximumGainDb = 18.0;

// The limiter: look-ahead and release of its gain.
constexpr double LookAheadMs = 2.0;
constexpr double LimiterReleaseMs = 30.0;

double coefficient(double ms, int rate)
{
    return 1.0 - std::exp(-1000.0 / (ms * rate));
}

qint16 toSample(double x)
{
    return qint16(std::lround(std::clamp(x, -32768.0, 32767.0)));
}
} // namespace

Biquad Biquad::highPass(double sampleRate, double cutoffHz, double q)
{
    const double w0 = 2.0 * M_PI * cutoffHz / sampleRate;
    const double cosine = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    Biquad f;
    f.m_b0 = (1.0 + cosine) / 2.0 / a0;
    f.m_b1 = -(1.0 + cosine) / a0;
    f.m_b2 = f.m_b0;
    f.m_a1 = -2.0 * cosine / a0;
    f.m_a2 = (1.0 - alpha) / a0;
    return f;
}

Biquad Biquad::highShelf(double sampleRate, double cornerHz, double gainDb, double q)
{
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * M_PI * cornerHz / sampleRate;
    const double c = std::cos(w0);
    const double s = 2.0 * std::sqrt(a) * std::sin(w0) / (2.0 * q);
    const double a0 = (a + 1) - (a - 1) * c + s;
    Biquad f;
    f.m_b0 = a * ((a + 1) + (a - 1) * c + s) / a0;
    f.m_b1 = -2 * a * ((a - 1) + (a + 1) * c) / a0;
    f.m_b2 = a * ((a + 1) + (a - 1) * c - s) / a0;
    f.m_a1 = 2 * ((a - 1) - (a + 1) * c) / a0;
    f.m_a2 = ((a + 1) - (a - 1) * c - s) / a0;
    return f;
}

VoiceChain::VoiceChain(int sampleRate, const Settings &settings)
    : m_settings(settings), m_rate(qMax(1, sampleRate))
{
    for (int i = 0; i < 2; ++i)
        m_highPass[i] = Biquad::highPass(m_rate, HighPassHz, SectionQ[i]);
    m_presence = Biquad::highShelf(m_rate, 1681.974450955533, 3.999843853973347, 0.7071752369554196);
    m_attack = coefficient(AttackMs, m_rate);
    m_release = coefficient(ReleaseMs, m_rate);
    m_limiterRelease = coefficient(LimiterReleaseMs, m_rate);
    m_lookAhead = qMax(1, int(std::lround(LookAheadMs * m_rate / 1000.0)));
    m_volume = volumeGain(settings.volume);
}

double VoiceChain::volumeGain(int percent)
{
    const double fraction = std::clamp(percent, 0, 100) / 100.0;
    return fraction * fraction;
}

double VoiceChain::levelled(double x)
{
    // The level is heard through a presence shelf, as loudness is: hissing
    // words count for what they are heard as, not for their weaker power.
    const double weighted = m_presence.process(x);
    const double square = weighted * weighted;
    m_meanSquare += (square > m_meanSquare ? m_attack : m_release) * (square - m_meanSquare);
    // Levels in dB of full scale (32768).
    const double levelDb = 10.0 * std::log10(m_meanSquare / (32768.0 * 32768.0) + 1e-12);
    const double reductionDb = qMax(0.0, levelDb - ThresholdDb) * (1.0 - 1.0 / Ratio);
    return x * std::pow(10.0, qMin(MaximumGainDb, MakeUpDb - reductionDb) / 20.0);
}

void VoiceChain::push(double x, std::vector<qint16> &out)
{
    const double ceiling = 32767.0 * std::pow(10.0, CeilingDb / 20.0);
    const double magnitude = std::abs(x);
    const double needed = magnitude > ceiling ? ceiling / magnitude : 1.0;

    // The smallest gain needed over the look-ahead: a monotonic queue.
    while (!m_minimum.empty() && m_minimum.back().second >= needed)
        m_minimum.pop_back();
    m_minimum.emplace_back(m_index, needed);
    while (m_minimum.front().first <= m_index - m_lookAhead - 1)
        m_minimum.pop_front();
    const double windowMinimum = m_minimum.front().second;
    m_held = qMin(windowMinimum, m_held + (1.0 - m_held) * m_limiterRelease);

    // Averaged over the look-ahead the gain glides into each peak and still
    // reaches what the peak needs by the time the peak leaves the delay.
    m_smoothing.push_back(m_held);
    m_smoothingSum += m_held;
    if (int(m_smoothing.size()) > m_lookAhead) {
        m_smoothingSum -= m_smoothing.front();
        m_smoothing.pop_front();
    }
    const double gain = m_settings.leveller ? qMin(1.0, m_smoothingSum / double(m_smoothing.size())) : 1.0;

    m_delay.push_back(x);
    ++m_index;
    if (int(m_delay.size()) > m_lookAhead) {
        out.push_back(toSample(m_delay.front() * gain * m_volume));
        m_delay.pop_front();
    } else {
        out.push_back(0);
    }
}

double VoiceChain::shaped(double x)
{
    if (m_settings.highPass)
        x = m_highPass[1].process(m_highPass[0].process(x));
    if (m_settings.leveller)
        x = levelled(x);
    return x;
}

std::vector<qint16> VoiceChain::process(const qint16 *samples, int count)
{
    std::vector<qint16> out;
    out.reserve(size_t(qMax(0, count)));
    for (int i = 0; i < count; ++i)
        push(shaped(samples[i]), out);
    return out;
}

std::vector<qint16> VoiceChain::finish()
{
    std::vector<qint16> out;
    for (int i = 0; i < m_lookAhead; ++i)
        push(0.0, out);
    return out;
}

std::vector<qint16> VoiceChain::processCall(int sampleRate, const Settings &settings,
                                            const std::vector<qint16> &samples, bool trim)
{
    VoiceChain shaper(sampleRate, settings);
    std::vector<double> shapedCall;
    shapedCall.reserve(samples.size());
    for (const qint16 sample : samples)
        shapedCall.push_back(shaper.shaped(sample));

    auto limited = [&](double gainDb, const Settings &limiterSettings) {
        VoiceChain limiter(sampleRate, limiterSettings);
        const double gain = std::pow(10.0, gainDb / 20.0);
        std::vector<qint16> out;
        out.reserve(shapedCall.size() + size_t(limiter.m_lookAhead));
        for (const double x : shapedCall)
            limiter.push(x * gain, out);
        const std::vector<qint16> tail = limiter.finish();
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };

    double trimDb = 0.0;
    const double beforeLufs =
        trim && settings.leveller ? loudness::measureCall(shapedCall, sampleRate).integrated : -70.0;
    if (beforeLufs > -70.0) {
        // The limiter takes off more the more the call is raised, so the
        // loudness behind it grows slower than the trim: a few secant steps
        // find the trim that puts it at the target.
        Settings fullVolume = settings;
        fullVolume.volume = 100;
        auto missedBy = [&](double db) {
            const double lufs = loudness::measureCall(limited(db, fullVolume), sampleRate).integrated;
            return lufs > -70.0 ? lufs - TargetLufs : 0.0;
        };
        double trial = std::clamp(TargetLufs - beforeLufs, -MaxTrimDb, MaxTrimDb);
        double miss = missedBy(trial);
        double next = std::clamp(trial - miss, -MaxTrimDb, MaxTrimDb); // first as if 1 dB were 1 LU
        trimDb = trial;
        double bestMiss = miss;
        for (int pass = 0; pass < 4 && std::abs(miss) > 0.1 && next != trial; ++pass) {
            const double lastTrial = trial, lastMiss = miss;
            trial = next;
            miss = missedBy(trial);
            if (std::abs(miss) < std::abs(bestMiss)) {
                trimDb = trial;
                bestMiss = miss;
            }
            const double slope = qMax(0.1, (miss - lastMiss) / (trial - lastTrial));
            next = std::clamp(trial - miss / slope, -MaxTrimDb, MaxTrimDb);
        }
    }
    return limited(trimDb, settings);
}

} // namespace vantoro::speech
