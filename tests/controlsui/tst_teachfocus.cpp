/*
 * Checks that showing the teach-in result beside another window takes neither activation nor
 * keyboard focus from the simulator window, and that a doubtful time starts out unchecked.
 */
#include "controlsui/teachresultdialog.h"
#include "simulatorwindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

using namespace vantoro::controls;

// The teach-in result comes up while the simulator has the keyboard.
class TestTeachFocus : public QObject
{
    Q_OBJECT

private slots:
    void resultLeavesTheFocus()
    {
        vantoro::test::SimulatorWindow simulator;
        QVERIFY(simulator.takeFocus());
        QLineEdit *keys = simulator.keys;

        QWidget pattern;
        pattern.resize(200, 100);
        pattern.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pattern));
        // Showing the pattern window may have made it active, so the simulator is brought back
        // before the dialog appears.
        simulator.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&simulator));

        const QVector<TaughtFigure> figures{
            {0, "Loop", 5.0, 6, 6}, {1, "Roll", 8.0, 17, 17}, {2, "Spin", std::nullopt, 4, 4}};
        TeachResultDialog dialog(QStringLiteral("P"), figures, &pattern);
        dialog.showAside();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // A window manager can hand over the focus late; the pause gives such a change time to
        // happen before the check.
        QTest::qWait(300);
        QCOMPARE(QApplication::activeWindow(), &simulator);
        QCOMPARE(QApplication::focusWidget(), keys);
        // The time far off its stored one is marked and not offered for saving.
        QCOMPARE(dialog.chosen(), (QVector<bool>{true, false, true}));
        // Roll was stored as 8 and measured as 17, so it gets the mark; Loop, 5 against 6, stays
        // checked.
        QCOMPARE(dialog.table()->item(1, 2)->text(), QStringLiteral("17 (?)"));
    }
};

QTEST_MAIN(TestTeachFocus)
#include "tst_teachfocus.moc"
