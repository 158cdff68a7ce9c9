#include "audio/pcmoutput.h"
#include "speech/espeakengine.h"
#include "speech/espeakvoice.h"
#include "speech/speechformats.h"
#include "speechtexts.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QStandardPaths>
#include <QTest>
#include <QtMath>

using namespace vantoro;
using namespace vantoro::speech;
using test::CallerFlags;
using test::longText;

namespace {

constexpr unsigned Xml = VoiceEngine::IsXml;

// Seconds from the first to the last sound, without the pauses around it.
double spokenSeconds(const SpeechAudio &audio)
{
    const auto *s = reinterpret_cast<const qint16 *>(audio.pcm.constData());
    const qsizetype n = audio.pcm.size() / 2;
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < n; ++i) {
        if (qAbs(s[i]) > 300) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return 0.0;
    return double(last - first) / audio.format.channelCount() / audio.format.sampleRate();
}

double rms(const SpeechAudio &audio)
{
    const auto *s = reinterpret_cast<const qint16 *>(audio.pcm.constData());
    const qsizetype n = audio.pcm.size() / 2;
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum += double(s[i]) * s[i];
    return n ? qSqrt(sum / n) : 0.0;
}

} // namespace

class TestEspeakVoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void voicesAreListed();
    void selectsVoices();
    void silenceAddsItsLength();
    void rateChangesLength_data();
    void rateChangesLength();
    void spellSpellsOut();
    void volumeLowersLevel();
    void markupIsNotSpoken_data();
    void markupIsNotSpoken();
    void bookmarksAreReported();
    void plainTextReadsTagsAloud();
    void formats_data();
    void formats();
    void unknownFormatIsRefused();
    void withoutDeviceNothingWaits();
    void factoryMakesVoices();

private:
    test::TempProgramFolder m_folder;
    std::unique_ptr<EspeakVoice> m_voice;
};

void TestEspeakVoice::initTestCase()
{
    m_voice = std::make_unique<EspeakVoice>();
    QVERIFY2(m_voice->isAvailable(), "espeak-ng and its data (espeak-ng-data) must be installed");
    QCOMPARE(m_voice->outputFormat(), int(speechformats::Mono22kHz));
    QCOMPARE(m_voice->selectedVoice(), 0);
}

void TestEspeakVoice::voicesAreListed()
{
    const QStringList names = m_voice->voiceDescriptions();
    QVERIFY(names.size() > 20);
    QVERIFY(names.contains(QStringLiteral("English (America)")));
    QCOMPARE(names.size(), QSet<QString>(names.begin(), names.end()).size());

    const QList<VoiceRecord> voices = EspeakEngine::instance().voices();
    QCOMPARE(voices, orderVoices(voices, QLocale::system().name()));
    QCOMPARE(voices.size(), names.size());
    // mbrola voices are offered only with their data installed.
    if (QStandardPaths::findExecutable(QStringLiteral("mbrola")).isEmpty()) {
        for (const VoiceRecord &v : voices)
            QVERIFY2(!v.identifier.startsWith(QLatin1String("mb/")), qPrintable(v.identifier));
    }
}

void TestEspeakVoice::selectsVoices()
{
    const QStringList names = m_voice->voiceDescriptions();
    QVERIFY(!m_voice->selectVoice(-1));
    QVERIFY(!m_voice->selectVoice(int(names.size())));
    QCOMPARE(m_voice->selectedVoice(), 0);

    const int english = int(names.indexOf(QStringLiteral("English (America)")));
    const int german = int(names.indexOf(QStringLiteral("German")));
    QVERIFY(english >= 0 && german >= 0);
    QVERIFY(m_voice->selectVoice(german));
    const SpeechAudio inGerman = m_voice->synthesize(QStringLiteral("Rolle rückwärts"), Xml);
    QVERIFY(m_voice->selectVoice(english));
    const SpeechAudio inEnglish = m_voice->synthesize(QStringLiteral("Rolle rückwärts"), Xml);
    QCOMPARE(m_voice->selectedVoice(), english);
    QVERIFY(inGerman.seconds() > 0.3 && inEnglish.seconds() > 0.3);
    QVERIFY(inGerman.pcm != inEnglish.pcm);
}

void TestEspeakVoice::silenceAddsItsLength()
{
    const double plain = m_voice->synthesize(QStringLiteral("Loop Roll"), Xml).seconds();
    const double paused =
        m_voice->synthesize(QStringLiteral(R"(Loop <silence msec="1000"/> Roll)"), Xml).seconds();
    const double longer =
        m_voice->synthesize(QStringLiteral(R"(Loop <silence msec="3000"/> Roll)"), Xml).seconds();
    QVERIFY2(paused - plain > 0.85 && paused - plain < 1.2, qPrintable(QString::number(paused - plain)));
    QVERIFY2(longer - paused > 1.85 && longer - paused < 2.15, qPrintable(QString::number(longer - paused)));
}

