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

QTEST_MAIN(TestHandsFree)
#include "tst_handsfree.moc"
