#include "monitorrecorder.h"
#include "patterncore/callingcommands.h"
#include "patterncore/callingengine.h"
#include "patterncore/patterncaller.h"
#include "patterncore/patternqueries.h"
#include "patternfixture.h"
#include "speech/espeakvoice.h"
#include "tempprogramfolder.h"

#include <QtTest>

using namespace vantoro;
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

    void callsComeAtTheirSeconds()
    {
        constexpr int Steps = 5;
        constexpr double Spacing = 2.0;
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        QList<StepRow> rows;
        for (int i = 1; i <= Steps; ++i)
            rows.append({"P", i, Spacing, "Go", 1});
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
        QTRY_VERIFY_WITH_TIMEOUT(!caller.engine().isCalling(), int((Steps + 2) * Spacing * 1000));
        // A moment of silence queued after the last call returns once that has been heard.
        caller.voice()->speak(QStringLiteral("<silence msec=\"10\"/>"), VoiceEngine::IsXml);
        QTest::qWait(300); // and the recorder has it
        const QList<double> onsets =
            soundOnsets(recorder.stop(), MonitorRecorder::Rate, MonitorRecorder::Channels);
        QVERIFY2(onsets.size() == Steps, qPrintable("calls heard at " + secondsText(onsets)));
        // Every call starts within 20 ms of its second, counted from the
        // first; the onsets are found in windows of 10 ms, which adds one.
        constexpr double Allowed = 0.020 + 0.010;
        for (int i = 1; i < Steps; ++i) {
            const double late = onsets[i] - onsets[0] - i * Spacing;
            QVERIFY2(qAbs(late) <= Allowed,
                     qPrintable(QStringLiteral("call %1 is %2 ms off its second; heard at %3")
                                    .arg(i + 1)
                                    .arg(qRound(late * 1000))
                                    .arg(secondsText(onsets))));
        }
    }
};

QTEST_MAIN(TestCallingSound)
#include "tst_callingsound.moc"
