#pragma once

#include "patterncore/callingschedule.h"
#include "patterncore/patternerrors.h"
#include "patterncore/step.h"

#include <QObject>
#include <QStringList>
#include <QVector>
#include <functional>

namespace vantoro {

class DataSource;

/// Between the step rows of a data source and the steps calling works on:
/// reading the rows as steps, and storing a schedule back into them.
namespace steprows {

/// The names to list after "All Patterns", read from `data1` while it holds the
/// distinct-names query. A null name is reported and left out; a failing
/// end-of-set test is reported once and ends the list.
QStringList patternNames(DataSource &data1, const std::function<void(const patternerror::Failure &)> &report);

/// The rows of `rows` as steps, in their order; none without a record set.
/// A field the record set lacks reads as empty.
QVector<Step> load(const DataSource &rows);

/// Stores a start's schedule (`timings`, one a row) into the rows' start and
/// due seconds, and leaves the first row current. The rows hold it whatever
/// becomes of the file: it is written in one transaction, waiting for
/// another program's lock once at most. Returns why the file could not take
/// it (no failure when it did).
patternerror::Failure storeTimings(DataSource &rows, const QVector<schedule::Timing> &timings);
/// Stores a speed change's due seconds (one a row) as storeTimings() does.
patternerror::Failure storeDueSeconds(DataSource &rows, const QVector<float> &dueSeconds);

/// The steps of a data source, read again only after its rows changed.
class Cache : public QObject
{
public:
    explicit Cache(DataSource &rows, QObject *parent = nullptr);
    const QVector<Step> &steps() const;

private:
    DataSource &m_rows;
    mutable QVector<Step> m_steps;
    mutable bool m_stale = true;
};

} // namespace steprows
} // namespace vantoro
