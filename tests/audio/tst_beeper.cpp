/*
 * Checks the samples a beep is made of, and that sound is dropped at once when there is no device
 * to play it. The tone test reads the generated PCM directly, once for each row of its data
 * function, and plays nothing. The other two go through Beeper and PcmOutput and measure the time
 * taken, so a call that waited for a device would fail them.
 */
#include "audio/beeper.h"
#include "audio/pcmoutput.h"
#include "monitorrecorder.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QTest>
#include <QtMath>

using namespace vantoro;
using namespace vantoro::audio;

// Runs without a sound server, as on a machine without an audio device.
class TestBeeper : public QObject
{
    Q_OBJECT

private slots:
    void toneIsSoftEdged880Hz_data();
    void toneIsSoftEdged880Hz();
    void beepWithoutDeviceReturnsAtOnce();
    void outputWithoutDeviceDropsSound();

private:
    test::TempProgramFolder m_folder;
};

void TestBeeper::toneIsSoftEdged880Hz_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::newRow("beeper's own format") << Beeper::format().sampleRate() << Beeper::format().channelCount();
    QTest::newRow("16 kHz stereo") << 16000 << 2;
    QTest::newRow("48 kHz mono") << 48000 << 1;
}

void TestBeeper::toneIsSoftEdged880Hz()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    const QByteArray tone = Beeper::tone(format);
    // The tone must end on a whole frame: 2 bytes for mono, 4 for stereo at 16 bits.
    QCOMPARE(tone.size() % format.bytesPerFrame(), 0);

    const test::SoundActivity activity = test::analyseSound(tone, rate, channels);
    QCOMPARE(activity.bursts, 1);
    QVERIFY2(activity.span() > 0.13 && activity.span() < 0.17, qPrintable(QString::number(activity.span())));
    // A sine of amplitude A has an RMS of A / sqrt(2), so an amplitude of 0.3 to 0.6 of full scale
    // gives about 6951 to 13902.
    QVERIFY(activity.peakRms > 0.3 * 32767 * M_SQRT1_2 && activity.peakRms < 0.6 * 32767 * M_SQRT1_2);
    // A silence follows the tone, so that beeps in a row stay apart.
    QVERIFY(format.durationForBytes(tone.size()) / 1e6 > activity.last + 0.09);
    const double hz = test::toneFrequency(tone, rate, channels);
    QVERIFY2(qAbs(hz - 880) < 10, qPrintable(QString::number(hz)));

    // Fades: the first and the last sample of the tone are near zero and it
    // grows smoothly, so there is no click.
    const auto *s = reinterpret_cast<const qint16 *>(tone.constData());
    const int toneFrames = qRound(rate * 0.150);
    QVERIFY(qAbs(s[0]) < 100);
    QVERIFY(qAbs(s[(toneFrames - 1) * channels]) < 300);
    // A sine changes by at most amplitude * 2 pi * f / rate from one frame to the next. For half
    // of full scale that is about 5662 at 16 kHz and 1887 at 48 kHz; the 50 is slack.
    for (int i = 1; i < toneFrames; ++i)
        QVERIFY(qAbs(s[i * channels] - s[(i - 1) * channels]) < 0.5 * 32767 * 2 * M_PI * 880 / rate + 50);
    if (channels == 2) {
        for (int i = 0; i < toneFrames; ++i)
            QCOMPARE(s[2 * i], s[2 * i + 1]);
    }
}

void TestBeeper::beepWithoutDeviceReturnsAtOnce()
{
    QElapsedTimer timer;
    timer.start();
    {
        Beeper beeper;
        for (int i = 0; i < 10; ++i)
            beeper.beep();
        QVERIFY2(timer.elapsed() < 200, qPrintable(QString::number(timer.elapsed())));
        QTest::qWait(50);
    }
    // Measured outside the block, so this limit also covers the destructor.
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
}

void TestBeeper::outputWithoutDeviceDropsSound()
{
    PcmOutput output(Beeper::format());
    const QByteArray tone = Beeper::tone(Beeper::format());
    output.enqueue(tone);
    QTRY_VERIFY(output.isDeviceMissing());
    QCOMPARE(output.queuedBytes(), 0);

    // Dropped at once from now on; nothing waits.
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 100; ++i)
        output.enqueue(tone);
    QCOMPARE(output.queuedBytes(), 0);
    // Using up the 1000 ms on an empty queue would break the 200 ms limit below.
    QVERIFY(output.waitForDrained(1000));
    const quint64 generation = output.purge();
    QCOMPARE(output.generation(), generation);
    QVERIFY(!output.enqueue(tone, generation - 1, true)); // cut-off sound is refused
    QVERIFY(output.enqueue(tone, generation, true));
    QVERIFY(timer.elapsed() < 200);
}

QTEST_GUILESS_MAIN(TestBeeper)
#include "tst_beeper.moc"
