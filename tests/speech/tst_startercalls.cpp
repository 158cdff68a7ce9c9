// The calls of the starter schedules, spoken by the voice the caller starts
// with: each is said within the run-in before its figure, and with the next
// call after it ("Followed by") it is over before the next step is called,
// which would cut it off.
#include "speech/espeakvoice.h"
#include "speech/speechaudio.h"
#include "testsupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace vantoro;
using namespace vantoro::speech;

namespace {

constexpr unsigned CallFlags = VoiceEngine::IsXml;

/// How long a call may take: about the run-in from the turn-around to the
/// start of the figure.
constexpr double RunInSeconds = 6.0;

/// Seconds from the first to the last sound.
double spokenSeconds(const SpeechAudio &audio)
{
    const auto *s = reinterpret_cast<const qint16 *>(audio.pcm.constData());
    const qsizetype n = audio.pcm.size() / 2;
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < n; ++i) {
        if (qAbs(s[i]) > 300) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return first < 0 ? 0.0 : double(last - first) / audio.format.channelCount() / audio.format.sampleRate();
}

struct Step {
    QString pattern;
    int step = 0;
    double duration = 0;
    QString call;
};

} // namespace

class TestStarterCalls : public QObject
{
    Q_OBJECT

private slots:
    void callsFitTheirTime()
    {
        QVector<Step> steps;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("starter"));
            db.setDatabaseName(QStringLiteral(VANTORO_STARTER_DB));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT Pattern, Step, Duration, Text_Spoken FROM Pattern_List "
                                          "ORDER BY Pattern, Step")));
            while (q.next())
                steps.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toDouble(),
                              q.value(3).toString()});
        }
        QSqlDatabase::removeDatabase(QStringLiteral("starter"));
        QVERIFY(steps.size() > 100);

        test::TempProgramFolder folder;
        EspeakVoice voice;
        QVERIFY2(voice.isAvailable(), "espeak-ng and its data (espeak-ng-data) must be installed");
        // Timed on the voice as synthesized: the chain lifts the quiet ends
        // of words, not the length of the call.
        VoiceChain::Settings unprocessed;
        unprocessed.highPass = false;
        unprocessed.leveller = false;
        voice.setChainSettings(unprocessed);
        QStringList tooLong;
        for (int i = 0; i < steps.size(); ++i) {
            const Step &s = steps.at(i);
            const double alone = spokenSeconds(voice.synthesize(s.call, CallFlags));
            const bool hasNext = i + 1 < steps.size() && steps.at(i + 1).pattern == s.pattern;
            const double followed =
                hasNext ? spokenSeconds(voice.synthesize(
                              s.call + QStringLiteral(" Followed by ") + steps.at(i + 1).call, CallFlags))
                        : alone;
            if (alone > RunInSeconds || followed > s.duration)
                tooLong << QStringLiteral("%1 #%2 (%3 s, %4 s with the next): %5")
                               .arg(s.pattern)
                               .arg(s.step)
                               .arg(alone, 0, 'f', 1)
                               .arg(followed, 0, 'f', 1)
                               .arg(s.call);
        }
        QVERIFY2(tooLong.isEmpty(), qPrintable(tooLong.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestStarterCalls)
#include "tst_startercalls.moc"
