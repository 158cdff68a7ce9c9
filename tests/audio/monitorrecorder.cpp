/*
 * Captures what the sound server plays by running command-line clients as child processes, then
 * measures the PCM. start() launches a stream of zeros and then parec, and discards the first
 * data; stop() gathers the rest and ends both, so it belongs after a start() that returned true.
 * The analysis functions share no state: windowLevels() reduces PCM to RMS values, analyseSound()
 * and soundOnsets() find loud runs in those, and toneFrequency() counts sign changes inside the
 * range analyseSound() reports.
 */
#include "monitorrecorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QtMath>

namespace vantoro::test {

namespace {
// The server's default buffers last about this long.
constexpr int DefaultBufferMs = 2000;

QStringList rawFormat(int latencyMs)
{
    QStringList args = {"--raw", "--format=s16le", "--rate=44100", "--channels=2"};
    if (latencyMs > 0)
        args.append(QStringLiteral("--latency-msec=%1").arg(latencyMs));
    return args;
}
} // namespace

// With zero or less, m_latencyMs holds 2000 merely to size the waits in start() and stop();
// m_defaultBuffers makes start() leave the latency option out.
MonitorRecorder::MonitorRecorder(int latencyMs)
    : m_latencyMs(latencyMs > 0 ? latencyMs : DefaultBufferMs), m_defaultBuffers(latencyMs <= 0)
{
}

MonitorRecorder::~MonitorRecorder()
{
    // A test that returns early, or a start() that failed halfway, can leave children running;
    // they are killed and waited for before the QProcess members go.
    for (QProcess *p : {&m_recorder, &m_keepAlive}) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(2000);
        }
    }
}

bool MonitorRecorder::serverAvailable()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    return pactl.waitForFinished(3000) && pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
}

bool MonitorRecorder::start()
{
    const QStringList format = rawFormat(m_defaultBuffers ? 0 : m_latencyMs);
    m_keepAlive.setStandardOutputFile(QProcess::nullDevice());
    m_keepAlive.start(QStringLiteral("pacat"), QStringList{"--playback"} + format + QStringList{"/dev/zero"});
    if (!m_keepAlive.waitForStarted(3000))
        return false;
    QThread::msleep(300);
    m_recorder.start(QStringLiteral("parec"), QStringList{"-d", "vantoro_null.monitor"} + format);
    if (!m_recorder.waitForStarted(3000))
        return false;
    // Wait until the monitor delivers, then start afresh from here.
    const int limitMs = 5000 + 2 * m_latencyMs;
    QElapsedTimer timer;
    timer.start();
    // 4410 bytes are 25 ms at 44100 Hz and 4 bytes a frame. The limit is 5040 ms for a latency of
    // 20 ms and 9000 ms for the default buffers.
    while (m_recorder.bytesAvailable() < 4410 && timer.elapsed() < limitMs)
        m_recorder.waitForReadyRead(100);
    m_recorder.readAll();
    return timer.elapsed() < limitMs;
}

QByteArray MonitorRecorder::stop()
{
    // Let the last of the sound through the monitor's latency.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300 + m_latencyMs)
        m_recorder.waitForReadyRead(50);
    QByteArray pcm = m_recorder.readAll();
    m_recorder.terminate();
    m_recorder.waitForFinished(2000);
    pcm += m_recorder.readAll();
    m_keepAlive.terminate();
    m_keepAlive.waitForFinished(2000);
    // Cuts a torn last frame, since a frame is 4 bytes: 4411 bytes become 4408.
    return pcm.left(pcm.size() - pcm.size() % (2 * Channels));
}

