// Opens the call board over a pattern database while calling, for a look by
// hand and for screenshots (not a test). The tick is driven here: the board
// shows the pattern after the given number of seconds and stays there.
//
//   callboard_harness <database> <pattern> [seconds] [width height] [dark] [mirror]
#include "callboard/callboard.h"
#include "core/monotonicticker.h"
#include "patterncore/callingcommands.h"
#include "patterncore/patterncaller.h"

#include <QApplication>
#include <QCheckBox>
#include <QTemporaryDir>
#include <cstdio>

using namespace vantoro;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(
            stderr,
            "usage: callboard_harness <database> <pattern> [seconds] [width height] [dark] [mirror]\n");
        return 2;
    }
    // The board's settings file goes to a folder of its own.
    QTemporaryDir home;
    qputenv("VANTORO_HOME", home.path().toLocal8Bit());

    AppState state;
    PatternCaller caller(state);
    caller.tickTimer()->stop();
    caller.open(args[1], [](const patternerror::Failure &f) {
        std::fprintf(stderr, "%s\n", qPrintable(f.message()));
    });
    if (!caller.choosePattern(args[2]))
        return 1;
    CallBoard board(caller);
    board.load();
    if (args.size() >= 6)
        board.resize(args[4].toInt(), args[5].toInt());
    if (args.contains(QStringLiteral("dark")))
        board.findChild<QCheckBox *>(QStringLiteral("chkBoardDark"))->setChecked(true);
    if (args.contains(QStringLiteral("mirror")))
        board.setMirrorDiagrams(true);
    board.move(0, 0);
    board.show();
    caller.commands().startStop(args[2], 0);
    for (int s = args.size() >= 4 ? args[3].toInt() : 0; s > 0; --s)
        caller.commands().tick();
    return app.exec();
}
