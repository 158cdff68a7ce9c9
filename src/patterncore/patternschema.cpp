/*
 * Checks one number of a step against the limits for its kind, returning the kind of problem and
 * its wording, without changing the value.
 */
#include "patterncore/patternschema.h"

#include <cmath>

namespace vantoro::schema {

StepCheck checkStep(StepNumber which, double value)
{
    StepCheck check;
    if (which == StepNumber::Picture) {
        const bool inRange =
            std::isfinite(value) && value >= SmallestPictureNumber && value <= LargestPictureNumber;
        // Range comes before wholeness, so 40000.5 is OutOfRange while 12.5 is NotWhole; both get
        // the same text.
        if (!inRange)
            check.problem = StepCheck::OutOfRange;
        else if (value != std::floor(value))
            check.problem = StepCheck::NotWhole;
        if (!check.fits())
            check.text = QStringLiteral("is not a whole number from %1 to %2")
                             .arg(SmallestPictureNumber)
                             .arg(LargestPictureNumber);
        return check;
    }
    const double limit = which == StepNumber::Step ? LargestStepNumber : LongestDuration;
    // The limits themselves fit, and so do fractions: step 2.5 passes.
    if (!std::isfinite(value) || value < -limit || value > limit) {
        check.problem = StepCheck::OutOfRange;
        check.text = QStringLiteral("is out of range");
    }
    return check;
}

} // namespace vantoro::schema