void TestEspeakVoice::rateChangesLength_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    // Length scales with 3^(-speed/10), give or take the engine's pauses; the
    // engine speaks no slower than 80 words a minute (its normal is 175).
    QTest::newRow("slower") << -5 << 1.4 << 2.1;
    QTest::newRow("slowest") << -10 << 1.8 << 3.6;
    QTest::newRow("faster") << 5 << 0.45 << 0.75;
}

void TestEspeakVoice::rateChangesLength()
{
    QFETCH(int, speed);
    QFETCH(double, low);
    QFETCH(double, high);
    const QString words = QStringLiteral("Loop followed by roll and stall turn");
    const double normal = m_voice->synthesize(words, Xml).seconds();
    const double changed =
        m_voice->synthesize(QStringLiteral(R"(<rate speed="%1">%2</rate>)").arg(speed).arg(words), Xml)
            .seconds();
    const double ratio = changed / normal;
    QVERIFY2(ratio > low && ratio < high, qPrintable(QString::number(ratio)));
}

void TestEspeakVoice::spellSpellsOut()
{
    const double word = spokenSeconds(m_voice->synthesize(QStringLiteral("Loop"), Xml));
    const double spelled = spokenSeconds(m_voice->synthesize(QStringLiteral("<spell>Loop</spell>"), Xml));
    QVERIFY2(spelled > 1.5 * word, qPrintable(QStringLiteral("%1 vs %2").arg(spelled).arg(word)));
}

void TestEspeakVoice::volumeLowersLevel()
{
    const double normal = rms(m_voice->synthesize(QStringLiteral("Loop Roll"), Xml));
    const double soft =
        rms(m_voice->synthesize(QStringLiteral(R"(<volume level="25">Loop Roll</volume>)"), Xml));
    // The leveller brings both towards one loudness, but a quarter of the
    // volume (12 dB down) still comes out clearly softer.
    QVERIFY2(soft < 0.7 * normal && soft > 0.05 * normal,
             qPrintable(QStringLiteral("%1 vs %2").arg(soft).arg(normal)));
}

void TestEspeakVoice::markupIsNotSpoken_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("bookmark") << R"(Loop <bookmark mark="here"/>Roll)";
    QTest::newRow("unknown tags")
        << R"(<voice required="Gender=Female">Loop <partofsp part="noun">Roll</partofsp></voice>)";
    QTest::newRow("declaration and root") << R"(<?xml version="1.0"?><sapi>Loop Roll</sapi>)";
    QTest::newRow("pitch") << R"(<pitch middle="3">Loop Roll</pitch>)";
    QTest::newRow("tag never ended") << R"(<rate speed="0" Loop Roll)";
    QTest::newRow("stray closing tags") << "Loop </spell></rate>Roll";
    QTest::newRow("open quote") << R"(<volume level="100>Loop Roll)";
}

void TestEspeakVoice::markupIsNotSpoken()
{
    QFETCH(QString, text);
    const SpeechAudio plain = m_voice->synthesize(QStringLiteral("Loop Roll"), Xml);
    const SpeechAudio marked = m_voice->synthesize(text, Xml);
    QCOMPARE(marked.words, plain.words);
    QVERIFY2(qAbs(marked.seconds() - plain.seconds()) < 0.25 * plain.seconds(),
             qPrintable(QStringLiteral("%1 vs %2").arg(marked.seconds()).arg(plain.seconds())));
}

void TestEspeakVoice::bookmarksAreReported()
{
    const SpeechAudio audio =
        m_voice->synthesize(QStringLiteral(R"(Loop <bookmark mark="one"/>Roll <bookmark mark="two"/>)"), Xml);
    QCOMPARE(audio.marks, (QStringList{"one", "two"}));
}

void TestEspeakVoice::plainTextReadsTagsAloud()
{
    const QString text = QStringLiteral("<emph>Loop</emph>");
    const SpeechAudio asMarkup = m_voice->synthesize(text, Xml);
    const SpeechAudio asText = m_voice->synthesize(text, 0);
    // "emph" and its closing tag are read out as words of their own.
    QVERIFY2(asText.words >= asMarkup.words + 2,
             qPrintable(QStringLiteral("%1 vs %2").arg(asText.words).arg(asMarkup.words)));
}

void TestEspeakVoice::formats_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    for (const speechformats::OutputFormat &f : speechformats::OutputFormats)
        QTest::newRow(f.label) << int(f.type) << f.sampleRate << f.channels;
}

