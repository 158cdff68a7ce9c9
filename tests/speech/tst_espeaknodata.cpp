#include "speech/espeakvoice.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace vantoro;
using namespace vantoro::speech;

// The engine starts once per process, so this case has a process of its own:
// speech data that cannot be loaded leaves a voice that does nothing.
class TestEspeakNoData : public QObject
{
    Q_OBJECT

private slots:
    void voiceWithoutDataDoesNothing();

private:
    test::TempProgramFolder m_folder;
};

void TestEspeakNoData::voiceWithoutDataDoesNothing()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    qputenv("ESPEAK_DATA_PATH", QFile::encodeName(empty.path()));

    EspeakVoice voice;
    QVERIFY(!voice.isAvailable());
    QVERIFY(voice.voiceDescriptions().isEmpty());
    QVERIFY(!voice.selectVoice(0));
    QVERIFY(voice.setOutputFormat(speechformats::Stereo22kHz)); // the format list still works
    QCOMPARE(voice.outputFormat(), int(speechformats::Stereo22kHz));

    QElapsedTimer timer;
    timer.start();
    voice.speak(QStringLiteral("Loop"),
                VoiceEngine::Async | VoiceEngine::PurgeBeforeSpeak | VoiceEngine::IsXml);
    voice.speak(QStringLiteral("Loop"), VoiceEngine::IsXml);
    QVERIFY(timer.elapsed() < 100);
    QCOMPARE(voice.synthesize(QStringLiteral("Loop"), VoiceEngine::IsXml).pcm.size(), 0);
}

QTEST_GUILESS_MAIN(TestEspeakNoData)
#include "tst_espeaknodata.moc"
