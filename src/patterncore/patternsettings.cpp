#include "patternsettings.h"

#include "valueforms.h"

#include <QStringList>

namespace vantoro::patternsettings {

using namespace patternerror;
using namespace valueforms;

ReadLine parse(const QString &line)
{
    ReadLine read;
    Fields &f = read.fields;
    const QStringList texts = line.split(QLatin1Char(','));
    auto report = [&](Code code, int n) { read.failures.append(make(code, QString::number(n))); };
    // A number the setting cannot hold: the field and the value as written.
    auto outOfRange = [&](int n) {
        read.failures.append(make(SettingsValueOutOfRange, QString::number(n), texts.at(n - 1).trimmed()));
    };

    // Field n (1-based) converted by `convert`; a missing field or one that
    // does not convert is reported with `notConverted`.
    auto field = [&](int n, auto convert, Code notConverted) -> decltype(convert(QString())) {
        if (n > texts.size()) {
            report(SettingsFieldMissing, n);
            return std::nullopt;
        }
        auto value = convert(texts.at(n - 1));
        if (!value)
            report(notConverted, n);
        return value;
    };
    auto truth = [&](int n) { return field(n, truthValue, SettingsFieldNotTruthValue); };
    // A number field: one that is a number but does not fit is out of range, not "not a number".
    auto number = [&](int n, auto convert, bool leading) -> decltype(convert(QString())) {
        if (n <= texts.size() && (leading || strictNumber(texts.at(n - 1)))) {
            auto value = convert(texts.at(n - 1));
            if (!value)
                outOfRange(n);
            return value;
        }
        return field(n, convert, SettingsFieldNotNumber);
    };
    auto size = [&](int n) -> std::optional<int> {
        const auto v = number(n, strictSingle, false);
        if (!v)
            return std::nullopt;
        const auto whole = toInt32(double(*v));
        if (!whole || *whole < 0) {
            outOfRange(n);
            return std::nullopt;
        }
        return whole;
    };

    // A leading number is always a number (0 when the field starts with none).
    f.top = number(1, leadingInt32, true);
    f.left = number(2, leadingInt32, true);
    f.width = size(3);
    f.height = size(4);
    f.translucent = truth(5);
    f.onTop = truth(6);
    f.speedPercent = number(7, strictInt16, false);
    f.showAresti = truth(8);
    f.followedBy = truth(9);
    f.alpha = number(10, strictInt16, false);
    if (f.alpha && *f.alpha > MaximumAlpha)
        outOfRange(10);
    return read;
}

void applyOptions(const Fields &f, AppState &s)
{
    auto set = [](auto &target, const auto &value) {
        if (value)
            target = *value;
    };
    set(s.PatternTranslucent, f.translucent);
    set(s.PatternOnTop, f.onTop);
    set(s.SpeedPercent, f.speedPercent);
    set(s.ShowAresti, f.showAresti);
    set(s.FollowedBy, f.followedBy);
    if (f.alpha)
        s.PatternAlpha = qMax(*f.alpha, MinimumAlpha);
}

Values values(const AppState &state, float top, float left, float width, float height)
{
    Values v;
    v.top = top;
    v.left = left;
    v.width = width;
    v.height = height;
    v.translucent = state.PatternTranslucent;
    v.onTop = state.PatternOnTop;
    v.speedPercent = state.SpeedPercent;
    v.showAresti = state.ShowAresti;
    v.followedBy = state.FollowedBy;
    v.alpha = state.PatternAlpha;
    return v;
}

QString format(const Values &v)
{
    const QStringList fields{displayNumber(v.top),    displayNumber(v.left),   displayNumber(v.width),
                             displayNumber(v.height), flagWord(v.translucent), flagWord(v.onTop),
                             integer(v.speedPercent), flagWord(v.showAresti),  flagWord(v.followedBy),
                             integer(v.alpha)};
    return fields.join(QLatin1Char(','));
}

} // namespace vantoro::patternsettings
