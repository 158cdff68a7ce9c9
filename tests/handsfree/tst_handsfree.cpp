#include "callerrig.h"
#include "controlscore/bindings.h"
#include "controlscore/teachsession.h"
#include "controlsui/teachresultdialog.h"
#include "filesizelimit.h"
#include "handsfree/handsfree.h"
#include "pattern/patternwindow.h"
#include "patterncore/callingcommands.h"
#include "patterncore/callingengine.h"
#include "patterncore/datasource.h"
#include "patterncore/patterncaller.h"
#include "patterncore/patternqueries.h"
#include "patternfixture.h"
#include "timer/timerwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::controls;
using namespace vantoro::test;

namespace {
/// The pattern window over the warm-up pattern with the hands-free controls attached.
struct Rig : CallerRig {
    HandsFree handsFree;
    qint64 now = 0; // the teach runs' clock, in milliseconds

    Rig()
    {
        handsFree.setClock([this] { return now; });
        makeDatabase();
        open([this](PatternWindow &window) { handsFree.attachPattern(&window); });
        w->show();
    }
    ~Rig() { delete w; } // before the controls attached to it
    /// The durations the step grid shows.
    QVariantList gridDurations() const
    {
        auto *grid = w->findChild<QTableView *>(QStringLiteral("TDBGrid1"));
        QAbstractItemModel *m = grid->model();
        QVariantList out;
        for (int c = 0; c < m->columnCount(); ++c) {
            if (m->headerData(c, Qt::Horizontal).toString() != QLatin1String("Duration Seconds"))
                continue;
            // The last row of an editable grid is the empty one for a new record.
            for (int r = 0; r < m->rowCount(); ++r) {
                if (const QVariant v = m->index(r, c).data(); !v.toString().isEmpty())
                    out << v.toDouble();
            }
        }
        return out;
    }
    /// Flies the chosen pattern's teach run with quick taps; its result dialog.
    TeachResultDialog *flyTeachRun()
    {
        w->teachTimingsButton()->click();
        for (int i = 0; i < 4; ++i) {
            now += 1000; // every figure flown in a second
            handsFree.run(Command::TeachTap);
        }
        TeachResultDialog *result = nullptr;
        if (!QTest::qWaitFor(
                [&] { return (result = w->findChild<TeachResultDialog *>()) && result->isVisible(); }))
            return nullptr;
        return result;
    }
};
} // namespace

class TestHandsFree : public QObject
{
    Q_OBJECT

private slots:
    void controlsItemSitsBeforeExit();
    void callingCommandsWithoutThePatternWindow();
    void stepsAndTeachRun();
    void failedTeachSaveKeepsTheRun_data();
    void failedTeachSaveKeepsTheRun();
    void stopAbandonsTheTeachRun();
    void eachResultSavesItsOwnRun();
    void resultWithNothingTickedIsKept();
    void runTaughtAwayFromNormalSpeed_data();
    void runTaughtAwayFromNormalSpeed();
    void teachStartStopEndsTheRunWithTheFiguresFlown();
    void nextAndPreviousPattern_data();
    void nextAndPreviousPattern();
    void lastPatternChosenAtTheNextOpening();
    void practiceSessionWithoutTheMouse();
};

void TestHandsFree::controlsItemSitsBeforeExit()
{
    Rig rig;
    QMenu *file = rig.w->menuBar()->actions().first()->menu();
    QStringList names;
    for (QAction *a : file->actions())
        names << a->objectName();
    QCOMPARE(names, (QStringList{"mnuAbout", "mnuCallBoard", "mnuDrawDiagram", "mnuExportPattern",
                                 "mnuImportPattern", "mnuExportSteps", "mnuImportSteps", "mnuImportSequence",
                                 "mnuImportSequenceLink", "mnuControls", "mnuExit"}));

    TimerWindow timer(rig.state, rig.windows, [] {});
    rig.handsFree.attachTimer(&timer);
    names.clear();
    for (QAction *a : timer.menuBar()->actions().first()->menu()->actions())
        names << a->objectName();
    QCOMPARE(names, (QStringList{"mnuSettings", "mnuCall_Pattern", "mnuAbout", "mnuControls", "mnuExit"}));
    // The timer's commands need no pattern window.
    QVERIFY(!timer.engine().isRunning());
    rig.handsFree.run(Command::TimerStartStop);
    QVERIFY(timer.engine().isRunning());
    rig.handsFree.run(Command::TimerStartStop);
    QVERIFY(!timer.engine().isRunning());
}

