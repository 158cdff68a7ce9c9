#include "audio/beeper.h"
#include "audio/pcmoutput.h"
#include "monitorrecorder.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QTest>

#include <cmath>
#include <memory>

using namespace vantoro;
using namespace vantoro::audio;

namespace {
// What reaches the sink reaches the recorder this much later.
constexpr int MonitorDelayMs = 300;

// Waits until `output` has played everything queued, then until the monitor has it too.
void waitUntilHeard(const PcmOutput &output)
{
    QVERIFY(output.waitForDrained(2000));
    QTest::qWait(MonitorDelayMs);
}
void waitUntilHeard(const Beeper &beeper)
{
    QVERIFY(beeper.waitUntilPlayed(2000));
    QTest::qWait(MonitorDelayMs);
}

/// The program's own beeper (its own stream where there is one), or one on a
/// PcmOutput as speech has it.
std::unique_ptr<Beeper> makeBeeper(bool ownOutput)
{
    return ownOutput ? std::make_unique<Beeper>()
                     : std::make_unique<Beeper>(std::make_shared<PcmOutput>(Beeper::format()));
}

void addBeeperRows()
{
    QTest::addColumn<bool>("ownOutput");
    QTest::newRow("own output") << true;
    QTest::newRow("on a PcmOutput") << false;
}
/// `seconds` of a 200 Hz sine at half of full scale, 22 kHz mono, from phase 0.
QByteArray sine(double seconds)
{
    const int frames = int(seconds * 22050);
    QByteArray pcm(frames * 2, Qt::Uninitialized);
    auto *s = reinterpret_cast<qint16 *>(pcm.data());
    for (int i = 0; i < frames; ++i)
        s[i] = qint16(std::lround(16000.0 * std::sin(2.0 * M_PI * 200.0 * i / 22050.0)));
    return pcm;
}

/// Largest step between neighbouring samples of the first channel, from
/// `fromFrame` on.
int largestStep(const QByteArray &pcm, int channels, qsizetype fromFrame)
{
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
    const qsizetype frames = pcm.size() / 2 / channels;
    int largest = 0;
    for (qsizetype i = qMax<qsizetype>(1, fromFrame); i < frames; ++i)
        largest = qMax(largest, std::abs(s[i * channels] - s[(i - 1) * channels]));
    return largest;
}
} // namespace

// Plays into the null sink of the test sound server and records its monitor.
class TestAudioSound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void beepIsHeard_data() { addBeeperRows(); }
    void beepIsHeard();
    void beepsInARowAreEachHeard_data() { addBeeperRows(); }
    void beepsInARowAreEachHeard();
    void sinkOpensInExactlyTheFormat_data();
    void sinkOpensInExactlyTheFormat();
    void purgeCutsOffQueuedSound();
    void shortSoundIsPlayedOut();
    void beepAfterSilenceIsOnTime_data();
    void beepAfterSilenceIsOnTime();
    void cutOffFadesOut_data();
    void cutOffFadesOut();

private:
    test::TempProgramFolder m_folder;
};

void TestAudioSound::initTestCase()
{
    QVERIFY2(test::MonitorRecorder::serverAvailable(), "needs the test sound server (scripts/run-tests.sh)");
}

void TestAudioSound::beepIsHeard()
{
    QFETCH(bool, ownOutput);
    const std::unique_ptr<Beeper> beeper = makeBeeper(ownOutput);
    test::MonitorRecorder recorder;
    QVERIFY(recorder.start());
    beeper->beep();
    waitUntilHeard(*beeper);
    const QByteArray pcm = recorder.stop();
    const test::SoundActivity activity = test::analyseSound(pcm, recorder.Rate, recorder.Channels);
    QCOMPARE(activity.bursts, 1);
    QVERIFY2(activity.span() > 0.12 && activity.span() < 0.2, qPrintable(QString::number(activity.span())));
    QVERIFY2(activity.peakRms > 5000, qPrintable(QString::number(activity.peakRms)));
    const double hz = test::toneFrequency(pcm, recorder.Rate, recorder.Channels);
    QVERIFY2(qAbs(hz - 880) < 20, qPrintable(QString::number(hz)));
}

