/*
 * Tests the Controls and teach-in result dialogs through their real widgets. Buttons are found by
 * object name and clicked, keys and joystick movements are simulated, and the outcome is read from
 * the dialog, from the hub's bindings and from the bytes of the bindings file. Each test builds
 * its own temporary folder, then the hub on a file in it, then the dialog on the hub, so nothing
 * carries over between tests. Where a test needs an existing file, it writes it before the hub is
 * made.
 */
#include "controls/controlshub.h"
#include "controlsui/controlsdialog.h"
#include "controlsui/teachresultdialog.h"
#include "filesizelimit.h"
#include "testsupport.h"
#include "virtualradio.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <SDL.h>
#include <optional>

using namespace vantoro::controls;
using namespace vantoro::test;

/// The Controls dialog over a hub whose file lies in a temporary folder,
/// without an X server (no global keys) and with SDL's virtual joystick.
class TestControlsDialog : public QObject
{
    Q_OBJECT

private slots:
    void setKeyAndCancel();
    void keyHeldElsewhereIsExplained();
    void fullDiskKeepsTheFileAndSaysSo();
    void setSwitchLightsAndDevices();
    void teachResultChoice();
};

// Walks one command through waiting, cancelling, taking a key that another command holds, and
// clearing. The starting file already gives Ctrl+R to Timer Reset, so the later click on Announce
// meets a real conflict.
void TestControlsDialog::setKeyAndCancel()
{
    TempProgramFolder dir;
    dir.write(Bindings::fileName(), "[Keys]\nTimerReset=Ctrl+R\nFuture=Ctrl+F\n");
    ControlsHub hub(dir.file(Bindings::fileName()));
    ControlsDialog dialog(hub);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // Without an X server the dialog says plainly that keys cannot work.
    auto *status = dialog.findChild<QLabel *>(QStringLiteral("lblKeyStatus"));
    QVERIFY(status->isVisible());
    QVERIFY2(status->text().contains(QStringLiteral("Transmitter switches still work")),
             qPrintable(status->text()));

    dialog.findChild<QPushButton *>(QStringLiteral("cmdSetAnnounce"))->click();
    // The waiting row is the number of the command being set, and -1 when the dialog waits for
    // nothing.
    QCOMPARE(dialog.waitingRow(), int(Command::Announce));
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("lblPrompt"))->text().contains("move the switch now"));
    QTest::keyClick(&dialog, Qt::Key_Control); // a modifier alone is no key yet
    QCOMPARE(dialog.waitingRow(), int(Command::Announce));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.waitingRow(), -1);
    QVERIFY(dialog.isVisible()); // Esc cancelled the waiting, not the dialog
    // Escape ends the waiting and must not itself end up as the key for Announce.
    QVERIFY(hub.bindings().key(Command::Announce).isEmpty());

    // Ctrl+R moves from Timer Reset to Announce; the unknown entry stays.
    dialog.findChild<QPushButton *>(QStringLiteral("cmdSetAnnounce"))->click();
    QTest::keyClick(&dialog, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(dialog.waitingRow(), -1);
    QCOMPARE(hub.bindings().key(Command::Announce), QKeySequence(QStringLiteral("Ctrl+R")));
    QVERIFY(hub.bindings().key(Command::TimerReset).isEmpty());
    const QByteArray file = dir.read(Bindings::fileName());
    // The file began with bare line feeds; the saved Announce line ends in CR LF. The old
    // TimerReset entry has to be gone, or the same key would stand for two commands at the next
    // start.
    QVERIFY2(file.contains("Announce=Ctrl+R\r\n") && file.contains("Future=Ctrl+F") &&
                 !file.contains("TimerReset="),
             file.constData());

    dialog.findChild<QPushButton *>(QStringLiteral("cmdClearAnnounce"))->click();
    QVERIFY(hub.bindings().isEmpty());
    // Clearing reaches the file at once, with no separate save step.
    QVERIFY(!dir.read(Bindings::fileName()).contains("Announce="));
}