void TestHandsFree::callingCommandsWithoutThePatternWindow()
{
    HandsFree handsFree;
    // Nothing to act on: ignored with a line in the log, no box.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("Ignored StepForward"));
    MessageBoxRecorder boxes;
    handsFree.run(Command::StepForward);
    QVERIFY(boxes.boxes.isEmpty());
}

void TestHandsFree::stepsAndTeachRun()
{
    Rig rig;
    rig.choosePattern(QStringLiteral("Pilot's Warm-up"));
    rig.handsFree.run(Command::StepForward); // nothing called yet: the first figure
    rig.handsFree.run(Command::StepForward);
    rig.handsFree.run(Command::RepeatLast);
    QCOMPARE(rig.voiceLog->spoken, (QStringList{"Loop", "Roll", "Roll"}));
    // The window's diagrams and status bar show what was said.
    QCOMPARE(rig.w->caller().currentDiagram().recordSource(), queries::onePicture(12));
    QCOMPARE(rig.w->findChild<QLabel *>(QStringLiteral("StatusBar1Panel1"))->text(), QStringLiteral("Roll"));

    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("Ignored TeachTap"));
    rig.handsFree.run(Command::TeachTap); // no run yet

    rig.handsFree.run(Command::TeachStartStop);
    QCOMPARE(rig.voiceLog->spoken.last(), QStringLiteral("Loop"));
    // A tap right after the start ends no figure.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("Ignored a teach tap"));
    rig.handsFree.run(Command::TeachTap);
    for (int i = 0; i < 4; ++i) {
        rig.now += 1050;
        rig.handsFree.run(Command::TeachTap);
    }
    QCOMPARE(rig.voiceLog->spoken.mid(3), (QStringList{"Loop", "Roll", "Stall turn", "Landing"}));

    // The result: every figure flew in about a second, far below its stored
    // time, so each is marked and none is checked.
    TeachResultDialog *result = nullptr;
    QTRY_VERIFY((result = rig.w->findChild<TeachResultDialog *>()) && result->isVisible());
    QCOMPARE(result->table()->rowCount(), 4);
    QCOMPARE(result->table()->item(1, 2)->text(), QStringLiteral("1 (?)"));
    QCOMPARE(result->chosen(), (QVector<bool>{false, false, false, false}));
    result->table()->item(1, 0)->setCheckState(Qt::Checked);
    result->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
    QCOMPARE(rig.durations(), (QVariantList{5.0, 1.0, 6.0, 10.0}));
    QVERIFY(rig.boxes.boxes.isEmpty());
}

void TestHandsFree::failedTeachSaveKeepsTheRun_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("locked") << "locked";                 // another program holds the file
    QTest::newRow("commit blocked") << "commit blocked"; // another program's read stops the commit
    QTest::newRow("disk full") << "disk full";
}

