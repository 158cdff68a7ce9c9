// The voice chain on known signals: a sine through the high-pass, a quiet and
// a loud call through the leveller, the limiter's ceiling, the volume; and the
// starter calls through the whole chain as the voice speaks them.
#include "speech/espeakvoice.h"
#include "speech/loudness.h"
#include "speech/voicechain.h"
#include "testsupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace vantoro;
using namespace vantoro::speech;

namespace {

constexpr int Rate = 22050;
constexpr unsigned CallFlags = VoiceEngine::IsXml;

std::vector<qint16> sine(double hz, double amplitude, double seconds)
{
    std::vector<qint16> s(size_t(seconds * Rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = qint16(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * double(i) / Rate)));
    return s;
}

std::vector<qint16> run(const std::vector<qint16> &in, const VoiceChain::Settings &settings)
{
    VoiceChain chain(Rate, settings);
    std::vector<qint16> out;
    // In pieces, as the engine hands them over.
    for (size_t at = 0; at < in.size(); at += 441) {
        const int n = int(qMin<size_t>(441, in.size() - at));
        const std::vector<qint16> piece = chain.process(in.data() + at, n);
        out.insert(out.end(), piece.begin(), piece.end());
    }
    const std::vector<qint16> tail = chain.finish();
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

double rmsDb(const std::vector<qint16> &s, size_t from)
{
    double sum = 0;
    for (size_t i = from; i < s.size(); ++i)
        sum += double(s[i]) * s[i];
    return 10.0 * std::log10(sum / double(s.size() - from) / (32768.0 * 32768.0) + 1e-20);
}

std::vector<qint16> scaled(const std::vector<qint16> &s, double db)
{
    std::vector<qint16> out(s.size());
    const double g = std::pow(10.0, db / 20.0);
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = qint16(std::lround(qBound(-32768.0, s[i] * g, 32767.0)));
    return out;
}

std::vector<qint16> samples(const SpeechAudio &audio)
{
    const auto *p = reinterpret_cast<const qint16 *>(audio.pcm.constData());
    return std::vector<qint16>(p, p + audio.pcm.size() / 2);
}

VoiceChain::Settings allOff()
{
    VoiceChain::Settings s;
    s.highPass = false;
    s.leveller = false;
    return s;
}

} // namespace

class TestVoiceChain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_voice.isAvailable(), "espeak-ng and its data (espeak-ng-data) must be installed");
        // The voice the caller starts with where it is installed.
        const qsizetype us = m_voice.voiceDescriptions().indexOf(QStringLiteral("English (America)"));
        if (us >= 0)
            QVERIFY(m_voice.selectVoice(int(us)));
    }

    // The meter itself: a 1 kHz sine at -20 dBFS peak reads -23 LUFS (the
    // K-weighting is 0 dB there and a sine's power is 3 dB below its peak).
    void meterReadsAKnownSine()
    {
        const loudness::Measure m = loudness::measure(sine(997, 0.1, 4.0), Rate);
        QVERIFY2(std::abs(m.integrated + 23.0) < 0.3, qPrintable(QString::number(m.integrated)));
        QVERIFY(std::abs(m.maxShortTerm + 23.0) < 0.3);
        QVERIFY(std::abs(m.peakDb + 20.0) < 0.05);
    }

    void highPassShapesASine_data()
    {
        QTest::addColumn<double>("hz");
        QTest::addColumn<double>("gainDb");
        // A 4th-order Butterworth response: 1 / sqrt(1 + (300 / f)^8).
        for (double hz : {100.0, 150.0, 300.0, 600.0, 2000.0})
            QTest::newRow(qPrintable(QStringLiteral("%1 Hz").arg(hz)))
                << hz << -10.0 * std::log10(1.0 + std::pow(300.0 / hz, 8));
    }
    void highPassShapesASine()
    {
        QFETCH(double, hz);
        QFETCH(double, gainDb);
        VoiceChain::Settings settings = allOff();
        settings.highPass = true;
        const std::vector<qint16> in = sine(hz, 0.5, 1.0);
        const std::vector<qint16> out = run(in, settings);
        // Past the filter's settling.
        const double measured = rmsDb(out, Rate / 5) - rmsDb(in, Rate / 5);
        QVERIFY2(std::abs(measured - gainDb) < 0.5,
                 qPrintable(QStringLiteral("%1 dB, expected %2 dB").arg(measured).arg(gainDb)));
    }

    // The same call spoken 6 dB softer and at the engine's own level ends at
    // about the same loudness, near -14 LUFS, and never above the ceiling.
    void levellerBringsQuietAndLoudCallsTogether()
    {
        m_voice.setChainSettings(allOff());
        const std::vector<qint16> raw = samples(
            m_voice.synthesize(QStringLiteral("Half square loop, half roll on the down line."), CallFlags));
        m_voice.setChainSettings({});
        VoiceChain::Settings levellerOnly = allOff();
        levellerOnly.leveller = true;
        const loudness::Measure quiet = loudness::measure(run(scaled(raw, -6.0), levellerOnly), Rate);
        const loudness::Measure loud = loudness::measure(run(raw, levellerOnly), Rate);
        const loudness::Measure before = loudness::measure(raw, Rate);
        QVERIFY2(std::abs(quiet.integrated - loud.integrated) < 2.0,
                 qPrintable(QStringLiteral("%1 / %2 LUFS").arg(quiet.integrated).arg(loud.integrated)));
        for (const loudness::Measure &m : {quiet, loud}) {
            QVERIFY2(std::abs(m.integrated + 14.0) < 1.5, qPrintable(QString::number(m.integrated)));
            QVERIFY(m.integrated > before.integrated + 2.0);
            QVERIFY2(m.peakDb <= VoiceChain::CeilingDb + 0.05, qPrintable(QString::number(m.peakDb)));
        }
    }

    // A call rendered whole is trimmed to the one loudness, a single word as
    // much as a sentence, and softer input as much as louder; untrimmed it is
    // exactly what the streaming chain makes of it.
    void wholeCallIsTrimmedToTheTarget_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<double>("inputDb");
        QTest::newRow("one word") << QStringLiteral("Loop") << 0.0;
        QTest::newRow("one word, softer") << QStringLiteral("Loop") << -6.0;
        QTest::newRow("sentence") << QStringLiteral("Half square loop, half roll on the down line.") << 0.0;
        QTest::newRow("with a pause")
            << QStringLiteral("Stall turn <silence msec=\"300\"/> Followed by Immelmann") << 0.0;
    }
    void wholeCallIsTrimmedToTheTarget()
    {
        QFETCH(QString, call);
        QFETCH(double, inputDb);
        m_voice.setChainSettings(allOff());
        const std::vector<qint16> raw = scaled(samples(m_voice.synthesize(call, CallFlags)), inputDb);
        m_voice.setChainSettings({});
        QCOMPARE(VoiceChain::processCall(Rate, {}, raw, false), run(raw, {}));
        const loudness::Measure trimmed =
            loudness::measureCall(VoiceChain::processCall(Rate, {}, raw, true), Rate);
        QVERIFY2(std::abs(trimmed.integrated - VoiceChain::TargetLufs) < 0.5,
                 qPrintable(QString::number(trimmed.integrated)));
        QVERIFY(trimmed.peakDb <= VoiceChain::CeilingDb + 0.05);
        // The volume still scales the trimmed call.
        VoiceChain::Settings half;
        half.volume = 50;
        const double halfLufs =
            loudness::measureCall(VoiceChain::processCall(Rate, half, raw, true), Rate).integrated;
        QVERIFY2(std::abs(halfLufs - trimmed.integrated + 12.04) < 0.3,
                 qPrintable(QString::number(halfLufs)));
    }

    // A square wave at full scale is held at the ceiling, with no sample
    // beyond it, and a soft one passes the limiter untouched.
    void limiterHoldsTheCeiling()
    {
        VoiceChain::Settings settings = allOff();
        settings.leveller = true;
        std::vector<qint16> square(Rate / 2);
        for (size_t i = 0; i < square.size(); ++i)
            square[i] = (i / 50) % 2 ? 32767 : -32768;
        const loudness::Measure m = loudness::measure(run(square, settings), Rate);
        QVERIFY2(m.peakDb <= VoiceChain::CeilingDb + 0.05, qPrintable(QString::number(m.peakDb)));
        QVERIFY(m.peakDb > VoiceChain::CeilingDb - 1.0);
    }

    void volumeScalesTheOutput_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<double>("gainDb");
        QTest::newRow("full") << 100 << 0.0;
        QTest::newRow("half") << 50 << -12.04;
        QTest::newRow("tenth") << 10 << -40.0;
    }
    void volumeScalesTheOutput()
    {
        QFETCH(int, percent);
        QFETCH(double, gainDb);
        VoiceChain::Settings settings = allOff();
        settings.volume = percent;
        const std::vector<qint16> in = sine(1000, 0.5, 0.5);
        QVERIFY(std::abs(rmsDb(run(in, settings), Rate / 10) - rmsDb(in, Rate / 10) - gainDb) < 0.2);
        settings.volume = 0;
        const std::vector<qint16> silent = run(in, settings);
        QVERIFY(std::all_of(silent.begin(), silent.end(), [](qint16 s) { return s == 0; }));
    }

    // Markup asking for a softer call still makes it softer than the others.
    void markupVolumeStaysRelative()
    {
        const QString call = QStringLiteral("Humpty bump with a half roll up.");
        const double normal =
            loudness::measure(samples(m_voice.synthesize(call, CallFlags)), Rate).integrated;
        const double soft =
            loudness::measure(
                samples(m_voice.synthesize(
                    QStringLiteral("<volume level=\"30\">") + call + QStringLiteral("</volume>"), CallFlags)),
                Rate)
                .integrated;
        QVERIFY2(soft < normal - 2.0, qPrintable(QStringLiteral("%1 / %2 LUFS").arg(soft).arg(normal)));
    }

    // Every call of the starter schedules, in every format, through the voice
    // the caller starts with, as a call rendered ahead is heard: one loudness
    // within 2 LU, no sample clipped or above -1 dBFS.
    void starterCallsShareOneLoudness()
    {
        QStringList calls;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("starter"));
            db.setDatabaseName(QStringLiteral(VANTORO_STARTER_DB));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(
                q.exec(QStringLiteral("SELECT DISTINCT Text_Spoken FROM Pattern_List ORDER BY Text_Spoken")));
            while (q.next())
                calls << q.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("starter"));
        QVERIFY(calls.size() > 50);
        std::vector<std::pair<double, QString>> levels;
        double peak = -120;
        double plainLow = 0, plainHigh = -120; // counting the silence after each call in
        for (const QString &call : calls) {
            const std::vector<qint16> sound = samples(m_voice.synthesize(call, CallFlags));
            const loudness::Measure m = loudness::measureCall(sound, Rate);
            levels.emplace_back(m.integrated, call);
            peak = qMax(peak, m.peakDb);
            const double plain = loudness::measure(sound, Rate).integrated;
            plainLow = qMin(plainLow, plain);
            plainHigh = qMax(plainHigh, plain);
        }
        std::sort(levels.begin(), levels.end());
        const auto &[softest, softestCall] = levels.front();
        const auto &[loudest, loudestCall] = levels.back();
        qInfo("starter calls: %.1f to %.1f LUFS (with their trailing silence %.1f to %.1f), peak %.2f dBFS",
              softest, loudest, plainLow, plainHigh, peak);
        QVERIFY2(loudest - softest <= 2.0, qPrintable(QStringLiteral("%1 LUFS: %2\n%3 LUFS: %4")
                                                          .arg(softest)
                                                          .arg(softestCall)
                                                          .arg(loudest)
                                                          .arg(loudestCall)));
        QVERIFY(std::abs((softest + loudest) / 2 - VoiceChain::TargetLufs) < 1.0);
        QVERIFY2(plainHigh - plainLow <= 2.0,
                 qPrintable(QStringLiteral("%1 to %2 LUFS").arg(plainLow).arg(plainHigh)));
        QVERIFY(peak <= -1.0);
        // The other formats: resampled and doubled, still under -1 dBFS.
        for (const speechformats::OutputFormat &f : speechformats::OutputFormats) {
            QVERIFY(m_voice.setOutputFormat(f.type));
            for (const QString &call : calls.mid(0, 20)) {
                const SpeechAudio audio = m_voice.synthesize(call, CallFlags);
                const loudness::Measure m =
                    loudness::measure(reinterpret_cast<const qint16 *>(audio.pcm.constData()),
                                      audio.pcm.size() / 2 / f.channels, f.channels, f.sampleRate);
                QVERIFY2(m.peakDb <= -1.0,
                         qPrintable(QStringLiteral("%1: %2 dBFS").arg(QLatin1String(f.label)).arg(m.peakDb)));
            }
        }
        QVERIFY(m_voice.setOutputFormat(speechformats::Mono22kHz));
    }

private:
    test::TempProgramFolder m_folder;
    EspeakVoice m_voice;
};

QTEST_GUILESS_MAIN(TestVoiceChain)
#include "tst_voicechain.moc"
