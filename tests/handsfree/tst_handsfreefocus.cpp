#include "callboard/callboard.h"
#include "callerrig.h"
#include "handsfree/handsfree.h"
#include "patterncore/callingcommands.h"
#include "patterncore/callingengine.h"
#include "patterncore/patterncaller.h"
#include "simulatorwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::controls;
using namespace vantoro::test;

/// Commands from keys and switches on a real display while the simulator
/// has the keyboard: what the window would put in a box is spoken and shown
/// on the board, and the keyboard stays where it was.
class TestHandsFreeFocus : public QObject
{
    Q_OBJECT

private slots:
    void commandWithoutPatternLeavesTheFocus_data();
    void commandWithoutPatternLeavesTheFocus();
};

void TestHandsFreeFocus::commandWithoutPatternLeavesTheFocus_data()
{
    QTest::addColumn<Command>("command");
    QTest::newRow("Start/Stop") << Command::CallStartStop;
    QTest::newRow("teach-in") << Command::TeachStartStop;
    QTest::newRow("Continue") << Command::Continue;
}

void TestHandsFreeFocus::commandWithoutPatternLeavesTheFocus()
{
    QFETCH(Command, command);
    CallerRig rig;
    HandsFree handsFree;
    rig.makeDatabase();
    rig.open([&](PatternWindow &window) { handsFree.attachPattern(&window); });
    rig.show();
    CallBoard board(rig.w->caller(), rig.w);
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    SimulatorWindow simulator;
    QVERIFY(simulator.takeFocus());

    handsFree.run(command);
    QCOMPARE(rig.voiceLog->spoken.value(0), QStringLiteral("No pattern chosen"));
    QCOMPARE(board.callText(), QStringLiteral("No pattern chosen"));
    QVERIFY(rig.boxes.boxes.isEmpty());
    QVERIFY(!rig.w->caller().engine().isCalling());

    // The pattern chosen by its command is named; calling then starts.
    handsFree.run(Command::NextPattern);
    QCOMPARE(rig.voiceLog->spoken.value(1), QStringLiteral("Pilot's Warm-up"));
    QCOMPARE(board.callText(), QStringLiteral("Pilot's Warm-up"));
    QCOMPARE(rig.child<QComboBox>("Combo1")->currentText(), QStringLiteral("Pilot's Warm-up"));
    handsFree.run(Command::CallStartStop);
    QVERIFY(rig.w->caller().engine().isCalling());

    // Give the window manager time to hand the keyboard to a window that asked for it.
    QTest::qWait(300);
    QCOMPARE(QApplication::activeWindow(), &simulator);
    QCOMPARE(QApplication::focusWidget(), simulator.keys);
    QVERIFY(rig.boxes.boxes.isEmpty());
}

QTEST_MAIN(TestHandsFreeFocus)
#include "tst_handsfreefocus.moc"
