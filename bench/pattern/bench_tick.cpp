// The calling tick on the user-interface thread, in the pattern caller window
// with a pattern of 10,000 steps, diagrams and "Followed by" on: every tick
// announces a step (durations of one second), loads both diagrams and
// switches to the diagrams tab. Goal: under 5 ms.
#include "benchsupport.h"
#include "core/monotonicticker.h"
#include "core/programfolder.h"
#include "pattern/patternwindow.h"
#include "patterncore/callingengine.h"
#include "patterncore/datasource.h"
#include "patterncore/patterncaller.h"
#include "patterncore/patternselection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace vantoro;
using namespace vantoro::core;
using namespace vantoro::pattern;
using namespace vantoro::patterncore;
using namespace vantoro::winsvc;

int main(int argc, char **argv)
{
    bench::prepareWindowBench();
    QApplication app(argc, argv);
    bench::refuseMessageBoxes();
    QTemporaryDir dir;
    qputenv("VANTORO_HOME", dir.path().toLocal8Bit());
    ProgramFolder::reset();
    const int steps = 10000;
    bench::makeDatabase(dir.path(), 1, steps);

    AppState state;
    state.showDiagrams = true;
    state.followedBy = true;
    NoProgramWindows windows;
    PatternWindow w(state, windows, [] { return std::make_unique<bench::SilentVoice>(); });
    w.caller().tickTimer()->stop();
    w.load();
    w.show();
    selection::selectPattern(w.caller().steps(), QStringLiteral("Pattern 0000"));
    w.caller().engine().startStopCalling(0);

    int announced = 0;
    QVector<double> ms;
    for (int i = 0; i < 2000; ++i) {
        const int row = w.caller().steps().currentRow();
        QElapsedTimer t;
        t.start();
        w.caller().engine().tick();
        ms.append(double(t.nsecsElapsed()) / 1e6);
        announced += w.caller().steps().currentRow() != row;
        // Painting follows in the event loop, as between real ticks.
        QCoreApplication::processEvents();
    }
    std::sort(ms.begin(), ms.end());
    bench::Timing due;
    due.median = ms.at(ms.size() / 2);
    due.p99 = ms.at(int(ms.size() * 0.99));
    due.max = ms.last();
    // Ticks on which nothing is due: the last step waits for its second.
    w.caller().engine().reset();
    w.caller().engine().startStopCalling(0);
    w.caller().steps().moveTo(steps - 1);
    const auto idle = bench::measure(2000, [&] { w.caller().engine().tick(); });
    std::printf(
        "tick with a step due (%d of 2000 announced, %d steps): median %.2f ms, p99 %.2f ms, max %.2f ms\n",
        announced, steps, due.median, due.p99, due.max);
    std::printf("tick with nothing due: median %.4f ms, max %.3f ms\n", idle.median, idle.max);
    return 0;
}
