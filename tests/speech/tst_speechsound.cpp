#include "audio/beeper.h"
#include "audio/pcmoutput.h"
#include "monitorrecorder.h"
#include "speech/api/outputformats.h"
#include "speech/espeakvoice.h"
#include "speech/loudness.h"
#include "speechtexts.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace vantoro;
using namespace vantoro::audio;
using namespace vantoro::speech;
using test::CallerFlags;
using test::longText;

namespace {
// What reaches the sink reaches the recorder this much later.
constexpr int MonitorDelayMs = 300;

// Waits until everything the voice was asked to say has been heard: a moment
// of silence queued after it (spoken synchronously, without cutting anything
// off) returns only then.
void waitUntilHeard(EspeakVoice &voice)
{
    voice.speak(QStringLiteral("<silence msec=\"10\"/>"), VoiceEngine::IsXml);
    QTest::qWait(MonitorDelayMs);
}
} // namespace

// Speaks into the null sink of the test sound server and records its monitor.
class TestSpeechSound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void streamHasTheChosenFormat_data();
    void streamHasTheChosenFormat();
    void recordingLastsAsLongAsTheText_data();
    void recordingLastsAsLongAsTheText();
    void speechStaysWholeAfterManyCuts();
    void newTextCutsOffTheOld();
    void queuedTextsFollowEachOther();
    void synchronousSpeakWaitsUntilHeard();
    void longTextStreams();
    void speechAfterSilenceIsOnTime_data();
    void speechAfterSilenceIsOnTime();
    void cutOffIsSilentWithin50ms();
    void callOnABeepIsOnTime();
    void preparedCallIsHeardAsRendered();

private:
    // Speaks a text and compares the recording with the same text synthesized.
    void checkHeardAsMade(EspeakVoice &voice);

    test::TempProgramFolder m_folder;
};

void TestSpeechSound::initTestCase()
{
    QVERIFY2(test::MonitorRecorder::serverAvailable(), "needs the test sound server (scripts/run-tests.sh)");
}

void TestSpeechSound::streamHasTheChosenFormat_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("sampleFormat");
    for (const speechformats::OutputFormat &f : speechformats::OutputFormats)
        QTest::newRow(f.label)
            << int(f.type)
            << QStringLiteral("s%1le %2ch %3Hz").arg(f.bitsPerSample).arg(f.channels).arg(f.sampleRate);
}

void TestSpeechSound::streamHasTheChosenFormat()
{
    QFETCH(int, type);
    QFETCH(QString, sampleFormat);
    EspeakVoice voice;
    QVERIFY(voice.setOutputFormat(type));
    voice.speak(longText(5), CallerFlags);
    QTRY_COMPARE(test::MonitorRecorder::ownStreamSampleFormats(), QStringList{sampleFormat});
}

void TestSpeechSound::recordingLastsAsLongAsTheText_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("16kHz16BitMono") << int(speechformats::Mono16kHz);
    QTest::newRow("22kHz16BitStereo") << int(speechformats::Stereo22kHz);
}

void TestSpeechSound::recordingLastsAsLongAsTheText()
{
    QFETCH(int, type);
    EspeakVoice voice;
    QVERIFY(voice.setOutputFormat(type));
    checkHeardAsMade(voice);
}

void TestSpeechSound::speechStaysWholeAfterManyCuts()
{
    // Every cut resets the sink; the sink must come back with a buffer that
    // keeps speech flowing without gaps.
    EspeakVoice voice;
    QVERIFY(voice.setOutputFormat(speechformats::Stereo22kHz));
    for (int i = 0; i < 20; ++i) {
        voice.speak(longText(2), CallerFlags);
        QTest::qWait(60);
    }
    checkHeardAsMade(voice);
}

