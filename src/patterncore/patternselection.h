#pragma once

#include "patterncore/patternerrors.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace vantoro {

class DataSource;

/// The pattern selector's work on the step data source: opening the steps of
/// the chosen entry (steprows::patternNames() lists the names).
namespace selection {

/// The selector's text before anything is chosen (not a list entry).
inline const QString Prompt = QStringLiteral("Select Pattern or All Patterns");
/// The first list entry: every step of every pattern.
inline const QString AllPatterns = QStringLiteral("All Patterns");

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