void TestHandsFree::failedTeachSaveKeepsTheRun()
{
    QFETCH(QString, failure);
    Rig rig;
    rig.choosePattern(QStringLiteral("Pilot's Warm-up"));
    const QVariantList stored{5.0, 8.0, 6.0, 10.0};
    QCOMPARE(rig.gridDurations(), stored);
    QPointer<TeachResultDialog> result = rig.flyTeachRun();
    QVERIFY(result);
    // The pilot keeps the three figures he flew fast on purpose.
    result->table()->item(0, 0)->setCheckState(Qt::Unchecked);
    for (int row = 1; row < 4; ++row)
        result->table()->item(row, 0)->setCheckState(Qt::Checked);
    QAbstractButton *save = result->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save);
    {
        std::unique_ptr<OtherProgramLock> lock;
        if (failure == QLatin1String("locked"))
            lock = std::make_unique<OtherProgramLock>(rig.db->path(), OtherProgramLock::Exclusive);
        else if (failure == QLatin1String("commit blocked"))
            lock = std::make_unique<OtherProgramLock>(rig.db->path(), OtherProgramLock::ReadOpen);
#ifdef Q_OS_UNIX
        std::optional<FileSizeLimit> disk;
        if (failure == QLatin1String("disk full"))
            disk.emplace(0);
#else
        if (failure == QLatin1String("disk full"))
            QSKIP("needs a file size limit");
#endif
        save->click();
    }
    // The box says why; the run and its ticks stay for another Save.
    QCOMPARE(rig.boxes.boxes.size(), 1);
    QVERIFY2(rig.boxes.texts().first().contains(QStringLiteral("could not be saved")),
             qPrintable(rig.boxes.texts().first()));
    QVERIFY(result && result->isVisible());
    QCOMPARE(result->chosen(), (QVector<bool>{false, true, true, true}));
    // Nothing changed in the file, and the grid shows what the file holds.
    QCOMPARE(rig.durations(), stored);
    QCOMPARE(rig.gridDurations(), stored);

    save->click();
    QTRY_VERIFY(!result);
    QCOMPARE(rig.boxes.boxes.size(), 1);
    const QVariantList taught{5.0, 1.0, 1.0, 1.0};
    QCOMPARE(rig.durations(), taught);
    QCOMPARE(rig.gridDurations(), taught);
}

void TestHandsFree::stopAbandonsTheTeachRun()
{
    Rig rig;
    // Without a pattern chosen the window says so, as Start/Stop does.
    rig.w->teachTimingsButton()->click();
    QCOMPARE(rig.boxes.boxes.size(), 1);
    rig.choosePattern(QStringLiteral("Pilot's Warm-up"));
    rig.w->teachTimingsButton()->click();
    rig.handsFree.run(Command::TeachTap);
    rig.handsFree.run(Command::CallStartStop); // Stop: the run ends, calling does not start
    QVERIFY(!rig.w->caller().engine().isCalling());
    rig.handsFree.run(Command::CallStartStop); // now it starts calling
    QVERIFY(rig.w->caller().engine().isCalling());
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("Ignored TeachTap"));
    rig.handsFree.run(Command::TeachTap);
    QVERIFY(!rig.w->findChild<TeachResultDialog *>());
    // Teach-in start/stop starts a run and abandons it.
    rig.handsFree.run(Command::CallReset);
    rig.handsFree.run(Command::TeachStartStop);
    QCOMPARE(int(rig.w->caller().commands().state().mode), int(CallingState::Mode::Teaching));
    rig.handsFree.run(Command::TeachStartStop);
    QCOMPARE(int(rig.w->caller().commands().state().mode), int(CallingState::Mode::Idle));
    QCOMPARE(rig.w->caller().commands().state().statusText, TeachSession::abandonedNote());
    QCOMPARE(rig.durations(), (QVariantList{5.0, 8.0, 6.0, 10.0}));
}

namespace {
/// Flies a whole teach run of the chosen pattern, started by the command
/// (or by "Teach Timings" when `byButton`), each figure taking `ms`; the
/// run's result dialog with every figure checked.
TeachResultDialog *flyByControls(Rig &rig, qint64 ms, bool byButton = false)
{
    const QList<TeachResultDialog *> before = rig.w->findChildren<TeachResultDialog *>();
    if (byButton)
        rig.w->teachTimingsButton()->click();
    else
        rig.handsFree.run(Command::TeachStartStop);
    for (int i = 0; i < 4; ++i) {
        rig.now += ms;
        rig.handsFree.run(Command::TeachTap);
    }
    TeachResultDialog *result = nullptr;
    (void)QTest::qWaitFor([&] {
        for (TeachResultDialog *d : rig.w->findChildren<TeachResultDialog *>()) {
            if (!before.contains(d) && d->isVisible())
                result = d;
        }
        return result != nullptr;
    });
    if (result) {
        for (int row = 0; row < result->table()->rowCount(); ++row)
            result->table()->item(row, 0)->setCheckState(Qt::Checked);
    }
    return result;
}
} // namespace

