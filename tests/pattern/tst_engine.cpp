/*
 * Drives the calling engine second by second, without a window or a real clock, and compares what
 * it says, shows and queries with fixed lists. A Rig joins the engine to three data sources over a
 * temporary database: one holds the steps, the other two the diagrams of the current and the next
 * step. Each test fills the database, sets the options in the shared state, starts calling and
 * then ticks by hand. Options have to be set before the tick that should follow them, and the same
 * start call also stops calling that is under way.
 */
#include "callingengine.h"
#include "callingschedule.h"
#include "datasource.h"
#include "patternfixture.h"
#include "patternqueries.h"
#include "patternselection.h"
#include "tempprogramfolder.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::test;

namespace {

/// What the voice is given for a call the status bar shows as `shown`: a
/// pause before "Followed by".
QStringList spokenForms(QStringList shown)
{
    // The list was passed by value, so the caller's copy keeps the form shown in the status bar.
    // The search text begins with a space, so a call with an empty first name, " Followed by
    // Roll", gets its pause too.
    for (QString &t : shown)
        t.replace(QStringLiteral(" Followed by "), QStringLiteral("<silence msec=\"300\"/> Followed by "));
    return shown;
}

/// The engine with its three data sources over a fixture database, a fake
/// voice, and a record of what it asked the window to do.
struct Rig {
    // Members are destroyed in reverse order, so the folder, declared first, outlives the database
    // and the data sources that use a file in it.
    TempProgramFolder dir;
    std::unique_ptr<PatternDb> db;
    AppState state;
    DataSource steps{"Data1"}, current{"Data3"}, next{"Data4"};
    FakeVoice voice;
    // The engine is given the state and the three sources when it is built, so they must be
    // declared above it. The same goes for the voice, whose address the constructor hands over.
    CallingEngine engine{state, steps, current, next};
    QStringList status;
    QStringList currentQueries, nextQueries;
    int tabShown = 0, tabHidden = 0, restores = 0;

    // The pattern is selected before the recorders are connected, so the lists and counters start
    // empty and hold what the test itself sets off. The lambdas capture this, so a Rig must stay
    // where it was built.
    explicit Rig(const QList<StepRow> &rows, const QString &pattern = "Pilot's Warm-up")
    {
        db = std::make_unique<PatternDb>(dir.file(queries::DatabaseFileName));
        db->addSteps(rows);
        // Pictures 11 to 14 are the ones the warm-up steps name. Numbers such as 0 or -3 therefore
        // match no row in these tests.
        for (int id = 11; id <= 14; ++id)
            db->addPicture(id, QStringLiteral("figure %1").arg(id), imageBytes("PNG"));
        for (DataSource *ds : {&steps, &current, &next})
            ds->setDatabaseName(db->path());
        selection::selectPattern(steps, pattern);
        engine.setVoice(&voice);
        QObject::connect(&engine, &CallingEngine::statusTextChanged,
                         [this](const QString &t) { status << t; });
        // A source keeps just its latest query, so the text is copied at each refresh to give the
        // whole sequence.
        QObject::connect(&current, &DataSource::refreshed,
                         [this] { currentQueries << current.recordSource(); });
        QObject::connect(&next, &DataSource::refreshed, [this] { nextQueries << next.recordSource(); });
        QObject::connect(&engine, &CallingEngine::maneuversTabShown, [this] { ++tabShown; });
        QObject::connect(&engine, &CallingEngine::maneuversTabHidden, [this] { ++tabHidden; });
        QObject::connect(&engine, &CallingEngine::windowRestoreRequested, [this] { ++restores; });
    }

    /// Ticks until calling ends (at most `limit` ticks); returns tick -> text spoken.
    QMap<int, QString> run(int limit = 100)
    {
        // A QMap is sorted by key, so keys() and values() come out in the order of the seconds and
        // can be compared directly with the expected lists.
        QMap<int, QString> heard;
        // The limit is needed because calling does not end by itself when the row waited for has a
        // second that has already passed.
        for (int t = 1; t <= limit && engine.isCalling(); ++t) {
            // The length before the tick tells whether this tick spoke at all. An empty text also
            // counts as a call, as it lengthens the record too.
            const int before = int(voice.log->spoken.size());
            engine.tick();
            if (voice.log->spoken.size() > before)
                heard.insert(engine.elapsedSeconds(), voice.log->spoken.last());
        }
        return heard;
    }
};

} // namespace

