#pragma once

#include "sequence/notation.h"

#include <QString>
#include <QStringList>

namespace vantoro::sequence::detail {

/// `text` with its first letter in upper case.
QString capitalised(const QString &text);

/// The words of `text`, blanks and commas between them.
int wordCount(const QString &text);

/// The call said within the run-in to the figure: the whole description
/// when it is short enough, else without "opposite" and the attitudes the
/// joins give anyway, else the family with what it flies counted.
QString fitCall(QStringList parts, const SequenceFigure &figure);

} // namespace vantoro::sequence::detail