QStringList MonitorRecorder::ownStreamSampleFormats()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    pactl.waitForFinished(3000);
    const QString listing = QString::fromUtf8(pactl.readAllStandardOutput());
    const QString pid =
        QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid());
    QStringList specs;
    for (const QString &block : listing.split(QStringLiteral("Sink Input #"), Qt::SkipEmptyParts)) {
        // The quotes in the pattern keep process 123 from matching 1234. pacat has a process id of
        // its own, so the keep-alive is left out.
        if (!block.contains(pid))
            continue;
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Sample Specification: ([^\\n]+)")).match(block);
        if (m.hasMatch())
            specs.append(m.captured(1).trimmed());
    }
    return specs;
}

namespace {
// RMS of each 10 ms window of 16-bit PCM.
QList<double> windowLevels(const QByteArray &pcm, int rate, int channels)
{
    QList<double> levels;
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
    const qsizetype frames = pcm.size() / 2 / channels;
    // 44100 Hz gives 441 frames; 22050 Hz gives 220, rounded down. The rate must be at least 100,
    // or the loop below would never end. A partial window at the end is dropped.
    const qsizetype window = rate / 100;
    for (qsizetype w = 0; (w + 1) * window <= frames; ++w) {
        double sum = 0;
        for (qsizetype i = w * window * channels; i < (w + 1) * window * channels; ++i)
            sum += double(s[i]) * s[i];
        levels.append(qSqrt(sum / (window * channels)));
    }
    return levels;
}
} // namespace

SoundActivity analyseSound(const QByteArray &pcm, int rate, int channels, double threshold)
{
    SoundActivity activity;
    const QList<double> levels = windowLevels(pcm, rate, channels);
    // Large enough that the first loud window counts as a burst even at the very start.
    int quietRun = 1000;
    for (qsizetype w = 0; w < levels.size(); ++w) {
        const double rms = levels[w];
        if (rms > threshold) {
            if (activity.first < 0)
                activity.first = w * 0.01;
            activity.last = (w + 1) * 0.01;
            activity.loud += 0.01;
            activity.peakRms = qMax(activity.peakRms, rms);
            if (quietRun >= 6)
                ++activity.bursts;
            quietRun = 0;
        } else {
            ++quietRun;
        }
    }
    return activity;
}

QList<double> soundOnsets(const QByteArray &pcm, int rate, int channels, double minGap, double threshold)
{
    QList<double> onsets;
    const QList<double> levels = windowLevels(pcm, rate, channels);
    // At least one window: with 0, each loud window would count as an onset. The default of 0.4 s
    // gives 40.
    const int gapWindows = qMax(1, qRound(minGap * 100));
    int quietRun = gapWindows;
    for (qsizetype w = 0; w < levels.size(); ++w) {
        if (levels[w] > threshold) {
            if (quietRun >= gapWindows)
                onsets.append(w * 0.01);
            quietRun = 0;
        } else {
            ++quietRun;
        }
    }
    return onsets;
}

QString secondsText(const QList<double> &times)
{
    QStringList parts;
    for (double t : times)
        parts.append(QStringLiteral("%1 s").arg(t, 0, 'f', 2));
    return parts.isEmpty() ? QStringLiteral("(none)") : parts.join(QStringLiteral(", "));
}

double toneFrequency(const QByteArray &pcm, int rate, int channels, double threshold)
{
    const SoundActivity activity = analyseSound(pcm, rate, channels, threshold);
    if (activity.first < 0)
        return 0.0;
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
    // Trims 20 ms from each end to stay clear of the edges: sound from 0 to 0.15 s at 44100 Hz is
    // examined from about frame 882 to 5733.
    const qsizetype from = qsizetype((activity.first + 0.02) * rate);
    const qsizetype to = qsizetype((activity.last - 0.02) * rate);
    int crossings = 0;
    for (qsizetype i = from + 1; i < to; ++i) {
        if ((s[(i - 1) * channels] < 0) != (s[i * channels] < 0))
            ++crossings;
    }
    // A period has two crossings, so 194 of them in 0.11 s give about 882 Hz. Sound shorter than
    // 40 ms leaves no range and yields 0.
    return to > from ? crossings / 2.0 / (double(to - from) / rate) : 0.0;
}

} // namespace vantoro::test
