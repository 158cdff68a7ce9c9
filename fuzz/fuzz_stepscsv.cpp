// Steps as CSV: whatever the file holds, reading it ends in steps within the
// import limits or in at most the hundred first problems, each with its line;
// steps that were read are written in a text that reads back as the same
// steps, with no cell that a spreadsheet would run as a formula.
#include "core/contentlimits.h"
#include "exchange/stepscsv.h"
#include "fuzzcheck.h"

using namespace vantoro;
using namespace vantoro::exchange;

namespace {

QString describe(const ExchangeSet &set)
{
    QString out;
    for (const Pattern &p : set.patterns) {
        out += p.name + QLatin1Char('\n');
        for (const Step &s : p.steps)
            out += QStringLiteral("%1|%2|%3|%4|%5\n")
                       .arg(s.step.toString(), s.duration.toString(), s.text.toString(), s.picture.toString())
                       .arg(s.text.isNull());
    }
    return out;
}

bool startsFormula(const QString &cell)
{
    static const QString starts = QStringLiteral("=+-@\t\r");
    return !cell.isEmpty() && starts.contains(cell.front());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    const csv::ReadResult read = csv::fromBytes(bytes);
    const QString input = QString::fromUtf8(bytes);
    if (!read.ok) {
        FUZZ_REQUIRE(!read.problems.isEmpty() && read.problems.size() <= csv::MaxProblems + 1, input);
        for (const QString &problem : read.problems)
            FUZZ_REQUIRE(problem.startsWith(QStringLiteral("line ")) ||
                             problem == QStringLiteral("the file holds no steps"),
                         input + QStringLiteral("\n->\n") + problem);
        FUZZ_REQUIRE(read.set.patterns.isEmpty(), input);
        return 0;
    }
    FUZZ_REQUIRE(read.set.patterns.size() <= limits::MaxPatternsPerFile, input);
    for (const Pattern &p : read.set.patterns) {
        FUZZ_REQUIRE(p.name.size() <= limits::MaxNameChars && p.steps.size() <= limits::MaxStepsPerPattern,
                     input);
        for (const Step &s : p.steps)
            FUZZ_REQUIRE(s.duration.isNull() || s.duration.toDouble() >= limits::MinDuration, input);
    }

    const QByteArray written = csv::toBytes(read.set);
    const csv::ReadResult back = csv::fromBytes(written);
    const QString output = QString::fromUtf8(written);
    FUZZ_REQUIRE(back.ok, input + QStringLiteral("\n->\n") + back.problems.join(QLatin1Char('\n')));
    FUZZ_REQUIRE(describe(back.set) == describe(read.set), input + QStringLiteral("\n->\n") + output);
    // Text cells are written unquoted or in quotes; neither starts as a formula.
    for (const Pattern &p : read.set.patterns) {
        FUZZ_REQUIRE(!startsFormula(csv::guardedCell(p.name)), p.name);
        for (const Step &s : p.steps)
            FUZZ_REQUIRE(!startsFormula(csv::guardedCell(s.text.toString())), s.text.toString());
    }
    return 0;
}