class TestEngine : public QObject
{
    Q_OBJECT

private slots:
    void warmUp_data()
    {
        // The ticks column holds the seconds at which a call must be heard. At speed 0 these are
        // 1, 6, 14 and 20. Speed 20 brings the later ones forward to 4, 11 and 16 while the first
        // stays at 1, and -100 doubles all four to 2, 12, 28 and 40.
        QTest::addColumn<int>("slider");
        QTest::addColumn<bool>("followedBy");
        QTest::addColumn<QList<int>>("ticks");
        QTest::addColumn<QStringList>("texts");
        const QStringList followed{"Loop Followed by Roll", "Roll Followed by Stall turn",
                                   "Stall turn Followed by Landing", "Landing"};
        const QStringList single{"Loop", "Roll", "Stall turn", "Landing"};
        QTest::newRow("slider 0, followed by") << 0 << true << QList<int>{1, 6, 14, 20} << followed;
        QTest::newRow("slider 20, followed by") << 20 << true << QList<int>{1, 4, 11, 16} << followed;
        QTest::newRow("slider 0, single names") << 0 << false << QList<int>{1, 6, 14, 20} << single;
        QTest::newRow("slider -100") << -100 << false << QList<int>{2, 12, 28, 40} << single;
    }
    void warmUp()
    {
        QFETCH(int, slider);
        QFETCH(bool, followedBy);
        QFETCH(QList<int>, ticks);
        QFETCH(QStringList, texts);
        Rig rig(warmUpSteps());
        rig.state.FollowedBy = toFlag(followedBy);
        // The diagrams tab is asked for at a call when this is on; the four requests counted below
        // depend on it.
        rig.state.ShowAresti = True;
        rig.engine.startStopCalling(slider);
        QVERIFY(rig.engine.isCalling());
        QCOMPARE(rig.engine.elapsedSeconds(), qint16(0));

        const QMap<int, QString> heard = rig.run();
        QCOMPARE(heard.keys(), ticks);
        QCOMPARE(heard.values(), spokenForms(texts));
        QCOMPARE(rig.status, texts);
        QCOMPARE(rig.voice.log->flags, QList<unsigned>(4, 11u));
        // The current and the next diagram at each announcement; none after the last.
        QCOMPARE(rig.currentQueries, QStringList({queries::onePicture(11), queries::onePicture(12),
                                                  queries::onePicture(13), queries::onePicture(14)}));
        // At the last step there is no next one, so the engine asks for picture 0, which finds no
        // row and leaves the next diagram empty.
        QCOMPARE(rig.nextQueries, QStringList({queries::onePicture(12), queries::onePicture(13),
                                               queries::onePicture(14), queries::onePicture(0)}));
        QCOMPARE(rig.tabShown, 4);
        // Calling ended by itself at the last step and went back to the first.
        QVERIFY(!rig.engine.isCalling());
        // The count of seconds stays at the last call, for example 20 at speed 0. The next start
        // sets it back to 0.
        QCOMPARE(int(rig.engine.elapsedSeconds()), ticks.last());
        QCOMPARE(rig.steps.currentRow(), 0);
        QCOMPARE(rig.tabHidden, 1);
        QCOMPARE(rig.restores, 1);
    }

    void picturesFollowTheAnnouncement()
    {
        Rig rig(warmUpSteps());
        rig.engine.startStopCalling(0);
        rig.engine.tick();
        // The diagram sources are refreshed even though the tab is not asked for, so they are
        // right whenever somebody looks at it.
        QCOMPARE(rig.current.field("ID").toInt(), 11);
        QCOMPARE(rig.next.field("ID").toInt(), 12);
        QCOMPARE(rig.tabShown, 0); // diagrams are off
        // The call at second 1 has already moved the steps on, so the current row is the one due
        // next, not the one just spoken.
        QCOMPARE(rig.steps.currentRow(), 1);
        // The row due next is waited for; rows whose second has passed are never called.
        for (int i = 0; i < 4; ++i)
            rig.engine.tick();
        // Five seconds have passed and the second step is due at 6, so nothing has been added.
        QCOMPARE(rig.voice.log->spoken.size(), 1);
    }

