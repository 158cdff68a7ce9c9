#pragma once

#include "sequence/notation.h"
#include "sequence/rollelements.h"
#include "sequence/scriptwriter.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace vantoro::sequence::detail {

/// A figure's notation taken apart: whether it starts and ends inverted,
/// the base figure's letters and the groups of rolls written before them,
/// in brackets after them and after those.
struct WrittenFigure {
    bool entryInverted = false;
    bool exitInverted = false;
    QString baseName; ///< empty for rolls alone on a line
    QString prefix;
    QStringList middles;
    QString suffix;

    bool isRollingTurn() const { return baseName.startsWith(QLatin1Char('j')); }
};

/// The groups of rolls read: the one before the letters, the one after
/// them, and those in brackets between. A rolling turn's digits are no
/// groups of rolls: it reads them itself.
struct RollGroups {
    QVector<Element> first, last;
    QVector<QVector<Element>> between;
};

/// Flies the figure with its loops from vertical lines turned as drawn
/// plainly; while that leaves the aircraft the other way up from the exit
/// written, tries each other choice of their ways and keeps the first that
/// ends level and the right way up. `writer` and `callParts` get the
/// flight kept, `figure` its estimated time (and a rolling turn its count of
/// rolls). Returns false, with the error set, when the plain flight fails.
bool flyToWrittenExit(const WrittenFigure &written, const RollGroups &groups, SequenceFigure &figure,
                      Writer *writer, QStringList *callParts, QString *error);

} // namespace vantoro::sequence::detail
