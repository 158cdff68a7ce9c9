#pragma once

#include "sequence/notation.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace vantoro::sequence {

/// One step of a pattern made from a sequence: the figure with its picture.
struct PatternStep {
    SequenceFigure figure;
    QByteArray picture; ///< PNG bytes drawn from the figure's script
    QString script;     ///< the script kept beside the picture, its comment naming the notation
};

struct PatternResult {
    bool ok = false;
    QString error;
    QVector<PatternStep> steps;
    QStringList joinProblems;
};

/// Reads a sequence line and draws every figure. Nothing is returned
/// unless every figure was read and drawn.
PatternResult buildPattern(const QString &line);

} // namespace vantoro::sequence
