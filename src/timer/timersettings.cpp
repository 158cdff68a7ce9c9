#include "timersettings.h"

#include "valueforms.h"

#include <QStringList>
#include <limits>

namespace vantoro::timersettings {

using namespace valueforms;

QString fileName() { return QStringLiteral("Vantoro Settings.txt"); }

TimerSettingsFields parse(const QString &line)
{
    const QStringList f = line.split(QLatin1Char(','));
    auto field = [&](int n) -> std::optional<QString> {
        if (n > f.size())
            return std::nullopt;
        return f.at(n - 1);
    };
    TimerSettingsFields r;
    if (auto t = field(1))
        r.top = leadingInt32(*t);
    if (auto t = field(2))
        r.left = leadingInt32(*t);
    if (auto t = field(3))
        r.width = strictSingle(*t);
    if (auto t = field(4))
        r.height = strictSingle(*t);
    if (auto t = field(5))
        r.countUpMode = truthValue(*t);
    if (auto t = field(6))
        r.countDownMode = truthValue(*t);
    if (auto t = field(7))
        r.beepMinute = truthValue(*t);
    if (auto t = field(8))
        r.startMins = leadingInt32(*t);
    if (auto t = field(9))
        r.timerOnTop = truthValue(*t);
    if (auto t = field(10))
        r.timerTranslucent = truthValue(*t);
    if (auto t = field(11))
        r.startSecs = strictInt32(*t);
    if (auto t = field(12))
        r.speedPercent = strictInt16(*t);
    if (auto t = field(13))
        r.timerAlpha = strictInt16(*t);
    if (auto t = field(14))
        r.adNumber = strictInt16(*t);
    if (auto t = field(15))
        r.showClockMode = truthValue(*t);
    return r;
}

void applyOptions(const TimerSettingsFields &f, AppState &s)
{
    auto set = [](auto &target, const auto &value) {
        if (value)
            target = *value;
    };
    set(s.CountUpMode, f.countUpMode);
    set(s.CountDownMode, f.countDownMode);
    set(s.BeepMinute, f.beepMinute);
    set(s.StartMins, f.startMins);
    set(s.TimerOnTop, f.timerOnTop);
    set(s.TimerTranslucent, f.timerTranslucent);
    set(s.StartSecs, f.startSecs);
    set(s.SpeedPercent, f.speedPercent);
    set(s.TimerAlpha, f.timerAlpha);
    set(s.AdNumber, f.adNumber);
    set(s.ShowClockMode, f.showClockMode);
    if (s.TimerAlpha < 50)
        s.TimerAlpha = 50;
    const qint64 secs = qint64(s.StartMins) * 60 + s.StartSecs;
    if (secs >= std::numeric_limits<qint32>::min() && secs <= std::numeric_limits<qint32>::max())
        s.TimerSecs = qint32(secs);
}

QString format(const AppState &s, float top, float left, float width, float height)
{
    const QStringList fields = {
        displayNumber(top),       displayNumber(left),        displayNumber(width),
        displayNumber(height),    flagWord(s.CountUpMode),    flagWord(s.CountDownMode),
        flagWord(s.BeepMinute),   integer(s.StartMins),       flagWord(s.TimerOnTop),
        flagWord(s.TimerTranslucent), integer(s.StartSecs),   integer(s.SpeedPercent),
        integer(s.TimerAlpha),    integer(s.AdNumber),        flagWord(s.ShowClockMode),
    };
    return fields.join(QLatin1Char(','));
}

} // namespace vantoro::timersettings
