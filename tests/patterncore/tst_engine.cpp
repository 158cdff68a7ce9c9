#include "patterncore/callingengine.h"
#include "patterncore/callingschedule.h"
#include "patterncore/datasource.h"
#include "patterncore/patternqueries.h"
#include "patterncore/patternselection.h"
#include "patternfixture.h"
#include "tempprogramfolder.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::core;
using namespace vantoro::patterncore;
using namespace vantoro::test;

namespace {

/// What the voice is given for a call the status bar shows as `shown`: a
/// pause before "Followed by".
QStringList spokenForms(QStringList shown)
{
    for (QString &t : shown)
        t.replace(QStringLiteral(" Followed by "), QStringLiteral("<silence msec=\"300\"/> Followed by "));
    return shown;
}

/// The engine over the steps of a fixture database, with a fake voice and a
/// record of the calls it made.
struct Rig {
    TempProgramFolder dir;
    std::unique_ptr<PatternDb> db;
    AppState state;
    DataSource steps{"steps"};
    FakeVoice voice;
    CallingEngine engine{state, steps};
    QStringList status;

    explicit Rig(const QList<StepRow> &rows, const QString &pattern = "Pilot's Warm-up")
    {
        db = std::make_unique<PatternDb>(dir.file(queries::DatabaseFileName));
        db->addSteps(rows);
        for (int id = 11; id <= 14; ++id)
            db->addPicture(id, QStringLiteral("figure %1").arg(id), imageBytes("PNG"));
        steps.setDatabaseName(db->path());
        selection::selectPattern(steps, pattern);
        engine.setVoice(&voice);
        QObject::connect(&engine, &CallingEngine::stepCalled, [this](const QString &t) { status << t; });
    }

