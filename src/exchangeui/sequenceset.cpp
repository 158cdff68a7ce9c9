/*
 * Turns each built figure into a step and a picture of its own, in the order given, and returns
 * them as a set with one pattern; without figures that pattern has no steps.
 */
#include "exchangeui/sequenceset.h"

namespace vantoro {

using namespace exchange;

ExchangeSet sequenceSet(const sequence::PatternResult &built, const QString &name)
{
    ExchangeSet set;
    Pattern pattern;
    pattern.name = name;
    for (const sequence::PatternStep &step : built.steps) {
        const int number = step.figure.number;
        Picture picture;
        // The step below refers to this id: figure 3 becomes step 3 showing picture 3.
        picture.id = number;
        picture.description =
            QStringLiteral("%1 %2: %3").arg(pattern.name).arg(number).arg(step.figure.notation);
        picture.image = step.picture;
        picture.hasImage = true;
        picture.script = step.script;
        set.pictures << picture;
        Step s;
        s.step = number;
        s.duration = step.figure.seconds;
        s.text = step.figure.call;
        s.picture = number;
        pattern.steps << s;
    }
    set.patterns << pattern;
    return set;
}

} // namespace vantoro
