#include "core/monotonicticker.h"
#include "patterncore/callingcommands.h"
#include "patterncore/callingengine.h"
#include "patterncore/datasource.h"
#include "patterncore/patterncaller.h"
#include "patterncore/patternqueries.h"
#include "patterncore/patternselection.h"
#include "patternfixture.h"
#include "tempprogramfolder.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::core;
using namespace vantoro::patterncore;
using namespace vantoro::speech;
using namespace vantoro::test;

namespace {

using Mode = CallingState::Mode;

/// The caller over the warm-up pattern (Loop, Roll, Stall turn, Landing;
/// 5, 8, 6, 10 seconds; diagrams 11-14), "Followed by" on, a recording voice
/// and the tick driven by hand.
struct Rig {
    TempProgramFolder dir;
    std::unique_ptr<PatternDb> db;
    AppState state;
    PatternCaller caller{state};
    std::shared_ptr<FakeVoice::Log> voice;
    QList<CallingState> emitted;

    Rig()
    {
        db = std::make_unique<PatternDb>(dir.file(queries::DatabaseFileName));
        db->addSteps(warmUpSteps());
        db->addPattern(QStringLiteral("Other"), 2, 4);
        for (int id = 11; id <= 14; ++id)
            db->addPicture(id, QStringLiteral("figure %1").arg(id), imageBytes("PNG"));
        state.followedBy = true;
        caller.tickTimer()->stop();
        caller.open(db->path(), [](const patternerror::Failure &f) { QFAIL(qPrintable(f.message())); });
        caller.startVoice([this] {
            auto v = std::make_unique<FakeVoice>();
            voice = v->log;
            return v;
        });
        caller.choosePattern(QStringLiteral("Pilot's Warm-up"));
        QObject::connect(&caller.commands(), &CallingCommands::stateChanged,
                         [this](const CallingState &s) { emitted << s; });
    }

    /// Runs one command word: start (Start/Stop), tickN, fwd, back, announce,
    /// button (the window's announce button), cont (Continue),
    /// repeat, practise, reset, teach (a teach run calls the first figure).
    void run(const QString &word)
    {
        CallingCommands &c = caller.commands();
        if (word == "start")
            c.startStop(QStringLiteral("Pilot's Warm-up"), 0);
        else if (word.startsWith("tick"))
            for (int i = word.mid(4).toInt(); i > 0; --i)
                c.tick();
        else if (word == "fwd")
            c.stepForward();
        else if (word == "back")
            c.stepBack();
        else if (word == "announce")
            c.announce();
        else if (word == "button")
            c.announceCurrentStep();
        else if (word == "repeat")
            c.repeatLast();
        else if (word == "practise")
            c.practise();
        else if (word == "reset")
            c.reset();
        else if (word == "cont")
            c.continueCalling();
        else if (word == "teach") {
            QVERIFY(c.beginTeaching());
            c.teachCall(0);
        } else
            QFAIL(qPrintable("unknown command " + word));
    }
};

} // namespace