    /// Ticks until calling ends (at most `limit` ticks); returns tick -> text spoken.
    QMap<int, QString> run(int limit = 100)
    {
        QMap<int, QString> heard;
        for (int t = 1; t <= limit && engine.isCalling(); ++t) {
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
        rig.state.followedBy = followedBy;
        rig.state.showDiagrams = true;
        rig.engine.startStopCalling(slider);
        QVERIFY(rig.engine.isCalling());
        QCOMPARE(rig.engine.elapsedSeconds(), qint16(0));
        // Each call is rendered ahead while calling waits for its second.
        QCOMPARE(rig.voice.log->prepared, spokenForms(texts.mid(0, 1)));

        const QMap<int, QString> heard = rig.run();
        QCOMPARE(heard.keys(), ticks);
        QCOMPARE(heard.values(), spokenForms(texts));
        QCOMPARE(rig.voice.log->prepared, spokenForms(texts));
        QCOMPARE(rig.status, texts);
        QCOMPARE(rig.voice.log->flags, QList<unsigned>(4, CallingEngine::SpeakFlags));
        // Calling ended by itself at the last step and went back to the first.
        QVERIFY(!rig.engine.isCalling());
        QCOMPARE(int(rig.engine.elapsedSeconds()), ticks.last());
        QCOMPARE(rig.steps.currentRow(), 0);
    }

    void theRowDueNextIsWaitedFor()
    {
        Rig rig(warmUpSteps());
        rig.engine.startStopCalling(0);
        rig.engine.tick();
        QCOMPARE(rig.steps.currentRow(), 1);
        // The row due next is waited for until its second.
        for (int i = 0; i < 4; ++i)
            rig.engine.tick();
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
        // A new start begins afresh.
        rig.engine.startStopCalling(0);
        QCOMPARE(rig.engine.elapsedSeconds(), qint16(0));
        rig.engine.tick();
        rig.engine.reset();
        QVERIFY(!rig.engine.isCalling());
        QCOMPARE(rig.steps.currentRow(), 0);
        QCOMPARE(rig.engine.elapsedSeconds(), qint16(1));
    }

    void elapsedSecondsWrapAfter32767()
    {
        // A row put back by a click into the grid waits for its very second,
        // which comes round again when the count of seconds wraps.
        Rig rig({{"P", 1, 3.0, "A", 11}, {"P", 2, 3.0, "B", 12}}, "P");
        rig.engine.startStopCalling(0);
        rig.engine.tick();
        rig.steps.moveTo(0);
        for (int i = 0; i < 32766; ++i)
            rig.engine.tick();
        QCOMPARE(rig.engine.elapsedSeconds(), qint16(32767));
        QCOMPARE(rig.voice.log->spoken, QStringList({"A"}));
        rig.engine.tick();
        QCOMPARE(rig.engine.elapsedSeconds(), qint16(1));
        QCOMPARE(rig.voice.log->spoken, QStringList({"A", "A"}));
        QVERIFY(rig.engine.isCalling());
        for (int i = 0; i < 3; ++i)
            rig.engine.tick();
        QCOMPARE(rig.voice.log->spoken, QStringList({"A", "A", "B"}));
        QVERIFY(!rig.engine.isCalling());
    }

    // Steps due at the same or an earlier second than the step before them
    // (durations of 0, below 0 or none) are called one a tick after it, and
    // calling always reaches the last step and ends there.
    void durations_data()
    {
        QTest::addColumn<QVariantList>("durations");
        QTest::addColumn<int>("slider");
        QTest::addColumn<QList<int>>("ticks");
        const QVariant none;
        QTest::newRow("5, 8, 6, 10") << QVariantList{5, 8, 6, 10} << 0 << QList<int>{1, 6, 14, 20};
        QTest::newRow("0, 0, 0, 5") << QVariantList{0, 0, 0, 5} << 0 << QList<int>{1, 2, 3, 4};
        QTest::newRow("3, -10, 3, 3") << QVariantList{3, -10, 3, 3} << 0 << QList<int>{1, 4, 5, 6};
        QTest::newRow("none, none, 5") << QVariantList{none, none, 5} << 0 << QList<int>{1, 2, 3};
        QTest::newRow("0, 0, 1, 5: a later second that has passed")
            << QVariantList{0, 0, 1, 5} << 0 << QList<int>{1, 2, 3, 4};
        QTest::newRow("2, 0, 5") << QVariantList{2, 0, 5} << 0 << QList<int>{1, 3, 4};
        QTest::newRow("10, -20, 30, 5: back before the start, then on")
            << QVariantList{10, -20, 30, 5} << 0 << QList<int>{1, 11, 12, 21};
        QTest::newRow("-5 first") << QVariantList{-5, 3, 3} << 0 << QList<int>{1, 2, 3};
        QTest::newRow("catching up, then waiting again")
            << QVariantList{0, 0, 0, 0, 0, 10, 2} << 0 << QList<int>{1, 2, 3, 4, 5, 6, 11};
        QTest::newRow("slider 95: every step at second 1")
            << QVariantList{5, 8, 6, 10} << 95 << QList<int>{1, 2, 3, 4};
        QTest::newRow("slider -100: 0, 0, 4") << QVariantList{0, 0, 4} << -100 << QList<int>{2, 3, 4};
        QTest::newRow("one step of 0") << QVariantList{0} << 0 << QList<int>{1};
    }
    void durations()
    {
        QFETCH(QVariantList, durations);
        QFETCH(int, slider);
        QFETCH(QList<int>, ticks);
        QList<StepRow> rows;
        QStringList texts;
        for (int i = 0; i < durations.size(); ++i) {
            texts << QStringLiteral("S%1").arg(i + 1);
            rows << StepRow{"P", i + 1, durations.at(i), texts.last(), 11};
        }
        Rig rig(rows, "P");
        rig.engine.startStopCalling(slider);
        const QMap<int, QString> heard = rig.run();
        QCOMPARE(heard.keys(), ticks);
        QCOMPARE(heard.values(), texts);
        QVERIFY(!rig.engine.isCalling());
        QCOMPARE(rig.steps.currentRow(), 0);
    }

    void badRows_data()
    {
        QTest::addColumn<QList<StepRow>>("rows");
        QTest::addColumn<bool>("followedBy");
        QTest::addColumn<QStringList>("heard");
        const QString p = "P";
        QTest::newRow("empty text") << QList<StepRow>{{p, 1, 2.0, QVariant(), 11}, {p, 2, 2.0, "Roll", 12}}
                                    << false << QStringList{"", "Roll"};
        QTest::newRow("empty text, followed by")
            << QList<StepRow>{{p, 1, 2.0, QVariant(), 11}, {p, 2, 2.0, "Roll", 12}} << true
            << QStringList{" Followed by Roll", "Roll"};
        QTest::newRow("null, text and too large picture numbers")
            << QList<StepRow>{{p, 1, 2.0, "A", QVariant()},
                              {p, 2, 2.0, "B", "seven"},
                              {p, 3, 2.0, "C", 40000}}
            << false << QStringList{"A", "B", "C"};
        QTest::newRow("shared second: called in turn")
            << QList<StepRow>{{p, 1, QVariant(), "A", 11}, {p, 2, 3.0, "B", 12}, {p, 3, 2.0, "C", 13}}
            << false << QStringList{"A", "B", "C"};
        const QString longText = QString("Loop and roll ").repeated(700); // just under the limit
        QTest::newRow("long text") << QList<StepRow>{{p, 1, 2.0, longText, 11}} << false
                                   << QStringList{longText};
        QTest::newRow("broken markup is passed on as it is")
            << QList<StepRow>{{p, 1, 2.0, "Loop <rate speed=\"5\">fast", 11}} << false
            << QStringList{"Loop <rate speed=\"5\">fast"};
    }
    void badRows()
    {
        QFETCH(QList<StepRow>, rows);
        QFETCH(bool, followedBy);
        QFETCH(QStringList, heard);
        Rig rig(rows, "P");
        rig.state.followedBy = followedBy;
        rig.engine.startStopCalling(0);
        rig.run(30);
        QCOMPARE(rig.voice.log->spoken, spokenForms(heard));
        if (heard.size() == rows.size())
            QVERIFY(!rig.engine.isCalling());
    }

    // A call longer than the limit is spoken only up to the limit, before the
    // word or markup tag the limit falls in, with one log line; the status bar
    // gets all of it.
    void longCall_isCutForSpeaking_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("spoken"); // characters spoken
        const int limit = int(CallingEngine::MaxSpokenChars);
        const QString words = QString("Loop and roll ").repeated(100000); // 1.4 million characters
        QTest::newRow("at the limit") << words.left(limit) << limit;
        QTest::newRow("1.4 million characters") << words << int(words.lastIndexOf(' ', limit));
        const QString tagged = QString("x").repeated(limit - 10) + " <rate speed=\"5\">fast</rate> and more";
        QTest::newRow("limit inside a tag") << tagged << limit - 10;
        const QString oneWord = QString("x").repeated(limit + 10);
        QTest::newRow("no blank near the limit") << oneWord << limit;
    }
    void longCall_isCutForSpeaking()
    {
        QFETCH(QString, text);
        QFETCH(int, spoken);
        Rig rig({{"P", 1, 2.0, text, 11}}, "P");
        rig.engine.startStopCalling(0);
        if (text.size() > CallingEngine::MaxSpokenChars)
            QTest::ignoreMessage(
                QtWarningMsg, qPrintable(QString("A call of %1 characters is spoken only up to character %2.")
                                             .arg(text.size())
                                             .arg(spoken)));
        QTest::failOnWarning(QRegularExpression("."));
        rig.engine.tick();
        QCOMPARE(rig.voice.log->spoken.size(), 1);
        QCOMPARE(rig.voice.log->spoken.first().size(), spoken);
        QVERIFY(text.startsWith(rig.voice.log->spoken.first()));
        QCOMPARE(rig.status, QStringList{text});
    }

