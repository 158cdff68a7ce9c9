#include "controls/joystickreader.h"
#include "virtualradio.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vantoro::controls;
using namespace vantoro::controlscore;
using vantoro::test::VirtualRadio;

/// The reader over SDL's virtual joystick: a transmitter with switches
/// that the test moves.
class TestJoystick : public QObject
{
    Q_OBJECT

private slots:
    void switchesGiveOneCommandPerFlick();
    void setTakesTheNextInput();
    void otherDevicesAreIgnored();
};

void TestJoystick::switchesGiveOneCommandPerFlick()
{
    JoystickReader reader;
    QVERIFY2(reader.isAvailable(), qPrintable(reader.reason()));
    QSignalSpy devices(&reader, &JoystickReader::devicesChanged);
    QSignalSpy commands(&reader, &JoystickReader::commandGiven);

    Bindings b;
    b.setDevice(QStringLiteral("Test Radio"));
    b.setSwitch(Command::TimerStartStop, *SwitchInput::parse(QStringLiteral("button 1")));
    b.setSwitch(Command::CallStartStop, *SwitchInput::parse(QStringLiteral("axis 4 > 0.5")));
    b.setSwitch(Command::StepBack, *SwitchInput::parse(QStringLiteral("axis 4 < -0.5")));
    reader.setBindings(b);

    {
        VirtualRadio radio("Test Radio");
        QVERIFY2(radio.joystick, SDL_GetError());
        QTRY_VERIFY(reader.deviceNames().contains(QStringLiteral("Test Radio")));
        QCOMPARE(reader.activeDevice(), QStringLiteral("Test Radio"));

        // A two-position switch on a button: down and up is one command.
        radio.button(1, true);
        QTRY_COMPARE(commands.count(), 1);
        QVERIFY(reader.isActive(Command::TimerStartStop));
        radio.button(1, false);
        QTRY_VERIFY(!reader.isActive(Command::TimerStartStop));

        // A three-position switch on an axis: up gives one command, back
        // through the middle to down gives the other, once each.
        radio.axis(4, 32767);
        QTRY_VERIFY(reader.isActive(Command::CallStartStop));
        radio.axis(4, 0);
        QTRY_VERIFY(!reader.isActive(Command::CallStartStop));
        radio.axis(4, -32768);
        QTRY_VERIFY(reader.isActive(Command::StepBack));
        radio.axis(4, -30000); // a trembling stick
        QTRY_COMPARE(commands.count(), 3);
        QCOMPARE(commands.at(0).at(0).value<Command>(), Command::TimerStartStop);
        QCOMPARE(commands.at(1).at(0).value<Command>(), Command::CallStartStop);
        QCOMPARE(commands.at(2).at(0).value<Command>(), Command::StepBack);
    }
    // Unplugged: the device leaves the list.
    QTRY_VERIFY(!reader.deviceNames().contains(QStringLiteral("Test Radio")));
    QVERIFY(!reader.isActive(Command::StepBack));
    QCOMPARE(commands.count(), 3);
}

void TestJoystick::setTakesTheNextInput()
{
    JoystickReader reader;
    QSignalSpy commands(&reader, &JoystickReader::commandGiven);
    QSignalSpy captured(&reader, &JoystickReader::captured);
    Bindings b;
    b.setSwitch(Command::TimerReset, *SwitchInput::parse(QStringLiteral("button 0")));
    reader.setBindings(b);
    VirtualRadio radio("Capture Radio");
    QVERIFY(radio.joystick);
    radio.axis(2, -32768); // a switch resting at one end
    QTRY_VERIFY(reader.deviceNames().contains(QStringLiteral("Capture Radio")));
    QTRY_COMPARE(SDL_JoystickGetAxis(radio.joystick, 2), Sint16(-32768));
    reader.poll();

    reader.startCapture();
    radio.axis(2, -20000); // small movement: not taken
    radio.axis(2, 32767);
    QTRY_COMPARE(captured.count(), 1);
    QCOMPARE(captured.at(0).at(0).value<SwitchInput>().text(), QStringLiteral("axis 2 > 0.5"));

    reader.startCapture();
    radio.button(0, true); // a bound button while waiting: taken, no command
    QTRY_COMPARE(captured.count(), 2);
    QCOMPARE(captured.at(1).at(0).value<SwitchInput>().text(), QStringLiteral("button 0"));
    radio.button(0, false);
    QTRY_VERIFY(!reader.isActive(Command::TimerReset));
    QCOMPARE(commands.count(), 0);
}

void TestJoystick::otherDevicesAreIgnored()
{
    JoystickReader reader;
    QSignalSpy commands(&reader, &JoystickReader::commandGiven);
    Bindings b;
    b.setDevice(QStringLiteral("Radio B"));
    b.setSwitch(Command::Announce, *SwitchInput::parse(QStringLiteral("button 2")));
    reader.setBindings(b);
    VirtualRadio padA("Gamepad A"), radioB("Radio B");
    QTRY_COMPARE(reader.deviceNames(), (QStringList{"Gamepad A", "Radio B"}));
    padA.button(2, true);
    radioB.button(2, true);
    QTRY_COMPARE(commands.count(), 1);
    QVERIFY(reader.isActive(Command::Announce));
    // Both released and pressed again on the other device: still one command.
    padA.button(2, false);
    padA.button(2, true);
    radioB.button(2, false);
    QTRY_VERIFY(!reader.isActive(Command::Announce));
    QCOMPARE(commands.count(), 1);
}

QTEST_GUILESS_MAIN(TestJoystick)
#include "tst_joystick.moc"