class TestCallingCommands : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data()
    {
        QTest::addColumn<QString>("commands");
        QTest::addColumn<int>("last");        // the step said last
        QTest::addColumn<int>("next");        // the step that comes next
        QTest::addColumn<int>("lastDiagram"); // their diagram numbers
        QTest::addColumn<int>("nextDiagram");
        QTest::addColumn<QString>("heard"); // the last text spoken
        QTest::addColumn<int>("mode");

        const int idle = int(Mode::Idle), calling = int(Mode::Calling), practising = int(Mode::Practising),
                  teaching = int(Mode::Teaching);
        QTest::newRow("nothing yet") << "" << -1 << 0 << 0 << 11 << "" << idle;
        QTest::newRow("started") << "start" << -1 << 0 << 0 << 11 << "" << calling;
        QTest::newRow("first call") << "start tick1" << 0 << 1 << 11 << 12 << "Loop Followed by Roll"
                                    << calling;
        QTest::newRow("waiting for the second")
            << "start tick4" << 0 << 1 << 11 << 12 << "Loop Followed by Roll" << calling;
        // The figure after the one called, not the one after the figure due.
        QTest::newRow("step forward after the first call")
            << "start tick1 fwd" << 1 << 2 << 12 << 13 << "Roll" << idle;
        QTest::newRow("step forward twice")
            << "start tick1 fwd fwd" << 2 << 3 << 13 << 14 << "Stall turn" << idle;
        QTest::newRow("step back after two calls")
            << "start tick6 back" << 0 << 1 << 11 << 12 << "Loop" << idle;
        QTest::newRow("step back at the first stays")
            << "start tick1 back back" << 0 << 1 << 11 << 12 << "Loop" << idle;
        QTest::newRow("announce says the last call")
            << "start tick6 announce" << 1 << 2 << 12 << 13 << "Roll" << idle;
        // The window's announce button says the step the schedule waits for.
        QTest::newRow("announce button says the step due")
            << "start tick1 button" << 1 << 2 << 12 << 13 << "Roll" << idle;
        QTest::newRow("announce button before any call") << "button" << 0 << 1 << 11 << 12 << "Loop" << idle;
        QTest::newRow("announce after stepping")
            << "fwd fwd announce" << 1 << 2 << 12 << 13 << "Roll" << idle;
        QTest::newRow("repeat keeps calling")
            << "start tick1 repeat" << 0 << 1 << 11 << 12 << "Loop Followed by Roll" << calling;
        QTest::newRow("practise the last call")
            << "start tick6 practise" << 1 << 2 << 12 << 13 << "Roll" << practising;
        QTest::newRow("practise again ends it")
            << "start tick6 practise practise" << 1 << 2 << 12 << 13 << "Roll" << idle;
        QTest::newRow("step from practice") << "fwd practise fwd" << 1 << 2 << 12 << 13 << "Roll" << idle;
        QTest::newRow("reset") << "start tick6 reset" << -1 << 0 << 0 << 11 << "Roll Followed by Stall turn"
                               << idle;
        QTest::newRow("stop") << "start tick6 start" << -1 << 0 << 0 << 11 << "Roll Followed by Stall turn"
                              << idle;
        QTest::newRow("start after stepping begins afresh")
            << "fwd fwd start" << -1 << 0 << 0 << 11 << "Roll" << calling;
        QTest::newRow("start ends practice")
            << "fwd practise start" << -1 << 0 << 0 << 11 << "Loop" << calling;
        QTest::newRow("step forward before any call") << "fwd" << 0 << 1 << 11 << 12 << "Loop" << idle;
        QTest::newRow("announce before any call") << "announce" << 0 << 1 << 11 << 12 << "Loop" << idle;
        QTest::newRow("forward at the last stays")
            << "fwd fwd fwd fwd fwd" << 3 << -1 << 14 << 0 << "Landing" << idle;
        // After the end, the last figure is the one said last, with the rows back at the first.
        QTest::newRow("end of the pattern") << "start tick20" << -1 << 0 << 14 << 11 << "Landing" << idle;
        // Stepping and announcing after the end go from the last figure, as the board shows it.
        QTest::newRow("step back after the end")
            << "start tick20 back" << 2 << 3 << 13 << 14 << "Stall turn" << idle;
        QTest::newRow("announce after the end")
            << "start tick20 announce" << 3 << -1 << 14 << 0 << "Landing" << idle;
        QTest::newRow("continue after the end")
            << "start tick20 cont" << -1 << 0 << 14 << 11 << "No figure left to call" << idle;
        // Continue: the figure after the one said last, at once, then on the schedule.
        QTest::newRow("continue before any call")
            << "cont" << 0 << 1 << 11 << 12 << "Loop Followed by Roll" << calling;
        QTest::newRow("continue after stepping")
            << "fwd fwd cont" << 2 << 3 << 13 << 14 << "Stall turn Followed by Landing" << calling;
        QTest::newRow("continue after practice")
            << "fwd practise cont" << 1 << 2 << 12 << 13 << "Roll Followed by Stall turn" << calling;
        QTest::newRow("continue after a stop")
            << "start tick6 start cont" << 2 << 3 << 13 << 14 << "Stall turn Followed by Landing" << calling;
        QTest::newRow("continue after a reset starts at the first")
            << "start tick6 reset cont" << 0 << 1 << 11 << 12 << "Loop Followed by Roll" << calling;
        // Roll is due 8 s before Stall turn (at 6 and 14).
        QTest::newRow("continue: the next at the schedule's spacing")
            << "fwd cont tick7" << 1 << 2 << 12 << 13 << "Roll Followed by Stall turn" << calling;
        QTest::newRow("continue: the next call")
            << "fwd cont tick8" << 2 << 3 << 13 << 14 << "Stall turn Followed by Landing" << calling;
        QTest::newRow("continue to the last figure")
            << "fwd fwd fwd cont" << -1 << 0 << 14 << 11 << "Landing" << idle;
        QTest::newRow("continue after the last figure")
            << "fwd fwd fwd fwd cont" << 3 << -1 << 14 << 0 << "No figure left to call" << idle;
        QTest::newRow("no continue while teaching")
            << "teach cont" << 0 << 1 << 11 << 12 << "Loop" << teaching;
        QTest::newRow("teach run") << "teach" << 0 << 1 << 11 << 12 << "Loop" << teaching;
        QTest::newRow("no stepping while teaching")
            << "teach fwd practise" << 0 << 1 << 11 << 12 << "Loop" << teaching;
        QTest::newRow("start/stop ends teaching") << "teach start" << -1 << 0 << 0 << 11 << "Loop" << idle;
    }
    void sequences()
    {
        QFETCH(QString, commands);
        QFETCH(int, last);
        QFETCH(int, next);
        QFETCH(int, lastDiagram);
        QFETCH(int, nextDiagram);
        QFETCH(QString, heard);
        QFETCH(int, mode);
        Rig rig;
        for (const QString &word : commands.split(' ', Qt::SkipEmptyParts)) {
            const qsizetype before = rig.emitted.size();
            rig.run(word);
            // Every command reports the state.
            QVERIFY2(rig.emitted.size() > before, qPrintable(word));
        }
        const CallingState &s = rig.caller.commands().state();
        if (!rig.emitted.isEmpty()) {
            QCOMPARE(rig.emitted.last().lastCalledRow, s.lastCalledRow);
            QCOMPARE(rig.emitted.last().statusSerial, s.statusSerial);
        }
        QCOMPARE(s.lastCalledRow, last);
        QCOMPARE(s.nextRow, next);
        QCOMPARE(int(s.lastDiagram), lastDiagram);
        QCOMPARE(int(s.nextDiagram), nextDiagram);
        QCOMPARE(int(s.mode), mode);
        QCOMPARE(s.figureCount, 4);
        // The voice has a pause before "Followed by"; the status text has none.
        QString spoken = heard;
        spoken.replace(" Followed by ", "<silence msec=\"300\"/> Followed by ");
        QCOMPARE(rig.voice->spoken.isEmpty() ? QString() : rig.voice->spoken.last(), spoken);
        if (!heard.isEmpty())
            QCOMPARE(s.statusText, heard);
        // The diagram boxes show what was said last and what comes next.
        if (last >= 0) {
            QCOMPARE(rig.caller.currentDiagram().recordSource(), queries::onePicture(qint16(lastDiagram)));
            QCOMPARE(rig.caller.nextDiagram().recordSource(), queries::onePicture(qint16(nextDiagram)));
        }
    }

    // Stop and Reset cut the call being said off (the voice fades it); a
    // step, practice or a new call cut it off by speaking over it; calling
    // that ends by itself and a start leave the last call to be heard out.
    void commandsCutTheCallOff_data()
    {
        QTest::addColumn<QString>("commands");
        QTest::addColumn<int>("cutOffs");
        QTest::addColumn<bool>("spokeOverIt");
        QTest::newRow("stop") << "start tick6 start" << 1 << false;
        QTest::newRow("reset") << "start tick6 reset" << 1 << false;
        QTest::newRow("reset while idle") << "reset" << 1 << false;
        QTest::newRow("start") << "start tick1" << 0 << false;
        QTest::newRow("step") << "start tick1 fwd" << 0 << true;
        QTest::newRow("practise") << "start tick6 practise" << 0 << true;
        QTest::newRow("end of the pattern") << "start tick20" << 0 << false;
        QTest::newRow("a call of the schedule speaks over it at once") << "start tick6" << 0 << false;
    }
    void commandsCutTheCallOff()
    {
        QFETCH(QString, commands);
        QFETCH(int, cutOffs);
        QFETCH(bool, spokeOverIt);
        Rig rig;
        for (const QString &word : commands.split(' ', Qt::SkipEmptyParts))
            rig.run(word);
        QCOMPARE(rig.voice->cutOffs, cutOffs);
        if (!spokeOverIt && !rig.voice->flags.isEmpty())
            QVERIFY(!(rig.voice->flags.last() & VoiceEngine::FadeOut));
        if (spokeOverIt)
            QCOMPARE(rig.voice->flags.last() & (VoiceEngine::PurgeBeforeSpeak | VoiceEngine::FadeOut),
                     unsigned(VoiceEngine::PurgeBeforeSpeak | VoiceEngine::FadeOut));
    }

    // While calling the state gives the second the next call is due, for the countdown.
    void countdownWhileCalling()
    {
        Rig rig;
        rig.run("start");
        rig.run("tick3");
        const CallingState &s = rig.caller.commands().state();
        QCOMPARE(s.elapsedSeconds, 3);
        QCOMPARE(s.lastDueSecond, 1);
        QCOMPARE(s.nextDueSecond, 6);
        QCOMPARE(s.flightSeconds, 30); // Landing at 20 for 10 seconds
        QCOMPARE(s.lastFigureText, QStringLiteral("Loop"));
        QCOMPARE(s.nextFigureText, QStringLiteral("Roll"));
    }

    // Each call of the schedule reads the diagram called and the one after
    // it; after the last step the next is none, and the state says the
    // pattern has run to its end.
    void scheduledCalls_readTheDiagrams()
    {
        Rig rig;
        QStringList current, next;
        QObject::connect(&rig.caller.currentDiagram(), &DataSource::refreshed,
                         [&] { current << rig.caller.currentDiagram().recordSource(); });
        QObject::connect(&rig.caller.nextDiagram(), &DataSource::refreshed,
                         [&] { next << rig.caller.nextDiagram().recordSource(); });
        rig.run("start");
        QList<int> serials;
        for (int t = 0; t < 30 && rig.caller.engine().isCalling(); ++t) {
            rig.run("tick1");
            if (serials.isEmpty() || serials.last() != rig.caller.commands().state().scheduledCalls)
                serials << rig.caller.commands().state().scheduledCalls;
            QCOMPARE(rig.caller.commands().state().finished, !rig.caller.engine().isCalling());
        }
        QCOMPARE(current, QStringList({queries::onePicture(11), queries::onePicture(12),
                                       queries::onePicture(13), queries::onePicture(14)}));
        QCOMPARE(next, QStringList({queries::onePicture(12), queries::onePicture(13), queries::onePicture(14),
                                    queries::onePicture(0)}));
        QCOMPARE(serials, (QList<int>{1, 2, 3, 4}));
        QVERIFY(rig.caller.commands().state().finished);
        QCOMPARE(rig.caller.commands().state().lastCalledRow, -1);

        // With no steps the first tick calls nothing and ends.
        QVERIFY(rig.caller.choosePattern(QStringLiteral("no such pattern")));
        current.clear();
        next.clear();
        rig.caller.engine().startStopCalling(0);
        rig.run("tick1");
        QCOMPARE(current, QStringList({queries::onePicture(0)}));
        QCOMPARE(next, QStringList({queries::onePicture(0)}));
        QVERIFY(rig.caller.commands().state().finished);
    }

    // The end of the pattern stays told until the next command that calls,
    // starts or resets.
    void finished_data()
    {
        QTest::addColumn<QString>("commands");
        QTest::addColumn<bool>("finished");
        QTest::newRow("end of the pattern") << "start tick20" << true;
        QTest::newRow("repeat") << "start tick20 repeat" << true;
        QTest::newRow("a new start") << "start tick20 start" << false;
        QTest::newRow("reset") << "start tick20 reset" << false;
        QTest::newRow("step forward") << "start tick20 fwd" << false;
        QTest::newRow("announce") << "start tick20 announce" << false;
        QTest::newRow("teach run") << "start tick20 teach" << false;
        QTest::newRow("stopped before the end") << "start tick19 start" << false;
    }
    void finished()
    {
        QFETCH(QString, commands);
        QFETCH(bool, finished);
        Rig rig;
        for (const QString &word : commands.split(' ', Qt::SkipEmptyParts))
            rig.run(word);
        QCOMPARE(rig.caller.commands().state().finished, finished);
        QCOMPARE(rig.emitted.last().finished, finished);
    }

    void patternChoiceIsChecked_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("refused");
        QTest::newRow("prompt") << selection::Prompt << true;
        QTest::newRow("all patterns") << selection::AllPatterns << true;
        QTest::newRow("not listed") << "whatever" << true;
        QTest::newRow("other case") << "all patterns" << true;
        QTest::newRow("the loaded pattern") << "Pilot's Warm-up" << false;
        QTest::newRow("another listed pattern") << "Other" << false;
    }
    void patternChoiceIsChecked()
    {
        QFETCH(QString, choice);
        QFETCH(bool, refused);
        Rig rig;
        QSignalSpy missing(&rig.caller.commands(), &CallingCommands::patternChoiceMissing);
        rig.caller.commands().startStop(choice, 0);
        QCOMPARE(rig.caller.engine().isCalling(), !refused);
        QCOMPARE(missing.count(), refused ? 1 : 0);
        if (refused) {
            // While calling, the refusal does not stop it either.
            rig.caller.commands().startStop("Pilot's Warm-up", 0);
            rig.caller.commands().startStop(choice, 0);
            QVERIFY(rig.caller.engine().isCalling());
        }
    }

    // Continue checks the chosen pattern as Start/Stop does, and goes by
    // the speed: calls that were 8 s apart come 4 s apart at 50 %.
    void continueNeedsAPatternAndKeepsTheSpeed()
    {
        Rig rig;
        QSignalSpy missing(&rig.caller.commands(), &CallingCommands::patternChoiceMissing);
        rig.caller.choosePattern(selection::AllPatterns);
        rig.run("cont");
        QCOMPARE(missing.count(), 1);
        QVERIFY(!rig.caller.engine().isCalling());

        rig.caller.choosePattern(QStringLiteral("Pilot's Warm-up"));
        rig.caller.setSpeed(50);
        rig.run("fwd");
        rig.run("cont");
        QCOMPARE(rig.caller.commands().state().lastCalledRow, 1);
        QCOMPARE(rig.caller.steps().currentRow(), 2);
        rig.run("tick3");
        QCOMPARE(rig.caller.commands().state().lastCalledRow, 1);
        rig.run("tick1");
        QCOMPARE(rig.caller.commands().state().lastCalledRow, 2);
        QCOMPARE(rig.voice->spoken.size(), 3);
    }

    // Practice repeats the figure's call at its duration.
    void practiceRepeatsAtTheDuration()
    {
        Rig rig;
        rig.run("fwd"); // Loop, 5 seconds
        rig.run("practise");
        QCOMPARE(rig.voice->spoken, (QStringList{"Loop", "Loop"}));
        // Rendered ahead: the repeat and the next figure (there is none before).
        QCOMPARE(rig.voice->prepared.mid(rig.voice->prepared.size() - 2), (QStringList{"Loop", "Roll"}));
        QTRY_COMPARE_WITH_TIMEOUT(rig.voice->spoken.size(), 3, 7000);
        QCOMPARE(rig.caller.commands().state().lastCalledRow, 0);
        // Another pattern's steps end practice; nothing of them is said yet.
        rig.caller.choosePattern(QStringLiteral("Other"));
        QCOMPARE(int(rig.caller.commands().state().mode), int(Mode::Idle));
        QCOMPARE(rig.caller.commands().state().lastCalledRow, -1);
        QCOMPARE(rig.caller.commands().state().figureCount, 2);
    }

    // A long figure's repeat comes at its duration to the millisecond, not
    // rounded to a whole second as a coarse timer of 20 s or more would give.
    void longPracticeRepeatsOnTime()
    {
        Rig rig;
        rig.db->addPattern(QStringLiteral("Long figure"), 1, 20.4);
        rig.caller.choosePattern(QStringLiteral("Long figure"));
        rig.run("fwd");
        rig.run("practise");
        QElapsedTimer since;
        since.start();
        QCOMPARE(rig.voice->spoken.size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(rig.voice->spoken.size(), 3, 23000);
        QCOMPARE_GE(since.elapsed(), 20390);
    }
};

QTEST_GUILESS_MAIN(TestCallingCommands)
#include "tst_callingcommands.moc"
