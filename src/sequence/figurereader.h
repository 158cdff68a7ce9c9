#pragma once

#include "sequence/notation.h"

#include <QString>

namespace vantoro::sequence::detail {

/// Reads one figure as readFigure() does, from a token already trimmed;
/// `error` must not be null.
bool readFigureCore(const QString &notation, SequenceFigure *out, QString *error);

} // namespace vantoro::sequence::detail
