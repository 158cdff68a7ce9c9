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
using namespace vantoro::test;

// "Followed by" is heard apart from the call before it.
class TestFollowedByPause : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(MonitorRecorder::serverAvailable(), "needs the test sound server (scripts/run-tests.sh)");
    }

    void pauseBeforeFollowedBy()
    {
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        db.addSteps({{"P", 1, 5.0, "Humpty bump", 1}, {"P", 2, 5.0, "Trombone", 2}});
        AppState state;
        state.followedBy = true;
        PatternCaller caller(state);
        caller.tickTimer()->stop();
        caller.open(db.path(), [](const patternerror::Failure &f) { QFAIL(qPrintable(f.message())); });
        caller.startVoice([] { return std::make_unique<EspeakVoice>(); });
        QVERIFY(caller.voice());
        QVERIFY(caller.choosePattern("P"));

        MonitorRecorder recorder;
        QVERIFY(recorder.start());
        caller.commands().startStop("P", 0);
        caller.commands().tick();
        QCOMPARE(caller.commands().state().statusText, QStringLiteral("Humpty bump Followed by Trombone"));
        QTest::qWait(4000);
        const QByteArray pcm = recorder.stop();
        // Parts of the call parted by at least 250 ms of quiet: the figure,
        // then "Followed by" and the next figure. Words alone leave shorter
        // gaps, so without the pause the call is one part.
        const QList<double> parts = soundOnsets(pcm, MonitorRecorder::Rate, MonitorRecorder::Channels, 0.25);
        QVERIFY2(parts.size() == 2, qPrintable("parts heard at " + secondsText(parts)));
    }
};

QTEST_MAIN(TestFollowedByPause)
#include "tst_followedbypause.moc"
