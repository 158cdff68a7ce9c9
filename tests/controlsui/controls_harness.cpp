// Shows the Controls dialog (with a virtual transmitter, one switch held on)
// or the teach-in result dialog, for a look and the manual's screenshots.
// Usage: controls_harness controls|teach <folder> [set]
// ("set": the dialog waits for the Step Back key, as after its "Set").
#include "controls/controlshub.h"
#include "controlsui/controlsdialog.h"
#include "controlsui/teachresultdialog.h"
#include "virtualradio.h"

#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <SDL.h>

using namespace vantoro::controls;
using namespace vantoro::controlscore;
using namespace vantoro::controlsui;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("teach")) {
        // The first figures of a starter schedule as the build ships it, so the
        // picture shows what a pilot flies.
        const QString pattern = QStringLiteral("F3A P-27 (2026-27)");
        QVector<TaughtFigure> figures;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("starter"));
            db.setDatabaseName(
                QDir(app.applicationDirPath()).filePath(QStringLiteral("../bin/Pattern List.MDB")));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (db.open()) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("SELECT Text_Spoken, Duration FROM Pattern_List WHERE Pattern = ? "
                                         "ORDER BY Step LIMIT 6"));
                q.addBindValue(pattern);
                // Flown a little faster or slower; the fifth with a missed tap.
                const int offsets[] = {2, -3, 1, 0, 25, -2};
                q.exec();
                for (int i = 0; q.next(); ++i) {
                    const double stored = q.value(1).toDouble();
                    const int measured = int(stored) + offsets[i % 6];
                    figures.append(
                        TaughtFigure{i, q.value(0).toString(), stored, measured, double(measured)});
                }
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("starter"));
        TeachResultDialog dialog(pattern, figures);
        dialog.show();
        return app.exec();
    }
    const QString file = QDir(args.value(2, QDir::tempPath())).filePath(Bindings::fileName());
    Bindings b;
    b.setKey(Command::TimerStartStop, QKeySequence(QStringLiteral("Ctrl+Alt+T")));
    b.setKey(Command::CallStartStop, QKeySequence(QStringLiteral("Ctrl+Alt+C")));
    b.setKey(Command::RepeatLast, QKeySequence(QStringLiteral("Ctrl+Alt+R")));
    b.setKey(Command::NextPattern, QKeySequence(QStringLiteral("Ctrl+Alt+N")));
    b.setKey(Command::PreviousPattern, QKeySequence(QStringLiteral("Ctrl+Alt+P")));
    b.setSwitch(Command::TimerStartStop, *SwitchInput::parse(QStringLiteral("button 0")));
    b.setSwitch(Command::CallStartStop, *SwitchInput::parse(QStringLiteral("axis 4 > 0.5")));
    b.setSwitch(Command::CallReset, *SwitchInput::parse(QStringLiteral("axis 4 < -0.5")));
    b.setSwitch(Command::StepBack, *SwitchInput::parse(QStringLiteral("axis 5 < -0.5")));
    b.setSwitch(Command::StepForward, *SwitchInput::parse(QStringLiteral("axis 5 > 0.5")));
    b.setSwitch(Command::TeachTap, *SwitchInput::parse(QStringLiteral("button 1")));
    b.setSwitch(Command::Continue, *SwitchInput::parse(QStringLiteral("button 2")));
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
