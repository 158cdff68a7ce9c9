#include "patterncore/patternsettings.h"

#include "core/settingsline.h"
#include "core/valueforms.h"

#include <QStringList>

using namespace vantoro::core;

namespace vantoro::patterncore::patternsettings {

using namespace patternerror;
using namespace valueforms;

namespace {

using namespace settingsline;

/// The line's fields in order: place and size, then the window's options.
constexpr auto Columns = std::make_tuple(column<form::Leading>(&Fields::top),        // 1
                                         column<form::Leading>(&Fields::left),       // 2
                                         column<form::Size>(&Fields::width),         // 3
                                         column<form::Size>(&Fields::height),        // 4
                                         column<form::Truth>(&Fields::translucent),  // 5
                                         column<form::Truth>(&Fields::onTop),        // 6
                                         column<form::Int16>(&Fields::speedPercent), // 7
                                         column<form::Truth>(&Fields::showAresti),   // 8
                                         column<form::Truth>(&Fields::followedBy),   // 9
                                         column<form::Int16>(&Fields::alpha));       // 10
static_assert(std::tuple_size_v<decltype(Columns)> == 10, "the caller's settings line has ten fields");

Failure failure(const Problem &problem)
{
    const QString field = QString::number(problem.field);
    switch (problem.fault) {
    case Fault::Missing:
        return make(SettingsFieldMissing, field);
    case Fault::NotTruthValue:
        return make(SettingsFieldNotTruthValue, field);
    case Fault::NotNumber:
        return make(SettingsFieldNotNumber, field);
    case Fault::OutOfRange:
        // The field and the value as written.
        return make(SettingsValueOutOfRange, field, problem.text);
    }
    return {};
}

} // namespace

ReadLine parse(const QString &line)
{
    ReadLine read;
    QVector<Problem> problems = settingsline::read(line, Columns, read.fields);
    // An opacity above the slider's range is kept, and reported.
    constexpr int AlphaField = 10;
    if (read.fields.alpha && *read.fields.alpha > MaximumAlpha)
        problems.append({AlphaField, Fault::OutOfRange,
                         line.section(QLatin1Char(','), AlphaField - 1, AlphaField - 1).trimmed()});
    for (const Problem &problem : std::as_const(problems))
        read.failures.append(failure(problem));
    return read;
}

void applyOptions(const Fields &f, AppState &s)
{
    auto set = [](auto &target, const auto &value) {
        if (value)
            target = *value;
    };
    set(s.patternTranslucent, f.translucent);
    set(s.patternOnTop, f.onTop);
    set(s.speedPercent, f.speedPercent);
    set(s.showDiagrams, f.showAresti);
    set(s.followedBy, f.followedBy);
    if (f.alpha)
        s.patternAlpha = qMax(*f.alpha, MinimumAlpha);
}

Values values(const AppState &state, float top, float left, float width, float height)
{
    Values v;
    v.top = top;
    v.left = left;
    v.width = width;
    v.height = height;
    v.translucent = state.patternTranslucent;
    v.onTop = state.patternOnTop;
    v.speedPercent = state.speedPercent;
    v.showAresti = state.showDiagrams;
    v.followedBy = state.followedBy;
    v.alpha = state.patternAlpha;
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

} // namespace vantoro::patterncore::patternsettings