void TestSpeechSound::checkHeardAsMade(EspeakVoice &voice)
{
    const QString text =
        QStringLiteral(R"(Stall turn, <silence msec="700"/> followed by a <spell>KE</spell> loop)");
    const SpeechAudio synthesized = voice.synthesize(text, VoiceEngine::IsXml);
    const test::SoundActivity expected = test::analyseSound(synthesized.pcm, synthesized.format.sampleRate(),
                                                            synthesized.format.channelCount());
    QVERIFY(expected.span() > 2.0);

    test::MonitorRecorder recorder;
    QVERIFY(recorder.start());
    voice.speak(text, CallerFlags);
    waitUntilHeard(voice);
    const test::SoundActivity heard =
        test::analyseSound(recorder.stop(), test::MonitorRecorder::Rate, test::MonitorRecorder::Channels);
    QVERIFY2(qAbs(heard.span() - expected.span()) < 0.15,
             qPrintable(QStringLiteral("heard %1 s, made %2 s").arg(heard.span()).arg(expected.span())));
    QVERIFY2(qAbs(heard.loud - expected.loud) < 0.1 * expected.loud,
             qPrintable(QStringLiteral("heard %1 s, made %2 s").arg(heard.loud).arg(expected.loud)));
    QVERIFY2(heard.bursts == expected.bursts,
             qPrintable(QStringLiteral("heard %1 bursts, made %2").arg(heard.bursts).arg(expected.bursts)));
}

void TestSpeechSound::newTextCutsOffTheOld()
{
    EspeakVoice voice;
    const double stop = voice.synthesize(QStringLiteral("Stop"), VoiceEngine::IsXml).seconds();
    test::MonitorRecorder recorder;
    QVERIFY(recorder.start());
    voice.speak(longText(20), CallerFlags); // about a minute
    QTest::qWait(1000);
    voice.speak(QStringLiteral("Stop"), CallerFlags);
    waitUntilHeard(voice);
    const test::SoundActivity heard =
        test::analyseSound(recorder.stop(), test::MonitorRecorder::Rate, test::MonitorRecorder::Channels);
    // About one second of the long text, then the new word.
    QVERIFY2(heard.span() > 0.9 && heard.span() < 1.3 + stop, qPrintable(QString::number(heard.span())));
    QCOMPARE(voice.audioOutput().queuedBytes(), 0);
}

void TestSpeechSound::queuedTextsFollowEachOther()
{
    // Without the purge flag a text waits until the one before has been spoken.
    EspeakVoice voice;
    const unsigned queued = VoiceEngine::Async | VoiceEngine::IsXml;
    const double loop = voice.synthesize(QStringLiteral("Loop"), VoiceEngine::IsXml).seconds();
    const double roll = voice.synthesize(QStringLiteral("Roll"), VoiceEngine::IsXml).seconds();
    test::MonitorRecorder recorder;
    QVERIFY(recorder.start());
    voice.speak(QStringLiteral("Loop"), queued);
    voice.speak(QStringLiteral("Roll"), queued);
    waitUntilHeard(voice);
    const test::SoundActivity heard =
        test::analyseSound(recorder.stop(), test::MonitorRecorder::Rate, test::MonitorRecorder::Channels);
    QVERIFY2(heard.bursts >= 2, qPrintable(QString::number(heard.bursts)));
    QVERIFY2(heard.span() > 0.8 * (loop + roll) - 0.6, qPrintable(QString::number(heard.span())));
}

void TestSpeechSound::synchronousSpeakWaitsUntilHeard()
{
    EspeakVoice voice;
    const double seconds =
        voice.synthesize(QStringLiteral("Stall turn followed by landing"), VoiceEngine::IsXml).seconds();
    test::MonitorRecorder recorder; // its keep-alive stream keeps the null sink at a device's pace
    QVERIFY(recorder.start());
    QElapsedTimer timer;
    timer.start();
    voice.speak(QStringLiteral("Stall turn followed by landing"),
                VoiceEngine::PurgeBeforeSpeak | VoiceEngine::IsXml);
    const double waited = timer.elapsed() / 1000.0;
    QVERIFY2(waited > seconds - 0.4 && waited < seconds + 1.0,
             qPrintable(QStringLiteral("waited %1 s for %2 s").arg(waited).arg(seconds)));
}

