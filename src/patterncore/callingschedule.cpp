#include "patterncore/callingschedule.h"

#include "patterncore/datasource.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace vantoro::schedule {

namespace {
const QString StartSec = QStringLiteral("Start_Sec");
const QString VarStartSec = QStringLiteral("Var_Start_Sec");

/// A number as a 32-bit float; nothing when it does not fit.
std::optional<float> asSingle(double d)
{
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(d);
}

/// Walks every row of `steps` inside one batch, then returns to the first
/// row. The rows keep what the walk set even when the file does not.
template <typename PerRow> patternerror::Failure walkRows(DataSource &steps, PerRow perRow)
{
    if (!steps.hasRecordSet() || steps.rowCount() == 0) {
        steps.moveFirst();
        return {};
    }
    steps.beginBatch();
    steps.moveFirst();
    while (!steps.atEnd()) {
        perRow();
        if (!steps.moveNext())
            break;
    }
    patternerror::Failure unsaved;
    if (!steps.commitBatch())
        unsaved = steps.lastError();
    steps.moveFirst();
    return unsaved;
}
} // namespace

float speedFactor(int v)
{
    return float(double(-v) / 100.0 + 1.0);
}

float scaleStartSecond(float seconds, float factor)
{
    // Both are floats, so their exact product fits a double.
    const float scaled = float(std::floor(double(seconds) * double(factor)));
    return scaled < 1.0f ? 1.0f : scaled;
}

QString speedLabel(int v)
{
    return QString::number(v) + QLatin1Char('%');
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

patternerror::Failure computeSchedule(DataSource &steps, int sliderValue)
{
    const float factor = speedFactor(sliderValue);
    float running = 1.0f;
    return walkRows(steps, [&] {
        if (steps.edit()) {
            steps.setField(StartSec, std::floor(running));
            steps.setField(VarStartSec, scaleStartSecond(running, factor));
            steps.update();
        }
        bool ok = false;
        const QVariant duration = steps.field(DurationField, &ok);
        if (!ok)
            return;
        // A null or unreadable duration adds nothing, so the next step gets the same second.
        if (const auto d = numberOf(duration)) {
            if (const auto sum = asSingle(double(running) + *d))
                running = *sum;
        }
    });
}

patternerror::Failure rescaleSchedule(DataSource &steps, int sliderValue)
{
    const float factor = speedFactor(sliderValue);
    float lastRead = 0.0f;
    return walkRows(steps, [&] {
        bool ok = false;
        const QVariant start = steps.field(StartSec, &ok);
        if (ok) {
            if (const auto n = numberOf(start)) {
                if (const auto s = asSingle(*n))
                    lastRead = *s;
            }
        }
        if (steps.edit()) {
            steps.setField(VarStartSec, scaleStartSecond(lastRead, factor));
            steps.update();
        }
    });
}

} // namespace vantoro::schedule
