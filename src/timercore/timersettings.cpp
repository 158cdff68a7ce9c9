#include "timercore/timersettings.h"

#include "core/settingsline.h"
#include "core/valueforms.h"

#include <QStringList>
#include <limits>

using namespace vantoro::core;

namespace vantoro::timercore::timersettings {

using namespace valueforms;

QString fileName()
{
    return QStringLiteral("Vantoro Settings.txt");
}

namespace {

using namespace settingsline;
using Fields = TimerSettingsFields;

/// The line's fields in order: place and size, then the timer's options.
constexpr auto Columns = std::make_tuple(column<form::Leading>(&Fields::top),            // 1
                                         column<form::Leading>(&Fields::left),           // 2
                                         column<form::Single>(&Fields::width),           // 3
                                         column<form::Single>(&Fields::height),          // 4
                                         column<form::Truth>(&Fields::countUpMode),      // 5
                                         column<form::Truth>(&Fields::countDownMode),    // 6
                                         column<form::Truth>(&Fields::beepMinute),       // 7
                                         column<form::Leading>(&Fields::startMins),      // 8
                                         column<form::Truth>(&Fields::timerOnTop),       // 9
                                         column<form::Truth>(&Fields::timerTranslucent), // 10
                                         column<form::Int32>(&Fields::startSecs),        // 11
                                         column<form::Int16>(&Fields::speedPercent),     // 12
                                         column<form::Int16>(&Fields::timerAlpha),       // 13
                                         column<form::Int16>(&Fields::adNumber),         // 14
                                         column<form::Truth>(&Fields::showClockMode));   // 15
static_assert(std::tuple_size_v<decltype(Columns)> == 15, "the timer's settings line has fifteen fields");

} // namespace

TimerSettingsFields parse(const QString &line)
{
    TimerSettingsFields fields;
    // The timer reports nothing: a field that gives no value leaves its item as it was.
    settingsline::read(line, Columns, fields);
    return fields;
}

void applyOptions(const TimerSettingsFields &f, AppState &s)
{
    auto set = [](auto &target, const auto &value) {
        if (value)
            target = *value;
    };
    set(s.countUpMode, f.countUpMode);
    set(s.countDownMode, f.countDownMode);
    set(s.beepEveryMinute, f.beepMinute);
    set(s.startMinutes, f.startMins);
    set(s.timerOnTop, f.timerOnTop);
    set(s.timerTranslucent, f.timerTranslucent);
    set(s.startSeconds, f.startSecs);
    set(s.speedPercent, f.speedPercent);
    set(s.timerAlpha, f.timerAlpha);
    set(s.sponsorPage, f.adNumber);
    set(s.showClockMode, f.showClockMode);
    if (s.timerAlpha < 50)
        s.timerAlpha = 50;
    const qint64 secs = qint64(s.startMinutes) * 60 + s.startSeconds;
    if (secs >= std::numeric_limits<qint32>::min() && secs <= std::numeric_limits<qint32>::max())
        s.timerSeconds = qint32(secs);
}

QString format(const AppState &s, float top, float left, float width, float height)
{
    const QStringList fields = {
        displayNumber(top),           displayNumber(left),     displayNumber(width),
        displayNumber(height),        flagWord(s.countUpMode), flagWord(s.countDownMode),
        flagWord(s.beepEveryMinute),  integer(s.startMinutes), flagWord(s.timerOnTop),
        flagWord(s.timerTranslucent), integer(s.startSeconds), integer(s.speedPercent),
        integer(s.timerAlpha),        integer(s.sponsorPage),  flagWord(s.showClockMode),
    };
    return fields.join(QLatin1Char(','));
}

} // namespace vantoro::timercore::timersettings