void TestSpeechSound::longTextStreams()
{
    // Minutes of speech are made a stretch at a time, as they are played.
    EspeakVoice voice;
    QVERIFY(voice.setOutputFormat(speechformats::Stereo22kHz));
    const qint64 stretch =
        voice.audioOutput().format().bytesForDuration(qint64(EspeakVoice::StreamAheadSeconds) * 1000000);
    voice.speak(longText(200), CallerFlags); // several minutes
    qint64 most = 0;
    for (int i = 0; i < 40; ++i) {
        QTest::qWait(50);
        most = qMax(most, voice.audioOutput().queuedBytes());
    }
    QVERIFY2(most > stretch / 2 && most < stretch + stretch / 10, qPrintable(QString::number(most)));
    voice.speak(QString(), CallerFlags);
    QCOMPARE(voice.audioOutput().queuedBytes(), 0);
}

// Stop during a long call: what is heard ends within 50 ms of the command
// (the sink's short buffer and a 10 ms fade), measured against the call's
// own start so that the server's latency drops out.
void TestSpeechSound::cutOffIsSilentWithin50ms()
{
    EspeakVoice voice;
    test::MonitorRecorder recorder;
    QVERIFY(recorder.start());
    QTest::qWait(200); // the recording holds the start of the sound
    QElapsedTimer clock;
    clock.start();
    voice.speak(longText(20), CallerFlags);
    QTest::qWait(1500);
    const double cutAt = clock.nsecsElapsed() / 1e9;
    voice.cutOff();
    QTest::qWait(MonitorDelayMs + 300);
    const test::SoundActivity heard =
        test::analyseSound(recorder.stop(), test::MonitorRecorder::Rate, test::MonitorRecorder::Channels);
    const double late = heard.span() - cutAt;
    QVERIFY2(late <= 0.050 && late > -0.3, qPrintable(QStringLiteral("heard %1 s after the cut").arg(late)));
    QCOMPARE(voice.audioOutput().queuedBytes(), 0);
}

// A minute beep that falls on the same second as a call does not hold the
// call back: each plays through a stream of its own, and the call's first
// sound reaches the sink as promptly as it does alone.
void TestSpeechSound::callOnABeepIsOnTime()
{
    EspeakVoice voice;
    Beeper beeper;
    test::MonitorRecorder recorder; // keeps the sink at a device's pace
    QVERIFY(recorder.start());
    QTest::qWait(500);
    for (int round = 0; round < 5; ++round) {
        const qint64 start = PcmOutput::steadyNowNs();
        beeper.beep();
        voice.speak(QStringLiteral("Loop"), CallerFlags);
        QTRY_VERIFY_WITH_TIMEOUT(voice.audioOutput().lastBurstStartNs() > start, 1000);
        const double ms = (voice.audioOutput().lastBurstStartNs() - start) / 1e6;
        QVERIFY2(ms < 20.0,
                 qPrintable(QStringLiteral("the call reached the sink %1 ms after its second").arg(ms)));
        QTest::qWait(1200);
    }
    recorder.stop();
}

