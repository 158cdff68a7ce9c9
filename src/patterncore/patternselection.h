#pragma once

#include "patterncore/patternerrors.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace vantoro {

class DataSource;

/// The pattern selector's work on the step data source: listing the pattern
/// names and opening the steps of the chosen entry.
namespace selection {

/// The selector's text before anything is chosen (not a list entry).
inline const QString Prompt = QStringLiteral("Select Pattern or All Patterns");
/// The first list entry: every step of every pattern.
inline const QString AllPatterns = QStringLiteral("All Patterns");

/// The names to list after "All Patterns", read from `data1` while it holds the
/// distinct-names query. A null name is reported and left out; a failing
/// end-of-set test is reported once and ends the list.
QStringList readPatternNames(DataSource &data1,
                             const std::function<void(const patternerror::Failure &)> &report);

/// Opens in `data1` the steps of `choice`: all steps for "All Patterns" (exact,
/// case-sensitive), otherwise the steps of the pattern of exactly that name.
/// The first step becomes current. False when the refresh failed (the data
/// source then keeps its rows).
bool selectPattern(DataSource &data1, const QString &choice);

/// What the Start/Stop command makes of the selector's text.
enum class StartChoice {
    AsLoaded,    ///< the text is the loaded choice, the prompt or "All Patterns": as it stands
    SelectFirst, ///< the text names another listed pattern: choose it first
    NoPattern,   ///< the text names no listed pattern
};
/// `text` against `loaded` (the choice whose steps are loaded; empty before
/// any) and the `listed` pattern names, compared exactly.
StartChoice startChoice(const QString &text, const QString &loaded, const QStringList &listed);

} // namespace selection
} // namespace vantoro
