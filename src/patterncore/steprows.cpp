/*
 * Converts between a data source's rows and the steps that calling uses. load() reads by row index
 * and does not move the source's current row, while both store functions walk it through
 * walkRows(), matching rows to values by position. Cache keeps the loaded steps and marks them
 * stale on the source's change signals, so a store is followed by a fresh load at the next
 * request. patternNames() is separate and reads a list of names from a query.
 */
#include "patterncore/steprows.h"

#include "core/valueforms.h"
#include "patterncore/datasource.h"
#include "patterncore/patternschema.h"

namespace vantoro::steprows {

namespace {
namespace fields = schema::steps;

/// Walks every row of `rows` inside one batch, giving `perRow` the row's
/// index, then returns to the first row. The rows keep what the walk set
/// even when the file does not.
template <typename PerRow> patternerror::Failure walkRows(DataSource &rows, PerRow perRow)
{
    // With no rows there is nothing to save, so no batch is opened.
    if (!rows.hasRecordSet() || rows.rowCount() == 0) {
        rows.moveFirst();
        return {};
    }
    rows.beginBatch();
    rows.moveFirst();
    int index = 0;
    while (!rows.atEnd()) {
        // A row that refuses the edit is passed over but still counted, so that later rows keep
        // their own values.
        if (rows.edit()) {
            perRow(index);
            rows.update();
        }
        ++index;
        // Ends the walk when the move fails, rather than staying on the same row.
        if (!rows.moveNext())
            break;
    }
    patternerror::Failure unsaved;
    // The error is taken before moveFirst(), which may put another in its place.
    if (!rows.commitBatch())
        unsaved = rows.lastError();
    rows.moveFirst();
    return unsaved;
}
} // namespace

QStringList patternNames(DataSource &data1, const std::function<void(const patternerror::Failure &)> &report)
{
    QStringList names;
    // Reading starts at the current row and leaves the source at its end. A name that cannot be
    // read is reported and the loop goes on, but a failing end test stops it, since the end could
    // then not be recognised.
    for (;;) {
        bool ok = false;
        const bool end = data1.atEnd(&ok);
        if (!ok) {
            report(data1.lastError());
            break;
        }
        if (end)
            break;
        const QVariant name = data1.field(schema::steps::Pattern, &ok);
        if (!ok)
            report(data1.lastError());
        else if (name.isNull())
            report(patternerror::make(patternerror::NullPatternName));
        else
            names << name.toString();
        data1.moveNext();
    }
    return names;
}

QVector<Step> load(const DataSource &rows)
{
    QVector<Step> steps;
    if (!rows.hasRecordSet())
        return steps;
    // The positions are looked up once for all rows; a negative one marks a field the record set
    // lacks.
    const int number = rows.fieldIndex(fields::Step);
    const int duration = rows.fieldIndex(fields::Duration);
    const int text = rows.fieldIndex(fields::TextSpoken);
    const int picture = rows.fieldIndex(fields::PictureNum);
    const int start = rows.fieldIndex(fields::StartSec);
    const int due = rows.fieldIndex(fields::VarStartSec);
    // Reads a lacking field as null, so that the conversions below treat it like an empty one.
    auto valueAt = [&rows](int row, int column) {
        return column >= 0 ? rows.value(row, column) : QVariant();
    };
    steps.reserve(rows.rowCount());
    for (int row = 0; row < rows.rowCount(); ++row) {
        Step step;
        step.number = schedule::numberOf(valueAt(row, number));
        step.duration = schedule::numberOf(valueAt(row, duration));
        const QVariant spoken = valueAt(row, text);
        step.text = spoken.isNull() ? QString() : spoken.toString();
        // A number outside 16 bits, such as 40000, becomes 0, which means no picture.
        if (const auto n = schedule::numberOf(valueAt(row, picture)))
            step.pictureNumber = valueforms::toInt16(*n).value_or(0);
        step.startSecond = schedule::numberOf(valueAt(row, start));
        // Text in this field gives no due second but does not count as empty; a null gives no due
        // second and sets the flag.
        const QVariant dueValue = valueAt(row, due);
        step.dueSecond = schedule::numberOf(dueValue);
        // A missing field is no empty second: calling does not wait for it.
        step.dueSecondEmpty = due >= 0 && dueValue.isNull();
        steps.append(step);
    }
    return steps;
}

patternerror::Failure storeTimings(DataSource &rows, const QVector<schedule::Timing> &timings)
{
    return walkRows(rows, [&](int index) {
        // Rows beyond the end of the schedule keep the seconds they have.
        if (index >= timings.size())
            return;
        rows.setField(fields::StartSec, timings.at(index).startSecond);
        rows.setField(fields::VarStartSec, timings.at(index).dueSecond);
    });
}

patternerror::Failure storeDueSeconds(DataSource &rows, const QVector<float> &dueSeconds)
{
    // Just the due seconds change with the speed; the start seconds hold for normal speed and
    // stay.
    return walkRows(rows, [&](int index) {
        if (index < dueSeconds.size())
            rows.setField(fields::VarStartSec, dueSeconds.at(index));
    });
}

Cache::Cache(DataSource &rows, QObject *parent) : QObject(parent), m_rows(rows)
{
    // The signals merely set a flag, so a walk that changes many rows costs one reload, at the
    // next steps() call. A change of the current row is not listened to, as it alters no step.
    const auto stale = [this] { m_stale = true; };
    connect(&rows, &DataSource::refreshed, this, stale);
    connect(&rows, &DataSource::rowChanged, this, stale);
    connect(&rows, &DataSource::rowsChanged, this, stale);
    connect(&rows, &DataSource::rowAdded, this, stale);
    connect(&rows, &DataSource::rowRemoved, this, stale);
}

const QVector<Step> &Cache::steps() const
{
    // The first call loads too, as the flag starts out true. The returned reference is to the
    // cache's own vector, whose contents a later call may replace.
    if (m_stale) {
        m_steps = load(m_rows);
        m_stale = false;
    }
    return m_steps;
}

} // namespace vantoro::steprows
