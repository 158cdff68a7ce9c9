#pragma once

#include <QString>

namespace vantoro {

/// How much of a pattern the program takes from outside (an imported file):
/// every reader checks these while it reads, so a hostile file is refused
/// before it can fill the memory, freeze a window or stall calling.
namespace limits {

/// Characters of a pattern's name.
constexpr int MaxNameChars = 200;
/// Characters of a step's spoken text.
constexpr int MaxSpokenChars = 10000;
/// Characters of a figure script, comments included.
constexpr int MaxScriptChars = 20000;
/// Tokens of a figure script (comments are not counted).
constexpr int MaxScriptTokens = 2000;
/// Characters of one token of a figure script.
constexpr int MaxTokenChars = 64;
/// Steps of one pattern.
constexpr int MaxStepsPerPattern = 1000;
/// Patterns of one file.
constexpr int MaxPatternsPerFile = 1000;
/// Bytes of one diagram picture.
constexpr qsizetype MaxPictureBytes = 10 * 1024 * 1024;
/// The shortest duration of a step in seconds: below it the steps grid refuses
/// one as well. (The other limits of a step's numbers are in patterncore/patternschema.h.)
constexpr double MinDuration = 0;

/// Why `name` is too long for a pattern's name; empty when it is not.
QString nameProblem(const QString &name);
/// Why `text` is too long for a spoken text; empty when it is not.
QString spokenProblem(const QString &text);
/// The same for a text of `chars` characters, for a reader that does not keep it.
QString nameProblem(qsizetype chars);
QString spokenProblem(qsizetype chars);
QString scriptLengthProblem(qsizetype chars);

/// The first limit a figure script passes, found in one pass over its
/// characters: tokens lie between blanks, and "#" starts a comment that runs
/// to the end of its line (comments count as characters, not as tokens).
struct ScriptExcess {
    enum Kind { None, Characters, Tokens, TokenLength };
    Kind kind = None;
    qsizetype token = 0;  ///< for TokenLength: the token's number, from 1
    qsizetype start = 0;  ///< for TokenLength: where the token starts
    qsizetype length = 0; ///< for TokenLength: its characters
};
ScriptExcess scriptExcess(const QString &script);

/// Why `script` is too large for a figure script (characters, tokens, or one
/// token too long); empty when it is not.
QString scriptProblem(const QString &script);

} // namespace limits
} // namespace vantoro
