// The figure script: any token string is either refused with a reason or
// drawn as a figure whose every point is a finite number, the same each time;
// one past the reader's limits (a token too long) is refused for that, before
// it is read; a whole script (comments, the other option) reads the same way.
#include "aresti/figurescript.h"
#include "fuzzcheck.h"

#include <cmath>

using namespace vantoro::aresti;

namespace {
bool finite(const QRectF &r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}
bool finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Figure scripts are a few dozen characters; longer ones only slow the run.
    if (size > 512)
        return 0;
    const QString tokens = QString::fromUtf8(fuzz::bytes(data, size));
    QString limit;
    const bool bounded = FigureScript::withinLimits(tokens, &limit);
    FUZZ_REQUIRE(bounded == limit.isEmpty(), tokens);
    FigureScript::Figure figure;
    QString readError;
    if (FigureScript::read(tokens, &figure, &readError))
        FUZZ_REQUIRE(bounded && finite(figure.drawing.bounds()) && finite(figure.option.bounds()), tokens);
    else
        FUZZ_REQUIRE(!readError.isEmpty() && (bounded || readError == limit), tokens);

    Drawing drawing;
    QString error;
    if (!FigureScript::draw(tokens, &drawing, &error)) {
        FUZZ_REQUIRE(!error.isEmpty() && (bounded || error == limit), tokens);
        return 0;
    }
    FUZZ_REQUIRE(bounded, tokens);
    FUZZ_REQUIRE(finite(drawing.bounds()), tokens);
    for (const Stroke &stroke : drawing.strokes)
        FUZZ_REQUIRE(finite(stroke.path.boundingRect()), tokens);
    for (const Mark &mark : drawing.marks)
        FUZZ_REQUIRE(finite(mark.position) && finite(mark.direction) && finite(mark.side), tokens);
    FUZZ_REQUIRE(finite(drawing.end.position) && drawing.end.heading % 45 == 0, tokens);
    FUZZ_REQUIRE(drawing.end.heading >= 0 && drawing.end.heading < 360, tokens);

    Drawing again;
    FUZZ_REQUIRE(FigureScript::draw(tokens, &again), tokens);
    FUZZ_REQUIRE(again.bounds() == drawing.bounds() && again.marks.size() == drawing.marks.size(), tokens);
    return 0;
}
