// Starting a call (computing the schedule) and moving the speed slider
// (rescaling it) on one pattern of 1,000, 10,000 and 100,000 steps, beside a
// naive walk that saves each row in a transaction of its own.
// Goal: under 50 ms at 10,000 steps.
#include "benchsupport.h"
#include "patterncore/callingschedule.h"
#include "patterncore/datasource.h"
#include "patterncore/patternqueries.h"
#include "patterncore/patternselection.h"
#include "patterncore/steprows.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

using namespace vantoro;

namespace {
/// The schedule's start walk as it would be without one transaction: every
/// row saved (and synced to disk) on its own. Walks at most `limit` rows.
int naiveStart(DataSource &steps, int slider, int limit)
{
    const float factor = schedule::speedFactor(slider);
    float running = 1.0f;
    int rows = 0;
    steps.moveFirst();
    while (!steps.atEnd() && rows < limit) {
        steps.edit();
        steps.setField(QStringLiteral("Start_Sec"), std::floor(running));
        steps.setField(QStringLiteral("Var_Start_Sec"), schedule::scaleStartSecond(running, factor));
        steps.update();
        if (const auto d = schedule::numberOf(steps.field(QStringLiteral("Duration"))))
            running = float(double(running) + *d);
        steps.moveNext();
        ++rows;
    }
    steps.moveFirst();
    return rows;
}
/// A start of calling: the steps read from the rows, the schedule over them, stored.
void startCalling(DataSource &steps, int speed)
{
    steprows::storeTimings(steps, schedule::timings(steprows::load(steps), speed));
}

/// A speed change: the steps read from the rows, rescaled, stored.
void changeSpeed(DataSource &steps, int speed)
{
    steprows::storeDueSeconds(steps, schedule::dueSeconds(steprows::load(steps), speed));
}
} // namespace

int main(int argc, char **argv)
{
    bench::prepareWindowBench(); // pictures are painted for the database
    QGuiApplication app(argc, argv);
    // The database lies on the disk the program folder would use, not in memory.
    QTemporaryDir dir(QDir::current().filePath(QStringLiteral("bench-schedule-XXXXXX")));
    std::printf("%-8s %16s %16s %16s %8s\n", "steps", "start ms (cpu)", "slider ms (cpu)", "naive start ms",
                "ratio");
    // --profile N: only the schedule walks at N steps, many times (for a profiler).
    const QStringList args = app.arguments();
    if (const int i = int(args.indexOf(QStringLiteral("--profile"))); i > 0 && i + 1 < args.size()) {
        const int steps = args.at(i + 1).toInt();
        bench::makeDatabase(dir.path(), 1, steps);
        DataSource ds(QStringLiteral("Data1"));
        ds.setDatabaseName(dir.filePath(queries::DatabaseFileName));
        selection::selectPattern(ds, QStringLiteral("Pattern 0000"));
        const auto start = bench::measure(20, [&] { startCalling(ds, 20); });
        const auto rescale = bench::measure(20, [&] { changeSpeed(ds, 10); });
        std::printf("%d steps: start %.1f ms (cpu %.1f), slider %.1f ms (cpu %.1f)\n", steps, start.median,
                    start.cpuMedian, rescale.median, rescale.cpuMedian);
        return 0;
    }
    for (int steps : {1000, 10000, 100000}) {
        bench::makeDatabase(dir.path(), 1, steps);
        DataSource ds(QStringLiteral("Data1"));
        ds.setDatabaseName(dir.filePath(queries::DatabaseFileName));
        selection::selectPattern(ds, QStringLiteral("Pattern 0000"));
        const int runs = steps >= 100000 ? 3 : 7;
        const auto start = bench::measure(runs, [&] { startCalling(ds, 20); });
        int slider = 0;
        const auto rescale = bench::measure(runs, [&] { changeSpeed(ds, (slider++ % 2) ? 10 : -10); });
        // A naive walk of every row takes minutes at the larger sizes: it is
        // timed on at most 1,000 rows and scaled up.
        const int sample = std::min(steps, 1000);
        int walked = 0;
        const auto naive = bench::measure(1, [&] { walked = naiveStart(ds, 20, sample); });
        const double naiveAll = naive.median * steps / std::max(1, walked);
        std::printf("%-8d %7.1f (%6.1f) %7.1f (%6.1f) %15.0f%s %7.0fx\n", steps, start.median,
                    start.cpuMedian, rescale.median, rescale.cpuMedian, naiveAll, walked < steps ? "*" : " ",
                    naiveAll / start.median);
    }
    std::printf("* scaled up from a walk over the first 1,000 rows\n");
    return 0;
}