    void stopAndReset()
    {
        Rig rig(warmUpSteps());
        rig.engine.startStopCalling(0);
        rig.engine.tick();
        rig.engine.tick();
        QCOMPARE(rig.steps.currentRow(), 1);
        // Stop: back to the first row, the seconds kept.
        rig.engine.startStopCalling(0);
        QVERIFY(!rig.engine.isCalling());
        QCOMPARE(rig.steps.currentRow(), 0);
        QCOMPARE(rig.engine.elapsedSeconds(), qint16(2));
        // The request to hide the tab is sent although it was never shown here, so whoever
        // receives it must accept it at any time.
        QCOMPARE(rig.tabHidden, 1);
        // A new start begins afresh.
        rig.engine.startStopCalling(0);
        QCOMPARE(rig.engine.elapsedSeconds(), qint16(0));
        rig.engine.tick();
        rig.engine.reset();
        QVERIFY(!rig.engine.isCalling());
        QCOMPARE(rig.steps.currentRow(), 0);
        // Like a stop, a reset returns to the first row but keeps the seconds, here the single
        // tick since the new start.
        QCOMPARE(rig.engine.elapsedSeconds(), qint16(1));
        QCOMPARE(rig.tabHidden, 2);
    }

    void elapsedSecondsWrapAfter32767()
    {
        // The second row shares the first one's second, which has passed once
        // the first is called; it comes round again when the count of seconds wraps.
        Rig rig({{"P", 1, QVariant(), "A", 11}, {"P", 2, 3.0, "B", 12}}, "P");
        rig.engine.startStopCalling(0);
        rig.engine.tick();
        // With the tick before, this makes 32767, the largest value of the 16-bit count. The next
        // tick goes to 1, not to 0 or a negative number, and so meets the second row's time again.
        for (int i = 0; i < 32766; ++i)
            rig.engine.tick();
        QCOMPARE(rig.engine.elapsedSeconds(), qint16(32767));
        QCOMPARE(rig.voice.log->spoken, QStringList({"A"}));
        rig.engine.tick();
        QCOMPARE(rig.engine.elapsedSeconds(), qint16(1));
        QCOMPARE(rig.voice.log->spoken, QStringList({"A", "B"}));
        // The second row was the last one, so calling it also ends the calling.
        QVERIFY(!rig.engine.isCalling());
    }

    void badRows_data()
    {
        // The rows give pattern, step, duration, text and picture number in that order. The heard
        // column is in the status bar's form; the test adds the pauses.
        QTest::addColumn<QList<StepRow>>("rows");
        QTest::addColumn<bool>("followedBy");
        QTest::addColumn<QStringList>("heard");
        QTest::addColumn<QStringList>("currentQueries");
        const QString p = "P";
        QTest::newRow("empty text") << QList<StepRow>{{p, 1, 2.0, QVariant(), 11}, {p, 2, 2.0, "Roll", 12}}
                                    << false << QStringList{"", "Roll"}
                                    << QStringList{queries::onePicture(11), queries::onePicture(12)};
        QTest::newRow("empty text, followed by")
            << QList<StepRow>{{p, 1, 2.0, QVariant(), 11}, {p, 2, 2.0, "Roll", 12}} << true
            << QStringList{" Followed by Roll", "Roll"}
            << QStringList{queries::onePicture(11), queries::onePicture(12)};
        // Each of the three picture numbers becomes 0: a null, a word, and 40000, which is above
        // the 16-bit limit of 32767. The steps are still called.
        QTest::newRow("null, text and too large picture numbers")
            << QList<StepRow>{{p, 1, 2.0, "A", QVariant()},
                              {p, 2, 2.0, "B", "seven"},
                              {p, 3, 2.0, "C", 40000}}
            << false << QStringList{"A", "B", "C"}
            << QStringList{queries::onePicture(0), queries::onePicture(0), queries::onePicture(0)};
        QTest::newRow("negative picture number") << QList<StepRow>{{p, 1, 2.0, "A", -3}} << false
                                                 << QStringList{"A"} << QStringList{queries::onePicture(-3)};
        // "A" has no duration, so "B" gets the same second, 1. Once "A" is called at that second
        // "B" has missed its turn, and "C" behind it is never reached.
        QTest::newRow("shared second: only the first is called")
            << QList<StepRow>{{p, 1, QVariant(), "A", 11}, {p, 2, 3.0, "B", 12}, {p, 3, 2.0, "C", 13}}
            << false << QStringList{"A"} << QStringList{queries::onePicture(11)};
        const QString longText = QString("Loop and roll ").repeated(2000);
        QTest::newRow("long text") << QList<StepRow>{{p, 1, 2.0, longText, 11}} << false
                                   << QStringList{longText} << QStringList{queries::onePicture(11)};
        QTest::newRow("broken markup is passed on as it is")
            << QList<StepRow>{{p, 1, 2.0, "Loop <rate speed=\"5\">fast", 11}} << false
            << QStringList{"Loop <rate speed=\"5\">fast"} << QStringList{queries::onePicture(11)};
    }
    void badRows()
    {
        QFETCH(QList<StepRow>, rows);
        QFETCH(bool, followedBy);
        QFETCH(QStringList, heard);
        QFETCH(QStringList, currentQueries);
        Rig rig(rows, "P");
        rig.state.FollowedBy = toFlag(followedBy);
        rig.engine.startStopCalling(0);
        rig.run(30);
        QCOMPARE(rig.voice.log->spoken, spokenForms(heard));
        QCOMPARE(rig.currentQueries, currentQueries);
        // With a shared second fewer texts are heard than there are rows. Calling is then still
        // waiting when the 30 ticks run out, so its end is checked just for the other cases.
        if (heard.size() == rows.size())
            QVERIFY(!rig.engine.isCalling());
    }

