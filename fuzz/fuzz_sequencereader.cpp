// The sequence reader: any line is either refused with a reason that names
// the figure in trouble, or read into figures whose scripts all draw, the
// same each time.
#include "aresti/figurescript.h"
#include "fuzzcheck.h"
#include "sequence/notation.h"

using namespace vantoro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A sequence line is a few hundred characters; the reader refuses long ones at once.
    if (size > 4096)
        return 0;
    const QString line = QString::fromUtf8(fuzz::bytes(data, size));
    const sequence::ReadResult read = sequence::readLine(line);
    if (!read.ok) {
        FUZZ_REQUIRE(!read.error.isEmpty() && read.figures.isEmpty(), line);
        return 0;
    }
    FUZZ_REQUIRE(!read.figures.isEmpty() && read.figures.size() <= sequence::MaxFigures, line);
    for (int i = 0; i < read.figures.size(); ++i) {
        const sequence::SequenceFigure &f = read.figures.at(i);
        FUZZ_REQUIRE(f.number == i + 1, line);
        FUZZ_REQUIRE(!f.call.isEmpty() && f.seconds > 0, line);
        aresti::Drawing drawing;
        FUZZ_REQUIRE(aresti::FigureScript::draw(f.script, &drawing), f.script);
        FUZZ_REQUIRE(drawing.start.upright == !f.entryInverted && drawing.end.upright == !f.exitInverted,
                     line);
    }
    const sequence::ReadResult again = sequence::readLine(line);
    FUZZ_REQUIRE(again.ok && again.figures.size() == read.figures.size() &&
                     again.joinProblems == read.joinProblems,
                 line);
    return 0;
}