// A result left open while the pilot flies again saves the run it shows;
// the newest is saved by Teach-in start/stop, without a box or the mouse.
void TestHandsFree::eachResultSavesItsOwnRun()
{
    Rig rig;
    rig.choosePattern(QStringLiteral("Pilot's Warm-up"));
    QPointer<TeachResultDialog> first = flyByControls(rig, 2000);
    QVERIFY(first);
    // While a result is open the command saves it: the next run is started with the button.
    QPointer<TeachResultDialog> second = flyByControls(rig, 5000, true);
    QVERIFY(second && second != first);
    QVERIFY(first->isVisible());

    first->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
    QCOMPARE(rig.durations(), (QVariantList{2.0, 2.0, 2.0, 2.0}));
    QTRY_VERIFY(!first);

    rig.handsFree.run(Command::TeachStartStop);
    QCOMPARE(rig.durations(), (QVariantList{5.0, 5.0, 5.0, 5.0}));
    QTRY_VERIFY(!second);
    QCOMPARE(rig.voiceLog->spoken.last(), QStringLiteral("Timings saved"));
    QVERIFY(rig.boxes.boxes.isEmpty());
    // With no result open, the command starts a run again.
    rig.handsFree.run(Command::TeachStartStop);
    QCOMPARE(int(rig.w->caller().commands().state().mode), int(CallingState::Mode::Teaching));

    // A result whose pattern has gone saves nothing and says why.
    rig.handsFree.run(Command::CallReset);
    QPointer<TeachResultDialog> third = flyByControls(rig, 3000, true);
    QVERIFY(third);
    rig.w->caller().choosePattern(QStringLiteral("All Patterns"));
    rig.handsFree.run(Command::TeachStartStop);
    QVERIFY(third && third->isVisible());
    QVERIFY2(rig.voiceLog->spoken.last().startsWith(QStringLiteral("The timings could not be saved")),
             qPrintable(rig.voiceLog->spoken.last()));
    QCOMPARE(rig.durations(), (QVariantList{5.0, 5.0, 5.0, 5.0}));
    QVERIFY(rig.boxes.boxes.isEmpty());
}

// Times far off the stored ones start unticked: the command then saves
// nothing, says so instead of "Timings saved", and keeps the result open.
void TestHandsFree::resultWithNothingTickedIsKept()
{
    Rig rig;
    rig.choosePattern(QStringLiteral("Pilot's Warm-up"));
    QPointer<TeachResultDialog> result = flyByControls(rig, 1000);
    QVERIFY(result);
    for (int row = 0; row < result->table()->rowCount(); ++row)
        result->table()->item(row, 0)->setCheckState(Qt::Unchecked);
    rig.handsFree.run(Command::TeachStartStop);
    QCOMPARE(rig.voiceLog->spoken.last(), QStringLiteral("Nothing saved: no figure is ticked"));
    QCOMPARE(rig.w->caller().commands().state().statusText,
             QStringLiteral("Nothing saved: no figure is ticked"));
    QVERIFY(result && result->isVisible());
    QCOMPARE(rig.durations(), (QVariantList{5.0, 8.0, 6.0, 10.0}));
    QVERIFY(rig.boxes.boxes.isEmpty());
    // Ticked, the same command saves it.
    result->table()->item(0, 0)->setCheckState(Qt::Checked);
    rig.handsFree.run(Command::TeachStartStop);
    QCOMPARE(rig.durations(), (QVariantList{1.0, 8.0, 6.0, 10.0}));
    QCOMPARE(rig.voiceLog->spoken.last(), QStringLiteral("Timings saved"));
}

void TestHandsFree::runTaughtAwayFromNormalSpeed_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<double>("stored");
    QTest::newRow("+50 %") << 50 << 8.0;
    QTest::newRow("-50 %") << -50 << 2.667;
    QTest::newRow("+30 %") << 30 << 5.715;
}

