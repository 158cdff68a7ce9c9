#pragma once

#include <QIcon>

namespace vantoro::pattern {

/// The caller window's icon: a loop with an arrow head, the figure the
/// program calls most.
QIcon patternWindowIcon();

/// "Teach Timings": a stopwatch.
QIcon teachTimingsIcon();

} // namespace vantoro::pattern
