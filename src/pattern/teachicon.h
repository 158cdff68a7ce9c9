#pragma once

#include <QIcon>

namespace vantoro {

/// "Teach Timings": a stopwatch.
QIcon teachTimingsIcon();

} // namespace vantoro