// Flown at 4 s a figure with the slider away from 0: stored so that calling
// at that same slider place calls every 4 s again.
void TestHandsFree::runTaughtAwayFromNormalSpeed()
{
    QFETCH(int, speed);
    QFETCH(double, stored);
    Rig rig;
    rig.choosePattern(QStringLiteral("Pilot's Warm-up"));
    auto *slider = rig.child<QScrollBar>("HScroll1");
    slider->setValue(speed);
    QPointer<TeachResultDialog> result = flyByControls(rig, 4000);
    QVERIFY(result);
    auto *note = result->findChild<QLabel *>(QStringLiteral("lblTeachSpeed"));
    QVERIFY(note);
    QVERIFY2(note->text().contains(QString::number(speed)), qPrintable(note->text()));
    QCOMPARE(result->table()->item(0, 2)->text(), QStringLiteral("4"));
    rig.handsFree.run(Command::TeachStartStop);
    QTRY_VERIFY(!result);
    for (const QVariant &d : rig.durations())
        QCOMPARE(d.toDouble(), stored);

    // Calling at the same slider place: a call every 4 s, as flown (from the
    // second figure on: the first is called at the schedule's first second).
    rig.handsFree.run(Command::CallStartStop);
    QVERIFY(rig.w->caller().engine().isCalling());
    DataSource &steps = rig.w->caller().steps();
    const int column = steps.fieldIndex(QStringLiteral("Var_Start_Sec"));
    QList<int> gaps;
    for (int row = 2; row < steps.rowCount(); ++row)
        gaps << int(steps.value(row, column).toDouble() - steps.value(row - 1, column).toDouble());
    QCOMPARE(gaps, (QList<int>{4, 4}));
}

// The pilot's Stop during a run ends it after the figures flown so far, and
// those can be saved; the rest keep their times.
void TestHandsFree::teachStartStopEndsTheRunWithTheFiguresFlown()
{
    Rig rig;
    rig.choosePattern(QStringLiteral("Pilot's Warm-up"));
    rig.handsFree.run(Command::TeachStartStop);
    for (const qint64 ms : {7000, 8000}) {
        rig.now += ms;
        rig.handsFree.run(Command::TeachTap);
    }
    rig.handsFree.run(Command::TeachStartStop);
    TeachResultDialog *result = nullptr;
    QTRY_VERIFY((result = rig.w->findChild<TeachResultDialog *>()) && result->isVisible());
    QCOMPARE(result->table()->rowCount(), 2);
    QCOMPARE(result->chosen(), (QVector<bool>{true, false}));
    rig.handsFree.run(Command::TeachStartStop);
    QCOMPARE(rig.durations(), (QVariantList{7.0, 8.0, 6.0, 10.0}));
    QVERIFY(rig.boxes.boxes.isEmpty());
}

void TestHandsFree::nextAndPreviousPattern_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QList<Command>>("commands");
    QTest::addColumn<QStringList>("heard");
    const Command next = Command::NextPattern, previous = Command::PreviousPattern;
    // The drop-down lists Alpha, Pilot's Warm-up, Zulu after "All Patterns".
    QTest::newRow("none chosen: next")
        << QString() << QList<Command>{next, next} << QStringList{"Alpha", "Pilot's Warm-up"};
    QTest::newRow("none chosen: previous") << QString() << QList<Command>{previous} << QStringList{"Zulu"};
    QTest::newRow("all patterns: next") << "All Patterns" << QList<Command>{next} << QStringList{"Alpha"};
    QTest::newRow("round at the end") << "Zulu" << QList<Command>{next, previous, previous}
                                      << QStringList{"Alpha", "Zulu", "Pilot's Warm-up"};
}

// The neighbouring pattern is chosen as a click would choose it, and named.
void TestHandsFree::nextAndPreviousPattern()
{
    QFETCH(QString, chosen);
    QFETCH(QList<Command>, commands);
    QFETCH(QStringList, heard);
    Rig rig;
    for (const QString &name : {QStringLiteral("Zulu"), QStringLiteral("Alpha")})
        rig.db->addSteps({{name, 1, 4.0, name + QStringLiteral(" loop"), 11}});
    rig.w->reloadDatabase();
    if (!chosen.isEmpty())
        rig.choosePattern(chosen);
    for (Command c : commands)
        rig.handsFree.run(c);
    QCOMPARE(rig.voiceLog->spoken, heard);
    QCOMPARE(rig.w->caller().loadedChoice(), heard.last());
    QCOMPARE(rig.w->patternChoice(), heard.last());
    QCOMPARE(rig.w->caller().steps().rowCount(), heard.last() == QLatin1String("Pilot's Warm-up") ? 4 : 1);
    QVERIFY(rig.boxes.boxes.isEmpty());
}

