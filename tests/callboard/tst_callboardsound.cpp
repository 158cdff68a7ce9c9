#include "callboard/callboard.h"
#include "core/monotonicticker.h"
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
using namespace vantoro::speech;
using namespace vantoro::callboard;
using namespace vantoro::core;
using namespace vantoro::patterncore;
using namespace vantoro::test;

// Step forward with the real voice and the board open: what is heard after
// it is the figure after the one called, and the board says so.
class TestCallBoardSound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(MonitorRecorder::serverAvailable(), "needs the test sound server (scripts/run-tests.sh)");
    }

    void stepForwardIsHeardAndShown()
    {
        const QString second = QStringLiteral("Roll");
        const QString third =
            QStringLiteral("Stall turn, half roll on the way down, then a long line out of the box");
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        db.addSteps({{"P", 1, 4.0, "Loop", 1}, {"P", 2, 4.0, second, 2}, {"P", 3, 4.0, third, 3}});

        AppState state;
        PatternCaller caller(state);
        caller.tickTimer()->stop();
        caller.open(db.path(), [](const patternerror::Failure &f) { QFAIL(qPrintable(f.message())); });
        caller.startVoice([] { return std::make_unique<EspeakVoice>(); });
        auto *voice = dynamic_cast<EspeakVoice *>(caller.voice());
        QVERIFY(voice);
        QVERIFY(caller.choosePattern("P"));
        CallBoard board(caller);
        board.load();
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board));

        // How long each of the two texts sounds on its own.
        auto spanOf = [&](const QString &text) {
            const SpeechAudio audio = voice->synthesize(text, CallingEngine::SpeakFlags);
            return analyseSound(audio.pcm, audio.format.sampleRate(), audio.format.channelCount()).span();
        };
        const double secondSpan = spanOf(second);
        const double thirdSpan = spanOf(third);
        QVERIFY2(thirdSpan > secondSpan + 1.0, qPrintable(QString::number(thirdSpan)));

        caller.commands().startStop("P", 0);
        caller.commands().tick(); // "Loop"
        QCOMPARE(board.windowTitle(), QStringLiteral("Vantoro Call Board - 1 of 3"));
        QTest::qWait(1500);

        MonitorRecorder recorder;
        QVERIFY(recorder.start());
        caller.commands().stepForward();
        QCOMPARE(board.windowTitle(), QStringLiteral("Vantoro Call Board - 2 of 3"));
        QTest::qWait(thirdSpan * 1000 + 1500);
        const SoundActivity heard =
            analyseSound(recorder.stop(), MonitorRecorder::Rate, MonitorRecorder::Channels);
        QVERIFY2(heard.first >= 0, "nothing was heard");
        const QString what = QStringLiteral("heard %1 s; the second figure takes %2 s, the third %3 s")
                                 .arg(heard.span())
                                 .arg(secondSpan)
                                 .arg(thirdSpan);
        QVERIFY2(qAbs(heard.span() - secondSpan) < 0.3, qPrintable(what));
        QCOMPARE(board.callText(), second);
    }
};

QTEST_MAIN(TestCallBoardSound)
#include "tst_callboardsound.moc"
