#include "patterncore/callingschedule.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace vantoro::schedule {

namespace {
/// A number as a 32-bit float; nothing when it does not fit.
std::optional<float> asSingle(double d)
{
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(d);
}
} // namespace

float speedFactor(int speedPercent)
{
    return float(double(-speedPercent) / 100.0 + 1.0);
}

float scaleStartSecond(float seconds, float factor)
{
    // Both are floats, so their exact product fits a double.
    const float scaled = float(std::floor(double(seconds) * double(factor)));
    return scaled < 1.0f ? 1.0f : scaled;
}

QString speedLabel(int speedPercent)
{
    return QString::number(speedPercent) + QLatin1Char('%');
}

std::optional<double> numberOf(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double d = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        if (ok && std::isfinite(d))
            return d;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QString durationProblem(const QVariant &value)
{
    const std::optional<double> seconds = numberOf(value);
    if (!seconds || *seconds >= 0)
        return {};
    return QStringLiteral("A duration cannot be below 0 seconds (%1 was typed): "
                          "type how many seconds the figure takes, or 0.")
        .arg(value.toString());
}

QVector<Timing> timings(const QVector<Step> &steps, int speedPercent)
{
    const float factor = speedFactor(speedPercent);
    float running = 1.0f;
    QVector<Timing> out;
    out.reserve(steps.size());
    for (const Step &step : steps) {
        out.append({std::floor(running), scaleStartSecond(running, factor)});
        if (step.duration) {
            if (const auto sum = asSingle(double(running) + *step.duration))
                running = *sum;
        }
    }
    return out;
}

QVector<float> dueSeconds(const QVector<Step> &steps, int speedPercent)
{
    const float factor = speedFactor(speedPercent);
    float lastRead = 0.0f;
    QVector<float> out;
    out.reserve(steps.size());
    for (const Step &step : steps) {
        if (step.startSecond) {
            if (const auto s = asSingle(*step.startSecond))
                lastRead = *s;
        }
        out.append(scaleStartSecond(lastRead, factor));
    }
    return out;
}

} // namespace vantoro::schedule