    void emptyRowSet_endsAtTheFirstTick()
    {
        Rig rig(warmUpSteps(), "no such pattern");
        rig.engine.startStopCalling(0);
        QVERIFY(rig.engine.isCalling());
        rig.engine.tick();
        QVERIFY(!rig.engine.isCalling());
        QCOMPARE(rig.voice.log->spoken, QStringList({""}));
    }

    void noVoice_callingGoesOnSilently()
    {
        Rig rig(warmUpSteps());
        rig.engine.setVoice(nullptr);
        rig.engine.startStopCalling(0);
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
        OtherProgramLock lock(rig.db->path(), OtherProgramLock::Exclusive);
        rig.engine.startStopCalling(-100);
        QCOMPARE(unsaved.count(), 1);
        QCOMPARE(unsaved.first().first().value<patternerror::Failure>().number,
                 int(patternerror::DatabaseBusy));
        const QMap<int, QString> heard = rig.run();
        QCOMPARE(heard.keys(), (QList<int>{2, 12, 28, 40}));
    }

    // A speed change while calling runs rescales the schedule; calling goes on
    // with the step it was waiting for, at that step's new second (at the
    // next tick when that second has passed), and the steps after it follow.
    void speedChangeWhileCalling_data()
    {
        QTest::addColumn<int>("changeAt");
        QTest::addColumn<int>("slider");
        QTest::addColumn<QList<int>>("ticks");
        // At slider 0 the steps are due at 1, 6, 14, 20; Loop is called at 1.
        QTest::newRow("slower: Roll at 12") << 3 << -100 << QList<int>{1, 12, 28, 40};
        QTest::newRow("faster: Roll's 3 has come") << 3 << 50 << QList<int>{1, 4, 7, 10};
        QTest::newRow("much faster: the rest one a tick") << 4 << 95 << QList<int>{1, 5, 6, 7};
        QTest::newRow("before the first call") << 0 << 20 << QList<int>{1, 4, 11, 16};
    }
    void speedChangeWhileCalling()
    {
        QFETCH(int, changeAt);
        QFETCH(int, slider);
        QFETCH(QList<int>, ticks);
        Rig rig(warmUpSteps());
        rig.engine.startStopCalling(0);
        QMap<int, QString> heard;
        for (int t = 1; t <= 60 && rig.engine.isCalling(); ++t) {
            if (t == changeAt + 1) {
                const int waitedFor = rig.steps.currentRow();
                QVERIFY(!rig.engine.changeSpeed(slider).isFailure());
                QCOMPARE(rig.steps.currentRow(), waitedFor);
            }
            const int before = int(rig.voice.log->spoken.size());
            rig.engine.tick();
            if (rig.voice.log->spoken.size() > before)
                heard.insert(rig.engine.elapsedSeconds(), rig.voice.log->spoken.last());
        }
        QCOMPARE(heard.keys(), ticks);
        QCOMPARE(heard.values(), QStringList({"Loop", "Roll", "Stall turn", "Landing"}));
        // The stored seconds are the rescaled ones.
        const QList<double> expected{schedule::scaleStartSecond(1, schedule::speedFactor(slider)),
                                     schedule::scaleStartSecond(6, schedule::speedFactor(slider))};
        const QVariantList stored = rig.db->column("Var_Start_Sec");
        QCOMPARE(stored.at(0).toDouble(), expected.at(0));
        QCOMPARE(stored.at(1).toDouble(), expected.at(1));
    }

    // Idle, a speed change leaves the first row current.
    void speedChangeWhileIdle_leavesTheFirstRow()
    {
        Rig rig(warmUpSteps());
        rig.steps.moveTo(2);
        rig.engine.changeSpeed(30);
        QCOMPARE(rig.steps.currentRow(), 0);
    }

    // A row clicked in the grid while calling runs waits for its very second.
    void clickedRowWaitsForItsSecond()
    {
        Rig rig(warmUpSteps());
        rig.engine.startStopCalling(0);
        rig.engine.tick();   // Loop
        rig.steps.moveTo(3); // Landing, due at 20
        QMap<int, QString> heard = rig.run();
        QCOMPARE(heard.keys(), QList<int>{20});
        QVERIFY(!rig.engine.isCalling());
    }
};

QTEST_MAIN(TestEngine)
#include "tst_engine.moc"