// When a combination is held by another program, the dialog sees only the modifiers go down. After
// HeldKeyHintMs without a full key it shows a hint, and this test checks that the hint comes
// neither too early nor after the waiting has ended.
void TestControlsDialog::keyHeldElsewhereIsExplained()
{
    TempProgramFolder dir;
    ControlsHub hub(dir.file(Bindings::fileName()));
    ControlsDialog dialog(hub);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *hint = dialog.findChild<QLabel *>(QStringLiteral("lblHeldKey"));
    QVERIFY(hint && !hint->isVisible());

    // The clock starts before the waiting does, so the measured time can't come out shorter than
    // the dialog's own delay.
    QElapsedTimer waited;
    waited.start();
    dialog.startSetting(Command::StepBack);
    // Ctrl and Alt come, the Left that the desktop keeps never does.
    QTest::keyPress(&dialog, Qt::Key_Control);
    QTest::keyPress(&dialog, Qt::Key_Alt, Qt::ControlModifier);
    QVERIFY(!hint->isVisible());
    // The extra 3 seconds are slack for a slow machine; the lower limit is checked separately
    // below.
    QTRY_VERIFY_WITH_TIMEOUT(hint->isVisible(), ControlsDialog::HeldKeyHintMs + 3000);
    // (A coarse timer may fire up to 5 % early.)
    QVERIFY2(waited.elapsed() >= ControlsDialog::HeldKeyHintMs * 9 / 10,
             qPrintable(QString::number(waited.elapsed())));
    QVERIFY2(hint->text().contains(QStringLiteral("desktop or another program holds")),
             qPrintable(hint->text()));
    QTest::keyRelease(&dialog, Qt::Key_Alt, Qt::ControlModifier);
    QTest::keyRelease(&dialog, Qt::Key_Control);

    // It goes on waiting: another key is taken and the hint goes.
    QCOMPARE(dialog.waitingRow(), int(Command::StepBack));
    QTest::keyClick(&dialog, Qt::Key_PageUp, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(dialog.waitingRow(), -1);
    QCOMPARE(hub.bindings().key(Command::StepBack), QKeySequence(QStringLiteral("Ctrl+Alt+PgUp")));
    QVERIFY(!hint->isVisible());

    // Cancelled before the time is up: no hint later.
    dialog.startSetting(Command::StepForward);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // Waits 300 ms past the moment the hint would have been due, so a timer left running by the
    // cancel would show itself here.
    QTest::qWait(ControlsDialog::HeldKeyHintMs + 300);
    QVERIFY(!hint->isVisible());
}

// A save that fails must leave the old file byte for byte, tell the user which file it was, and
// keep the new binding in memory for the next save.
void TestControlsDialog::fullDiskKeepsTheFileAndSaysSo()
{
#ifdef Q_OS_UNIX
    TempProgramFolder dir;
    // The comment holds an e acute as the single byte E9, which is not valid UTF-8 here. The
    // successful save at the end writes it as the two bytes C3 A9, so the text survives the change
    // of encoding.
    const QByteArray old = "; R\xe9glages\r\n[Keys]\r\nTimerStartStop=F7\r\n";
    dir.write(Bindings::fileName(), old);
    ControlsHub hub(dir.file(Bindings::fileName()));
    ControlsDialog dialog(hub);
    dialog.show();
    // Must exist before the failing save, so that the message it brings up is recorded.
    MessageBoxRecorder boxes;

    dialog.findChild<QPushButton *>(QStringLiteral("cmdSetAnnounce"))->click();
    {
        // No file may grow past 0 bytes while this object lives. The block ends it right after the
        // key press, so the later save has room again.
        const FileSizeLimit disk{0};
        QVERIFY(disk.isSet());
        QTest::keyClick(&dialog, Qt::Key_F5);
    }
    // The waiting ends although the save failed: F5 counts as taken, and only the file lags
    // behind.
    QCOMPARE(dialog.waitingRow(), -1);
    QCOMPARE(dir.read(Bindings::fileName()), old);
    QCOMPARE(boxes.boxes.size(), 1);
    const QString text = boxes.boxes.first().text;
    QVERIFY2(text.contains(QDir::toNativeSeparators(dir.file(Bindings::fileName()))) &&
                 text.contains(QStringLiteral("could not be saved")),
             qPrintable(text));

    // With room again the next change writes every binding, the earlier ones included.
    dialog.findChild<QPushButton *>(QStringLiteral("cmdSetRepeatLast"))->click();
    QTest::keyClick(&dialog, Qt::Key_F6);
    QCOMPARE(boxes.boxes.size(), 1);
    const QByteArray now = dir.read(Bindings::fileName());
    // F7 comes from the original file, F5 from the failed save and F6 from this one, which shows
    // that a save writes the whole set and not just the latest change.
    QVERIFY2(now.contains("TimerStartStop=F7\r\n") && now.contains("Announce=F5\r\n") &&
                 now.contains("RepeatLast=F6\r\n") && now.contains("; R\xc3\xa9glages\r\n"),
             now.constData());
#else
    QSKIP("needs a file size limit");
#endif
}

void TestControlsDialog::setSwitchLightsAndDevices()
{
    TempProgramFolder dir;
    ControlsHub hub(dir.file(Bindings::fileName()));
    ControlsDialog dialog(hub);
    dialog.show();

    // Held in an optional so that reset() can unplug the device while the dialog stays open.
    std::optional<VirtualRadio> radio;
    radio.emplace("Dialog Radio", 4, 2);
    QVERIFY2(radio->joystick, SDL_GetError());

    // The list shows the connected device by its name.
    QComboBox *devices = dialog.deviceChoice();
    QTRY_VERIFY(devices->findText(QStringLiteral("Dialog Radio")) >= 0);

    dialog.findChild<QPushButton *>(QStringLiteral("cmdSetCallStartStop"))->click();
    // Full deflection to the negative side, about -1 on a scale from -1 to 1. That is beyond half
    // way, so the dialog stores "axis 3 < -0.5".
    radio->axis(3, -32768);
    // The movement arrives through the event loop, so the result is polled for and not read at
    // once.
    QTRY_COMPARE(dialog.waitingRow(), -1);
    QCOMPARE(hub.bindings().switchInput(Command::CallStartStop).text(), QStringLiteral("axis 3 < -0.5"));

    // The light follows the switch.
    QLabel *light = dialog.findChild<QLabel *>(QStringLiteral("lblActiveCallStartStop"));
    QTRY_VERIFY(light->property("lit").toBool());
    radio->axis(3, 0);
    QTRY_VERIFY(!light->property("lit").toBool());

    // Choosing the device by name stores it.
    devices->setCurrentIndex(devices->findText(QStringLiteral("Dialog Radio")));
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the test
    // emits it by hand.
    emit devices->activated(devices->currentIndex());
    QCOMPARE(hub.bindings().device(), QStringLiteral("Dialog Radio"));
    QVERIFY(dir.read(Bindings::fileName()).contains("Device=Dialog Radio"));

    radio.reset();
    // The chosen device stays in the list after it is unplugged, marked as not connected, so the
    // choice remains visible.
    QTRY_VERIFY(devices->findText(QStringLiteral("Dialog Radio (not connected)")) >= 0);
}

void TestControlsDialog::teachResultChoice()
{
    // The last three values are the stored time, the rounded time and the exact one. Loop went
    // from 5 to 7, Roll stayed at 8, and the third figure has no stored time, which the table
    // shows as "-".
    TeachResultDialog dialog(QStringLiteral("P-27"), {{0, QStringLiteral("Loop"), 5.0, 7, 7},
                                                      {1, QStringLiteral("Roll"), 8.0, 8, 8},
                                                      {2, QString(), std::nullopt, 3, 3}});
    QTableWidget *table = dialog.table();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("5"));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("7"));
    QCOMPARE(table->item(2, 1)->text(), QStringLiteral("-"));
    // Checked where the time changed.
    QCOMPARE(dialog.chosen(), (QVector<bool>{true, false, true}));
    // chosen() follows the check boxes, so unticking the third row alone changes its entry.
    table->item(2, 0)->setCheckState(Qt::Unchecked);
    QCOMPARE(dialog.chosen(), (QVector<bool>{true, false, false}));
}

QTEST_MAIN(TestControlsDialog)
#include "tst_controlsdialog.moc"