// A call rendered ahead reaches the sink as promptly as a streamed one and
// is heard at the level it was rendered at, its trim included.
void TestSpeechSound::preparedCallIsHeardAsRendered()
{
    const QString call = QStringLiteral("Stop");
    EspeakVoice voice;
    QVERIFY(voice.setOutputFormat(speechformats::Stereo22kHz));
    const SpeechAudio made = voice.synthesize(call, VoiceEngine::IsXml);
    auto lufs = [](const QByteArray &pcm, int rate) {
        return loudness::measureCall(reinterpret_cast<const qint16 *>(pcm.constData()), pcm.size() / 4, 2,
                                     rate)
            .integrated;
    };
    // The same call as the streaming chain makes it: the trim must be heard.
    voice.setChainSettings({false, false, 100});
    const SpeechAudio raw = voice.synthesize(call, VoiceEngine::IsXml);
    voice.setChainSettings({});
    VoiceChain streaming(raw.format.sampleRate(), {});
    std::vector<qint16> mono;
    const auto *frames = reinterpret_cast<const qint16 *>(raw.pcm.constData());
    for (qsizetype i = 0; i < raw.pcm.size() / 4; ++i)
        mono.push_back(frames[2 * i]);
    const double streamedLufs =
        loudness::measureCall(streaming.process(mono.data(), int(mono.size())), raw.format.sampleRate())
            .integrated;
    const double madeLufs = lufs(made.pcm, made.format.sampleRate());
    QVERIFY2(std::abs(streamedLufs - madeLufs) > 1.0,
             qPrintable(QStringLiteral("streamed %1, rendered %2 LUFS").arg(streamedLufs).arg(madeLufs)));

    voice.prepare(call, CallerFlags);
    QTRY_VERIFY(voice.isPrepared(call, CallerFlags));
    test::MonitorRecorder recorder;
    QVERIFY(recorder.start());
    QTest::qWait(200);
    const qint64 start = PcmOutput::steadyNowNs();
    voice.speak(call, CallerFlags);
    QTRY_VERIFY_WITH_TIMEOUT(voice.audioOutput().lastBurstStartNs() > start, 1000);
    const double ms = (voice.audioOutput().lastBurstStartNs() - start) / 1e6;
    QVERIFY2(ms < 20.0, qPrintable(QStringLiteral("the call reached the sink after %1 ms").arg(ms)));
    waitUntilHeard(voice);
    const double heardLufs = lufs(recorder.stop(), test::MonitorRecorder::Rate);
    QVERIFY2(std::abs(heardLufs - madeLufs) < 0.5,
             qPrintable(QStringLiteral("heard %1, rendered %2 LUFS").arg(heardLufs).arg(madeLufs)));
    QVERIFY(voice.isPrepared(call, CallerFlags)); // kept for a repeat
}

void TestSpeechSound::speechAfterSilenceIsOnTime_data()
{
    QTest::addColumn<int>("silenceMs");
    QTest::newRow("short pause") << 1500;
    QTest::newRow("long silence") << 6000;
}

void TestSpeechSound::speechAfterSilenceIsOnTime()
{
    // The caller speaks each manoeuvre at its second, mostly after seconds of
    // silence and often while the simulator plays sound with long buffers;
    // each must be heard as promptly as the first one.
    QFETCH(int, silenceMs);
    EspeakVoice voice;
    QVERIFY(voice.setOutputFormat(speechformats::Stereo22kHz));
    test::MonitorRecorder recorder(test::MonitorRecorder::LongBuffers);
    QVERIFY(recorder.start());
    QElapsedTimer clock;
    clock.start();
    voice.speak(QStringLiteral("Loop"), CallerFlags);
    QTest::qWait(silenceMs);
    const double secondCall = clock.nsecsElapsed() / 1e9;
    voice.speak(QStringLiteral("Roll"), CallerFlags);
    waitUntilHeard(voice);
    const QList<double> onsets =
        test::soundOnsets(recorder.stop(), test::MonitorRecorder::Rate, test::MonitorRecorder::Channels);
    QVERIFY2(onsets.size() == 2,
             qPrintable(QStringLiteral("words heard at %1").arg(test::secondsText(onsets))));
    const double late = (onsets[1] - onsets[0]) - secondCall;
    QVERIFY2(qAbs(late) < 0.3, qPrintable(QStringLiteral("second word %1 s late").arg(late)));
}

// Every case's outputs are gone when the cases end. Now and then the sound
// server connection that Qt Multimedia opened on an output's thread crashes
// in its own teardown while the process exits, after the last case has
// passed (seen about once in ten full runs; not reproduced under a debugger).
// The run's verdict is the cases': report it and leave without the exit-time
// destructors of the libraries.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestSpeechSound cases;
    const int result = QTest::qExec(&cases, argc, argv);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(result);
}
#include "tst_speechsound.moc"
