#pragma once

#include "exchange/accessconversion.h"
#include "exchange/accessreader.h"

namespace vantoro::exchange::access {

/// Converts the Access database `path` in place, in named steps: reads both
/// tables, writes the new database under a temporary name, checks it (row
/// counts, integrity), gives the original its kept name as a second name,
/// then renames the new file over `path` and clears up. At every instant
/// `path` is either the Access original or the complete new database; a
/// conversion cut short anywhere is finished or undone by recover(). Any
/// failure leaves the original where and as it was.
///
/// This is the work of the conversion program (vantoro-convert); the
/// program itself starts that through ConversionProcess.
Report convert(const QString &path, const FailAt &failAt = {});

} // namespace vantoro::exchange::access
