#include "speech/loudness.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace vantoro::speech::loudness {

namespace {

struct Section {
    double b0, b1, b2, a1, a2;
    double z1 = 0.0, z2 = 0.0;
    double process(double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two stages of the K-weighting: a high shelf of about +4 dB above
// 1.7 kHz (the head) and a high-pass at 38 Hz, designed for any rate.
Section shelf(int rate)
{
    const double gainDb = 3.999843853973347, f0 = 1681.974450955533, q = 0.7071752369554196;
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * M_PI * f0 / rate, c = std::cos(w0), alpha = std::sin(w0) / (2.0 * q);
    const double s = 2.0 * std::sqrt(a) * alpha;
    const double a0 = (a + 1) - (a - 1) * c + s;
    return {a * ((a + 1) + (a - 1) * c + s) / a0, -2 * a * ((a - 1) + (a + 1) * c) / a0,
            a * ((a + 1) + (a - 1) * c - s) / a0, 2 * ((a - 1) - (a + 1) * c) / a0,
            ((a + 1) - (a - 1) * c - s) / a0};
}

Section highPass(int rate)
{
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double w0 = 2.0 * M_PI * f0 / rate, c = std::cos(w0), alpha = std::sin(w0) / (2.0 * q);
    const double a0 = 1 + alpha;
    return {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
}

double toLufs(double meanSquare)
{
    return meanSquare > 0 ? -0.691 + 10.0 * std::log10(meanSquare) : -120.0;
}

// Mean squares of windows of `window` samples, every `step` samples; one
// window over everything when the sound is shorter.
std::vector<double> windows(const std::vector<double> &squares, qsizetype window, qsizetype step)
{
    std::vector<double> result;
    const auto n = qsizetype(squares.size());
    if (n == 0)
        return result;
    if (n <= window) {
        double sum = 0;
        for (double v : squares)
            sum += v;
        result.push_back(sum / double(n));
        return result;
    }
    std::vector<double> prefix(size_t(n) + 1, 0.0);
    for (qsizetype i = 0; i < n; ++i)
        prefix[size_t(i) + 1] = prefix[size_t(i)] + squares[size_t(i)];
    for (qsizetype start = 0; start + window <= n; start += step)
        result.push_back((prefix[size_t(start + window)] - prefix[size_t(start)]) / double(window));
    return result;
}

// The measure of `frames` samples, `sample(i)` giving the i-th on the 16-bit scale.
template <typename Sample> Measure measureSamples(qsizetype frames, int sampleRate, Sample sample)
{
    Measure m;
    if (frames <= 0 || sampleRate <= 0)
        return m;
    Section k1 = shelf(sampleRate), k2 = highPass(sampleRate);
    std::vector<double> squares(static_cast<size_t>(frames));
    double peak = 0;
    for (qsizetype i = 0; i < frames; ++i) {
        const double s = sample(i);
        peak = qMax(peak, std::abs(s));
        const double y = k2.process(k1.process(s / 32768.0));
        squares[size_t(i)] = y * y;
    }
    m.peakDb = peak > 0 ? 20.0 * std::log10(peak / 32768.0) : -120.0;

    // Integrated: 400 ms blocks overlapping by three quarters, an absolute
    // gate at -70 LUFS and a relative one 10 LU below what passes it.
    const std::vector<double> blocks =
        windows(squares, qsizetype(0.4 * sampleRate), qsizetype(0.1 * sampleRate));
    auto gatedMean = [&](double gate) {
        double sum = 0;
        int count = 0;
        for (double b : blocks) {
            if (toLufs(b) > gate) {
                sum += b;
                ++count;
            }
        }
        return count ? sum / count : 0.0;
    };
    const double absolute = gatedMean(-70.0);
    if (absolute > 0)
        m.integrated = toLufs(gatedMean(toLufs(absolute) - 10.0));

    for (double w : windows(squares, qsizetype(3.0 * sampleRate), qsizetype(0.1 * sampleRate)))
        m.maxShortTerm = qMax(m.maxShortTerm, toLufs(w));
    return m;
}

// The measure of the stretch from the first to the last sample louder than a
// call's silence.
template <typename Sample> Measure measureSounding(qsizetype frames, int sampleRate, Sample sample)
{
    const double threshold = 32768.0 * std::pow(10.0, SilenceDbfs / 20.0);
    qsizetype first = 0, end = frames;
    while (first < frames && std::abs(sample(first)) <= threshold)
        ++first;
    while (end > first && std::abs(sample(end - 1)) <= threshold)
        --end;
    return measureSamples(end - first, sampleRate, [&](qsizetype i) { return sample(first + i); });
}

} // namespace

Measure measure(const qint16 *samples, qsizetype frames, int channels, int sampleRate)
{
    if (!samples)
        return {};
    channels = qMax(1, channels);
    return measureSamples(frames, sampleRate, [&](qsizetype i) { return double(samples[i * channels]); });
}

Measure measure(const std::vector<double> &mono, int sampleRate)
{
    return measureSamples(qsizetype(mono.size()), sampleRate, [&](qsizetype i) { return mono[size_t(i)]; });
}

Measure measureCall(const qint16 *samples, qsizetype frames, int channels, int sampleRate)
{
    if (!samples)
        return {};
    channels = qMax(1, channels);
    return measureSounding(frames, sampleRate, [&](qsizetype i) { return double(samples[i * channels]); });
}

Measure measureCall(const std::vector<double> &mono, int sampleRate)
{
    return measureSounding(qsizetype(mono.size()), sampleRate, [&](qsizetype i) { return mono[size_t(i)]; });
}

} // namespace vantoro::speech::loudness
