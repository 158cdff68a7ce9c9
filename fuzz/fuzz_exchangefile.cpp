// The pattern exchange file: whatever it holds, reading it ends in a set
// within the import limits or in one problem that names its place; a set
// that was read is written in a file that reads back as the same set.
#include "core/contentlimits.h"
#include "exchange/exchangefile.h"
#include "fuzzcheck.h"

using namespace vantoro;
using namespace vantoro::core;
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
    for (const Picture &p : set.pictures)
        out +=
            QStringLiteral("picture %1|%2|%3|%4\n")
                .arg(p.id)
                .arg(p.description.toString(), QString::fromLatin1(p.image.toBase64()), p.script.toString());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    const file::ReadResult read = file::fromBytes(bytes);
    const QString input = QString::fromUtf8(bytes);
    // The check that keeps only names agrees with the whole reading.
    const file::Outline outline = file::outline(bytes);
    FUZZ_REQUIRE(outline.ok == read.ok && outline.problem == read.problem, input);
    if (!read.ok) {
        FUZZ_REQUIRE(!read.problem.isEmpty(), input);
        FUZZ_REQUIRE(read.set.patterns.isEmpty() && read.set.pictures.isEmpty(), input);
        return 0;
    }
    FUZZ_REQUIRE(outline.names.size() == read.set.patterns.size() && outline.steps == read.set.stepCount() &&
                     outline.pictures == read.set.pictures.size(),
                 input);
    // And so does the reading an import does while it writes.
    ExchangeSet streamed;
    file::StreamSource source(bytes);
    const bool sourceRead = source.read(
        [&](Picture &&p) {
            streamed.pictures.append(std::move(p));
            return true;
        },
        [&](Pattern &&p) {
            streamed.patterns.append(std::move(p));
            return true;
        },
        {});
    FUZZ_REQUIRE(sourceRead && describe(streamed) == describe(read.set), input);
    FUZZ_REQUIRE(read.set.patterns.size() <= limits::MaxPatternsPerFile, input);
    for (const Pattern &p : read.set.patterns) {
        FUZZ_REQUIRE(!p.name.trimmed().isEmpty() && p.name.size() <= limits::MaxNameChars, input);
        FUZZ_REQUIRE(p.steps.size() <= limits::MaxStepsPerPattern, input);
        for (const Step &s : p.steps) {
            FUZZ_REQUIRE(s.duration.isNull() || s.duration.toDouble() >= limits::MinDuration, input);
            FUZZ_REQUIRE(s.text.toString().size() <= limits::MaxSpokenChars, input);
        }
    }
    for (const Picture &p : read.set.pictures)
        FUZZ_REQUIRE(limits::scriptProblem(p.script.toString()).isEmpty(), input);

    const QByteArray written = file::toBytes(read.set);
    const file::ReadResult back = file::fromBytes(written);
    FUZZ_REQUIRE(back.ok, input + QStringLiteral("\n->\n") + back.problem);
    FUZZ_REQUIRE(describe(back.set) == describe(read.set),
                 input + QStringLiteral("\n->\n") + QString::fromUtf8(written));
    return 0;
}
