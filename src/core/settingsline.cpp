#include "core/settingsline.h"

#include "core/valueforms.h"

namespace vantoro::core::settingsline {

using namespace valueforms;

namespace {

/// The converted value, or `fault` when there is none.
template <typename Value, typename Converted>
std::optional<Fault> store(const std::optional<Converted> &converted, Fault fault, Value &value)
{
    if (!converted)
        return fault;
    value = *converted;
    return std::nullopt;
}

/// A field that must be a number as a whole, held as `fit` makes it.
template <typename Value, typename Fit>
std::optional<Fault> readNumber(const QString &text, Value &value, Fit fit)
{
    const auto number = strictNumber(text);
    if (!number)
        return Fault::NotNumber;
    return store(fit(*number), Fault::OutOfRange, value);
}

} // namespace

std::optional<Fault> readField(form::Leading, const QString &text, qint32 &value)
{
    // Any text has a leading number, so the only fault is its size.
    return store(leadingInt32(text), Fault::OutOfRange, value);
}

std::optional<Fault> readField(form::Int32, const QString &text, qint32 &value)
{
    return readNumber(text, value, toInt32);
}

std::optional<Fault> readField(form::Int16, const QString &text, qint16 &value)
{
    return readNumber(text, value, toInt16);
}

std::optional<Fault> readField(form::Single, const QString &text, float &value)
{
    return readNumber(text, value, toSingle);
}

std::optional<Fault> readField(form::Size, const QString &text, int &value)
{
    return readNumber(text, value, [](double number) -> std::optional<int> {
        const auto single = toSingle(number);
        const auto whole = single ? toInt32(double(*single)) : std::nullopt;
        if (!whole || *whole < 0)
            return std::nullopt;
        return *whole;
    });
}

std::optional<Fault> readField(form::Truth, const QString &text, bool &value)
{
    return store(truthValue(text), Fault::NotTruthValue, value);
}

} // namespace vantoro::core::settingsline
