#include "monitorrecorder.h"
#include "patterncore/callingcommands.h"
#include "patterncore/callingengine.h"
#include "patterncore/patterncaller.h"
#include "patterncore/patternqueries.h"
#include "patternfixture.h"
#include "speech/espeakvoice.h"
#include "speech/loudness.h"
#include "tempprogramfolder.h"

#include <QtTest>

using namespace vantoro;
using namespace vantoro::speech;
using namespace vantoro::core;
using namespace vantoro::patterncore;
using namespace vantoro::test;

// Calls a pattern with the real voice and the caller's own tick, and records
// what reaches the sound server.
class TestCallingSound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(MonitorRecorder::serverAvailable(), "needs the test sound server (scripts/run-tests.sh)");
    }

    // A schedule of calls short and long: each is heard at its second and
    // all at one loudness, within 1 LU (streamed through the leveller alone,
    // "Stop" comes out 1.7 LU louder than "Loop").
    void callsComeAtTheirSecondsAtOneLoudness()
    {
        const QStringList calls{"Stop", "Half square loop, half roll on the down line", "Loop",
                                "Stall turn with a quarter roll", "Spin"};
        const int steps = int(calls.size());
        constexpr double Spacing = 3.0;
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        QList<StepRow> rows;
        for (int i = 0; i < steps; ++i)
            rows.append({"P", i + 1, Spacing, calls.at(i), 1});
        db.addSteps(rows);

        AppState state;
        PatternCaller caller(state);
        caller.open(db.path(), [](const patternerror::Failure &f) { QFAIL(qPrintable(f.message())); });
        caller.startVoice([] { return std::make_unique<EspeakVoice>(); });
        QVERIFY(caller.voice());
        QVERIFY(caller.choosePattern("P"));

        MonitorRecorder recorder;
        QVERIFY(recorder.start());
        caller.commands().startStop("P", 0);
        QTRY_VERIFY_WITH_TIMEOUT(!caller.engine().isCalling(), int((steps + 2) * Spacing * 1000));
        // A moment of silence queued after the last call returns once that has been heard.
        caller.voice()->speak(QStringLiteral("<silence msec=\"10\"/>"), VoiceEngine::IsXml);
        QTest::qWait(2500); // the last call is heard whole, and the recorder has it
        const QByteArray heard = recorder.stop();
        const QList<double> onsets = soundOnsets(heard, MonitorRecorder::Rate, MonitorRecorder::Channels);
        QVERIFY2(onsets.size() == steps, qPrintable("calls heard at " + secondsText(onsets)));
        // Every call starts within 20 ms of its second, counted from the
        // first; the onsets are found in windows of 10 ms, which adds one.
        constexpr double Allowed = 0.020 + 0.010;
        for (int i = 1; i < steps; ++i) {
            const double late = onsets[i] - onsets[0] - i * Spacing;
            QVERIFY2(qAbs(late) <= Allowed,
                     qPrintable(QStringLiteral("call %1 is %2 ms off its second; heard at %3")
                                    .arg(i + 1)
                                    .arg(qRound(late * 1000))
                                    .arg(secondsText(onsets))));
        }
        const auto *frames = reinterpret_cast<const qint16 *>(heard.constData());
        const qsizetype frameCount = heard.size() / 4;
        QStringList levels;
        double softest = 0, loudest = -120;
        for (int i = 0; i < steps; ++i) {
            const qsizetype from = qsizetype(onsets[i] * MonitorRecorder::Rate);
            const qsizetype to =
                i + 1 < steps ? qsizetype(onsets[i + 1] * MonitorRecorder::Rate) : frameCount;
            const double lufs =
                loudness::measureCall(frames + 2 * from, to - from, 2, MonitorRecorder::Rate).integrated;
            softest = qMin(softest, lufs);
            loudest = qMax(loudest, lufs);
            // How long the call sounds: a gap in it (the machine too busy to
            // feed the sound server) shows as a longer call.
            const SoundActivity sound = analyseSound(heard.mid(from * 4, (to - from) * 4),
                                                     MonitorRecorder::Rate, MonitorRecorder::Channels);
            levels << QStringLiteral("%1: %2 LUFS over %3 s")
                          .arg(calls.at(i))
                          .arg(lufs, 0, 'f', 1)
                          .arg(sound.span(), 0, 'f', 2);
        }
        qInfo("%s", qPrintable(levels.join(QStringLiteral("; "))));
        QVERIFY2(loudest - softest <= 1.0, qPrintable(levels.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(TestCallingSound)
#include "tst_callingsound.moc"