void TestEspeakVoice::formats()
{
    QFETCH(int, type);
    QFETCH(int, rate);
    QFETCH(int, channels);
    const QString text = QStringLiteral("Stall turn, followed by a half Cuban eight");
    QVERIFY(m_voice->setOutputFormat(speechformats::Mono22kHz));
    const SpeechAudio native = m_voice->synthesize(text, Xml);

    QVERIFY(m_voice->setOutputFormat(type));
    QCOMPARE(m_voice->outputFormat(), type);
    const QAudioFormat format = m_voice->audioOutput().format();
    QCOMPARE(format.sampleRate(), rate);
    QCOMPARE(format.channelCount(), channels);
    QCOMPARE(format.sampleFormat(), QAudioFormat::Int16);

    const SpeechAudio audio = m_voice->synthesize(text, Xml);
    QCOMPARE(audio.format, format);
    QCOMPARE(audio.pcm.size() % format.bytesPerFrame(), 0);
    QVERIFY2(qAbs(audio.seconds() - native.seconds()) < 0.03,
             qPrintable(QStringLiteral("%1 vs %2").arg(audio.seconds()).arg(native.seconds())));
    // The same speech, at the new rate: the level is kept through resampling.
    QVERIFY(qAbs(rms(audio) - rms(native)) < 0.1 * rms(native));
    if (channels == 2) {
        const auto *s = reinterpret_cast<const qint16 *>(audio.pcm.constData());
        for (qsizetype i = 0; i + 1 < audio.pcm.size() / 2; i += 2)
            QCOMPARE(s[i], s[i + 1]);
    }
    QVERIFY(m_voice->setOutputFormat(speechformats::Mono22kHz));
}

void TestEspeakVoice::unknownFormatIsRefused()
{
    QVERIFY(m_voice->setOutputFormat(speechformats::Stereo16kHz));
    for (int type : {-1, int(std::size(speechformats::OutputFormats)), 18, 23})
        QVERIFY(!m_voice->setOutputFormat(type));
    QCOMPARE(m_voice->outputFormat(), int(speechformats::Stereo16kHz));
    QCOMPARE(m_voice->audioOutput().format().channelCount(), 2);
    QVERIFY(m_voice->setOutputFormat(speechformats::Mono22kHz));
}

void TestEspeakVoice::withoutDeviceNothingWaits()
{
    // The tests run without a sound server: speech is dropped, nothing blocks.
    // Each wait is measured against the engine's own pace on this machine,
    // so that a slow or loaded machine (a sanitizer build) does not fail it.
    QElapsedTimer timer;
    timer.start();
    const SpeechAudio sample = m_voice->synthesize(longText(50), Xml);
    const qint64 synthesisMs = timer.elapsed();
    QVERIFY(sample.seconds() > 100);
    const QString pace = QStringLiteral(" ms; fifty sentences took %1 ms to make").arg(synthesisMs);

    // Asynchronous calls return before their text is made.
    timer.restart();
    for (int i = 0; i < 20; ++i)
        m_voice->speak(longText(200), CallerFlags);
    QVERIFY2(timer.elapsed() < synthesisMs, qPrintable(QString::number(timer.elapsed()) + pace));

    // A synchronous call waits only for what can be heard: here, nothing.
    timer.restart();
    m_voice->speak(longText(50), Xml);
    QVERIFY2(timer.elapsed() < sample.seconds() * 1000 / 10,
             qPrintable(QString::number(timer.elapsed()) + pace));
    QTRY_VERIFY(m_voice->audioOutput().isDeviceMissing());
    QCOMPARE(m_voice->audioOutput().queuedBytes(), 0);

    // A voice going away stops its synthesis rather than finishing it, which
    // would take ten times as long as the fifty sentences.
    timer.restart();
    {
        EspeakVoice voice;
        voice.speak(longText(500), CallerFlags);
        QTest::qWait(20);
    }
    QVERIFY2(timer.elapsed() < synthesisMs + 100, qPrintable(QString::number(timer.elapsed()) + pace));
}

void TestEspeakVoice::factoryMakesVoices()
{
    const VoiceFactory factory = espeakVoiceFactory();
    std::unique_ptr<VoiceEngine> voice = factory();
    QVERIFY(voice->isAvailable());
    QCOMPARE(voice->voiceDescriptions(), m_voice->voiceDescriptions());
    QVERIFY(voice->selectVoice(1));
    QVERIFY(voice->setOutputFormat(speechformats::Stereo22kHz));
    QCOMPARE(voice->outputFormat(), int(speechformats::Stereo22kHz));
    voice->speak(QStringLiteral("Loop"), CallerFlags);
}

QTEST_GUILESS_MAIN(TestEspeakVoice)
#include "tst_espeakvoice.moc"
