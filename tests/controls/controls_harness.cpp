// Shows the Controls dialog (with a virtual transmitter, one switch held on)
// or the teach-in result dialog, for a look and the manual's screenshots.
// Usage: controls_harness controls|teach <folder> [set]
// ("set": the dialog waits for the Step Back key, as after its "Set").
#include "controlsdialog.h"
#include "controlshub.h"
#include "teachresultdialog.h"
#include "virtualradio.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <SDL.h>

using namespace vantoro::controls;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("teach")) {
        TeachResultDialog dialog(QStringLiteral("P-27 Pattern"),
                                 {{0, QStringLiteral("Take off"), 10.0, 10},
                                  {1, QStringLiteral("Reverse Cuban Eight"), 12.0, 14},
                                  {2, QStringLiteral("Stall Turn"), 10.0, 9},
                                  {3, QStringLiteral("Humpty Bump"), 11.0, 11},
                                  {4, QStringLiteral("Three Turn Spin"), 12.0, 15},
                                  {5, QStringLiteral("Landing"), 15.0, 17}});
        dialog.show();
        return app.exec();
    }
    const QString file = QDir(args.value(2, QDir::tempPath())).filePath(Bindings::fileName());
    Bindings b;
    b.setKey(Command::TimerStartStop, QKeySequence(QStringLiteral("Ctrl+Alt+T")));
    b.setKey(Command::CallStartStop, QKeySequence(QStringLiteral("Ctrl+Alt+C")));
    b.setKey(Command::RepeatLast, QKeySequence(QStringLiteral("Ctrl+Alt+R")));
    b.setSwitch(Command::TimerStartStop, *SwitchInput::parse(QStringLiteral("button 0")));
    b.setSwitch(Command::CallStartStop, *SwitchInput::parse(QStringLiteral("axis 4 > 0.5")));
    b.setSwitch(Command::CallReset, *SwitchInput::parse(QStringLiteral("axis 4 < -0.5")));
    b.setSwitch(Command::StepBack, *SwitchInput::parse(QStringLiteral("axis 5 < -0.5")));
    b.setSwitch(Command::StepForward, *SwitchInput::parse(QStringLiteral("axis 5 > 0.5")));
    b.setSwitch(Command::TeachTap, *SwitchInput::parse(QStringLiteral("button 1")));
    b.save(file);
    ControlsHub hub(file);

    vantoro::test::VirtualRadio radio("RC Transmitter USB Joystick", 8, 4);
    ControlsDialog dialog(hub);
    dialog.show();
    if (args.value(3) == QLatin1String("set")) {
        // The switches rest in the middle, so that the dialog goes on waiting.
        radio.axis(4, 0);
        radio.axis(5, 0);
        QTimer::singleShot(1000, &dialog, [&dialog] { dialog.startSetting(Command::StepBack); });
        return app.exec();
    }
    // The call switch flicked up: its light goes on.
    radio.axis(5, 0);
    QTimer::singleShot(300, [&radio] { radio.axis(4, 32767); });
    return app.exec();
}