void TestAudioSound::beepsInARowAreEachHeard()
{
    // Three at once (a later beep while one plays) and the timer's end beeps, half a second apart.
    QFETCH(bool, ownOutput);
    const std::unique_ptr<Beeper> beeper = makeBeeper(ownOutput);
    test::MonitorRecorder recorder;
    QVERIFY(recorder.start());
    for (int i = 0; i < 3; ++i)
        beeper->beep();
    QVERIFY(beeper->waitUntilPlayed(2000));
    for (int i = 0; i < 3; ++i) {
        beeper->beep();
        QTest::qWait(500); // the end beeps' pace
    }
    waitUntilHeard(*beeper);
    const test::SoundActivity activity =
        test::analyseSound(recorder.stop(), test::MonitorRecorder::Rate, test::MonitorRecorder::Channels);
    QCOMPARE(activity.bursts, 6);
    QVERIFY2(qAbs(activity.loud - 6 * 0.15) < 0.15, qPrintable(QString::number(activity.loud)));
}

void TestAudioSound::sinkOpensInExactlyTheFormat_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QString>("sampleFormat");
    QTest::newRow("16 kHz mono") << 16000 << 1 << "s16le 1ch 16000Hz";
    QTest::newRow("16 kHz stereo") << 16000 << 2 << "s16le 2ch 16000Hz";
    QTest::newRow("22 kHz mono") << 22050 << 1 << "s16le 1ch 22050Hz";
    QTest::newRow("22 kHz stereo") << 22050 << 2 << "s16le 2ch 22050Hz";
}

void TestAudioSound::sinkOpensInExactlyTheFormat()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(QString, sampleFormat);
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);

    // Opened in another format first: switching must reopen the sink.
    QAudioFormat other = format;
    other.setSampleRate(rate == 16000 ? 22050 : 16000);
    PcmOutput output(other);
    output.enqueue(Beeper::tone(other));
    QTRY_VERIFY(!test::MonitorRecorder::ownStreamSampleFormats().isEmpty());
    output.setFormat(format);
    QCOMPARE(output.format(), format);
    output.enqueue(QByteArray(format.bytesForDuration(2000000), '\0'), false);
    QTRY_COMPARE(test::MonitorRecorder::ownStreamSampleFormats(), QStringList{sampleFormat});
}

void TestAudioSound::purgeCutsOffQueuedSound()
{
    PcmOutput output(Beeper::format());
    QByteArray longTone;
    for (int i = 0; i < 40; ++i) // eight seconds of beeps
        longTone += Beeper::tone(Beeper::format());
    test::MonitorRecorder recorder;
    QVERIFY(recorder.start());
    output.enqueue(longTone);
    QTest::qWait(1000); // a second of it plays
    output.purge();
    QCOMPARE(output.queuedBytes(), 0);
    waitUntilHeard(output);
    const test::SoundActivity activity =
        test::analyseSound(recorder.stop(), test::MonitorRecorder::Rate, test::MonitorRecorder::Channels);
    QVERIFY2(activity.span() > 0.5 && activity.span() < 1.4, qPrintable(QString::number(activity.span())));
}

void TestAudioSound::shortSoundIsPlayedOut()
{
    // Shorter than the sink's buffer, with its end marked only after it was
    // handed over (as speech ends): the sink must still start and play it.
    PcmOutput output(Beeper::format());
    const QByteArray tone = Beeper::tone(Beeper::format()).left(Beeper::format().bytesForDuration(40000));
    test::MonitorRecorder recorder;
    QVERIFY(recorder.start());
    output.enqueue(tone, false);
    QTest::qWait(100); // the end is marked later, as speech marks it
    output.enqueue(QByteArray(), true);
    waitUntilHeard(output);
    const test::SoundActivity activity =
        test::analyseSound(recorder.stop(), test::MonitorRecorder::Rate, test::MonitorRecorder::Channels);
    QCOMPARE(activity.bursts, 1);
    // All of it is heard; on a busy machine the sink may take a short breath within it.
    QVERIFY2(activity.loud > 0.02 && activity.loud < 0.07, qPrintable(QString::number(activity.loud)));
    QVERIFY2(activity.span() < 0.2, qPrintable(QString::number(activity.span())));
}

