// Opening the pattern caller window and choosing a pattern, over databases
// of 10,000 and 100,000 steps (100 steps per pattern).
// Goals: load under 300 ms and a selection under 50 ms at 10,000 steps.
#include "benchsupport.h"
#include "core/programfolder.h"
#include "pattern/patternwindow.h"
#include "patterncore/datasource.h"
#include "patterncore/patterncaller.h"
#include "patterncore/patternselection.h"

#include <QApplication>
#include <QTemporaryDir>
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
    NoProgramWindows windows;
    std::printf("%-8s %-28s %10s %10s\n", "steps", "operation", "median ms", "max ms");
    for (int steps : {10000, 100000}) {
        QTemporaryDir dir;
        // Each size gets a folder of its own, so the variable must be set anew and the program
        // folder reset before this pass makes its database and windows.
        qputenv("VANTORO_HOME", dir.path().toLocal8Bit());
        ProgramFolder::reset();
        bench::makeDatabase(dir.path(), steps / 100, 100);
        for (qint16 speed : {qint16(0), qint16(20)}) {
            // A fresh state for each speed, so nothing a window changed in it carries over to the
            // next case.
            AppState state;
            state.speedPercent = speed;
            // Each run covers a window's whole life: construction, load() and destruction. The
            // window is never shown, so painting is not in the figure.
            const auto load = bench::measure(5, [&] {
                auto *w =
                    new PatternWindow(state, windows, [] { return std::make_unique<bench::SilentVoice>(); });
                w->load();
                delete w;
            });
            std::printf("%-8d %-28s %10.1f %10.1f\n", steps,
                        speed ? "window load (speed 20%)" : "window load (speed 0%)", load.median, load.max);
        }
        AppState state;
        PatternWindow w(state, windows, [] { return std::make_unique<bench::SilentVoice>(); });
        w.load();
        int n = 0;
        // The counter moves on with each run, so no run chooses the pattern already selected: run
        // 8 takes "Pattern 0007". The remainder keeps the number within the patterns made, 100 of
        // them at 10,000 steps.
        const auto one = bench::measure(21, [&] {
            selection::selectPattern(
                w.caller().steps(),
                QStringLiteral("Pattern %1").arg(n++ % (steps / 100), 4, 10, QLatin1Char('0')));
        });
        std::printf("%-8d %-28s %10.1f %10.1f\n", steps, "choose one pattern", one.median, one.max);
        // Unlike the runs above, each of these repeats the same selection, over every step in the
        // database.
        const auto all =
            bench::measure(5, [&] { selection::selectPattern(w.caller().steps(), selection::AllPatterns); });
        std::printf("%-8d %-28s %10.1f %10.1f\n", steps, "choose All Patterns", all.median, all.max);
    }
    return 0;
}