    void emptyRowSet_endsAtTheFirstTick()
    {
        Rig rig(warmUpSteps(), "no such pattern");
        rig.engine.startStopCalling(0);
        // A start without rows is not refused. The first tick makes one empty call, asks for
        // picture 0 twice and ends.
        QVERIFY(rig.engine.isCalling());
        rig.engine.tick();
        QVERIFY(!rig.engine.isCalling());
        QCOMPARE(rig.voice.log->spoken, QStringList({""}));
        QCOMPARE(rig.currentQueries, QStringList({queries::onePicture(0)}));
        QCOMPARE(rig.nextQueries, QStringList({queries::onePicture(0)}));
    }

    void noVoice_callingGoesOnSilently()
    {
        Rig rig(warmUpSteps());
        rig.engine.setVoice(nullptr);
        rig.engine.startStopCalling(0);
        // Twenty ticks reach the last step's second. The calls are counted from the status texts
        // because there is no voice to record them.
        for (int i = 0; i < 20; ++i)
            rig.engine.tick();
        QCOMPARE(rig.status.size(), 4);
        QVERIFY(!rig.engine.isCalling());
    }

    // The file is locked by another program: calling follows the schedule
    // the start computed, and the failure to save it is told once.
    void lockedFile_callingFollowsTheNewSchedule()
    {
        Rig rig(warmUpSteps());
        QSignalSpy unsaved(&rig.engine, &CallingEngine::scheduleNotSaved);
        rig.current.setLockWait(0); // the diagrams cannot be read either; no need to wait for them
        rig.next.setLockWait(0);
        // Made after the Rig, so the steps are already loaded, and destroyed before it, so the
        // file is free again when the database is closed.
        OtherProgramLock lock(rig.db->path(), OtherProgramLock::Exclusive);
        rig.engine.startStopCalling(-100);
        // One report for the whole start, although the schedule has four rows to save.
        QCOMPARE(unsaved.count(), 1);
        QCOMPARE(unsaved.first().first().value<patternerror::Failure>().number, int(patternerror::DatabaseBusy));
        const QMap<int, QString> heard = rig.run();
        QCOMPARE(heard.keys(), (QList<int>{2, 12, 28, 40}));
    }

    void sliderChangeWhileCalling_returnsToTheFirstRow()
    {
        Rig rig(warmUpSteps());
        rig.engine.startStopCalling(0);
        for (int i = 0; i < 3; ++i)
            rig.engine.tick(); // Loop at 1
        // The speed is the same as at the start, so the seconds do not change. What matters is
        // that the rescaling puts the current row back on the first step.
        schedule::rescaleSchedule(rig.steps, 0);
        QCOMPARE(rig.steps.currentRow(), 0);
        // The first row's second (1) has passed: nothing more is called.
        for (int i = 0; i < 40; ++i)
            rig.engine.tick();
        QCOMPARE(rig.voice.log->spoken, QStringList({"Loop"}));
        // Second 43 is well past the last step's 20, yet calling has not ended, because it ends by
        // calling the last row and that row was not reached.
        QVERIFY(rig.engine.isCalling());
    }
};

QTEST_MAIN(TestEngine)
#include "tst_engine.moc"