void TestAudioSound::beepAfterSilenceIsOnTime_data()
{
    QTest::addColumn<bool>("ownOutput");
    QTest::addColumn<int>("silenceMs");
    QTest::newRow("short pause") << false << 1000;
    QTest::newRow("long silence") << false << 6000;
    QTest::newRow("own output, short pause") << true << 1000;
    QTest::newRow("own output, long silence") << true << 6000;
}

void TestAudioSound::beepAfterSilenceIsOnTime()
{
    // The timer's minute beep comes after a long silence, often while other
    // programs play with long buffers; it must sound when asked for. The first
    // beep is the reference.
    QFETCH(bool, ownOutput);
    QFETCH(int, silenceMs);
    const std::unique_ptr<Beeper> beeper = makeBeeper(ownOutput);
    test::MonitorRecorder recorder(test::MonitorRecorder::LongBuffers);
    QVERIFY(recorder.start());
    QElapsedTimer clock;
    clock.start();
    beeper->beep();
    QTest::qWait(silenceMs);
    const double secondCall = clock.nsecsElapsed() / 1e9;
    beeper->beep();
    waitUntilHeard(*beeper);
    const QByteArray pcm = recorder.stop();
    const QList<double> onsets = test::soundOnsets(pcm, recorder.Rate, recorder.Channels);
    QVERIFY2(onsets.size() == 2,
             qPrintable(QStringLiteral("beeps heard at %1").arg(test::secondsText(onsets))));
    const double late = (onsets[1] - onsets[0]) - secondCall;
    QVERIFY2(qAbs(late) < 0.3, qPrintable(QStringLiteral("second beep %1 s late").arg(late)));
}

QTEST_GUILESS_MAIN(TestAudioSound)
#include "tst_audiosound.moc"

void TestAudioSound::cutOffFadesOut_data()
{
    QTest::addColumn<bool>("newSound");
    QTest::newRow("stop") << false;
    QTest::newRow("a new sound after the cut") << true;
}

// An output that fades on a cut: a long tone cut off mid-way is silent within
// 50 ms of the purge (timed against the tone's own start, so the server's
// latency drops out), and no step between samples is larger than the tone's
// own: no click, whether silence or a new sound follows.
void TestAudioSound::cutOffFadesOut()
{
    QFETCH(bool, newSound);
    QAudioFormat format;
    format.setSampleRate(22050);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    PcmOutput output(format, PcmOutput::Options{PcmOutput::DefaultIdlePauseMs, true});
    test::MonitorRecorder recorder;
    QVERIFY(recorder.start());
    QTest::qWait(200); // the recording holds the start of the sound
    QElapsedTimer clock;
    clock.start();
    output.enqueue(sine(5.0), true);
    QTest::qWait(1000);
    const double cutAt = clock.nsecsElapsed() / 1e9;
    output.purge(true);
    if (newSound)
        output.enqueue(sine(0.5), true);
    waitUntilHeard(output);
    const QByteArray pcm = recorder.stop();
    const test::SoundActivity heard =
        test::analyseSound(pcm, test::MonitorRecorder::Rate, test::MonitorRecorder::Channels);
    QVERIFY(heard.first > 0.05);
    // The tone's own largest step, resampled to the recording's rate.
    const int own = int(16000.0 * 2.0 * M_PI * 200.0 / test::MonitorRecorder::Rate * 1.2);
    // From just after the tone's start, which the server may join mid-wave.
    const int largest = largestStep(pcm, test::MonitorRecorder::Channels,
                                    qsizetype((heard.first + 0.02) * test::MonitorRecorder::Rate));
    QVERIFY2(largest <= own,
             qPrintable(QStringLiteral("a step of %1 (the tone's own: %2)").arg(largest).arg(own)));
    if (!newSound) {
        const double late = heard.last - heard.first - cutAt;
        QVERIFY2(late <= 0.050 && late > 0.0,
                 qPrintable(QStringLiteral("heard %1 s after the cut").arg(late)));
    } else {
        QVERIFY(heard.span() > cutAt + 0.4);
    }
}