// The caller window opens with the pattern chosen when it closed.
void TestHandsFree::lastPatternChosenAtTheNextOpening()
{
    Rig rig;
    rig.db->addSteps({{QStringLiteral("Alpha"), 1, 4.0, QStringLiteral("Spin"), 11}});
    rig.w->reloadDatabase();
    rig.handsFree.run(Command::NextPattern);
    QCOMPARE(rig.w->caller().loadedChoice(), QStringLiteral("Alpha"));
    rig.closeWindow();
    rig.open([&rig](PatternWindow &window) { rig.handsFree.attachPattern(&window); });
    QCOMPARE(rig.w->patternChoice(), QStringLiteral("Alpha"));
    QCOMPARE(rig.w->caller().loadedChoice(), QStringLiteral("Alpha"));
    QCOMPARE(rig.w->caller().steps().rowCount(), 1);
    // Start/Stop calls it at once, without choosing it again.
    rig.handsFree.run(Command::CallStartStop);
    rig.w->caller().commands().tick();
    QCOMPARE(rig.voiceLog->spoken.value(0), QStringLiteral("Spin"));
}

// A practice session from the controls alone: the pattern flown to its end,
// back to the third figure, practised, continued to the end, the next
// pattern chosen, its first figure taught and saved. No box, and voice,
// state and grid agree at every step.
void TestHandsFree::practiceSessionWithoutTheMouse()
{
    Rig rig;
    rig.db->addSteps({{QStringLiteral("Zulu"), 1, 4.0, QStringLiteral("Spin"), 11},
                      {QStringLiteral("Zulu"), 2, 6.0, QStringLiteral("Snap"), 12}});
    rig.w->reloadDatabase();
    rig.state.followedBy = false;
    CallingCommands &commands = rig.w->caller().commands();
    auto heard = [&rig] { return rig.voiceLog->spoken.isEmpty() ? QString() : rig.voiceLog->spoken.last(); };
    auto ticks = [&commands](int n) {
        for (int i = 0; i < n; ++i)
            commands.tick();
    };

    rig.handsFree.run(Command::NextPattern);
    QCOMPARE(heard(), QStringLiteral("Pilot's Warm-up"));
    rig.handsFree.run(Command::CallStartStop);
    ticks(20); // Loop, Roll, Stall turn, Landing at 1, 6, 14, 20
    QCOMPARE(heard(), QStringLiteral("Landing"));
    QVERIFY(commands.state().finished);
    QCOMPARE(commands.state().finishedRow, 3);

    rig.handsFree.run(Command::StepBack);
    QCOMPARE(heard(), QStringLiteral("Stall turn"));
    rig.handsFree.run(Command::Practise);
    QCOMPARE(int(commands.state().mode), int(CallingState::Mode::Practising));
    rig.handsFree.run(Command::Practise);
    QCOMPARE(int(commands.state().mode), int(CallingState::Mode::Idle));

    rig.handsFree.run(Command::Continue);
    QCOMPARE(heard(), QStringLiteral("Landing"));
    QCOMPARE(commands.state().finishedRow, 3);
    QCOMPARE(rig.w->caller().steps().currentRow(), 0); // the rows back at the first, as after any end

    rig.handsFree.run(Command::NextPattern);
    QCOMPARE(heard(), QStringLiteral("Zulu"));
    rig.handsFree.run(Command::TeachStartStop);
    QCOMPARE(heard(), QStringLiteral("Spin"));
    rig.now += 5000;
    rig.handsFree.run(Command::TeachTap);
    QCOMPARE(heard(), QStringLiteral("Snap"));
    rig.handsFree.run(Command::TeachStartStop); // the run ends after the figure flown
    TeachResultDialog *result = nullptr;
    QTRY_VERIFY((result = rig.w->findChild<TeachResultDialog *>()) && result->isVisible());
    rig.handsFree.run(Command::TeachStartStop); // and is saved
    QCOMPARE(heard(), QStringLiteral("Timings saved"));
    QCOMPARE(rig.db->column(QStringLiteral("Duration"), QStringLiteral("Pattern = 'Zulu'")),
             (QVariantList{5.0, 6.0}));
    QCOMPARE(rig.durations(), (QVariantList{5.0, 8.0, 6.0, 10.0}));
    QVERIFY(rig.boxes.boxes.isEmpty());
}

QTEST_MAIN(TestHandsFree)
#include "tst_handsfree.moc"
