// The read forms of the settings lines against their written forms: whatever
// a field holds, a value read from it is written back in a form that reads
// as the same value.
#include "core/valueforms.h"
#include "fuzzcheck.h"

#include <cmath>

using namespace vantoro;
using namespace vantoro::core::valueforms;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Settings files are single-byte text.
    const QString text = QString::fromLatin1(fuzz::bytes(data, size));

    const double leading = leadingNumber(text);
    FUZZ_REQUIRE(!std::isnan(leading), text);

    // The strict form takes any white space around the number, the leading
    // form skips only blanks and tabs.
    bool otherSpace = false;
    for (const QChar c : text)
        otherSpace = otherSpace || (c.isSpace() && c != u' ' && c != u'\t');

    if (const auto strict = strictNumber(text)) {
        // A field that is a number as a whole is also its own leading number.
        if (!otherSpace)
            FUZZ_REQUIRE(leadingNumber(text) == *strict, text);
        if (const auto whole = toInt32(*strict)) {
            FUZZ_REQUIRE(strictInt32(integer(*whole)) == whole, text);
            FUZZ_REQUIRE(leadingInt32(integer(*whole)) == whole, text);
        }
        if (const auto small = toInt16(*strict))
            FUZZ_REQUIRE(strictInt16(integer(*small)) == small, text);
    }

    if (const auto single = strictSingle(text)) {
        FUZZ_REQUIRE(std::isfinite(*single), text);
        const QString written = displayNumber(*single);
        FUZZ_REQUIRE(written.startsWith(QLatin1Char(' ')) == (*single >= 0 || written == QLatin1String(" 0")),
                     text);
        const auto back = strictSingle(written);
        FUZZ_REQUIRE(back.has_value(), text + QStringLiteral(" -> ") + written);
        // Whole numbers (window coordinates) come back exactly; a fraction
        // keeps its seven significant digits, or, where those would need an
        // exponent, is written as the nearest whole number.
        const double error = std::fabs(double(*back) - double(*single));
        if (std::nearbyint(*single) == *single && std::fabs(*single) <= 16777216.0f)
            FUZZ_REQUIRE(*back == *single, text + QStringLiteral(" -> ") + written);
        else
            FUZZ_REQUIRE(error <= 1e-6 * std::fabs(double(*single)) || error <= 0.5,
                         text + QStringLiteral(" -> ") + written);
        FUZZ_REQUIRE(float(leadingNumber(written)) == *back, text + QStringLiteral(" -> ") + written);
    }

    if (const auto flag = truthValue(text)) {
        const bool normal = *flag ? true : false;
        FUZZ_REQUIRE(truthValue(flagWord(*flag)) == normal, text);
    }
    return 0;
}
