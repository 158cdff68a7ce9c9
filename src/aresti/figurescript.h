#pragma once

#include "aresti/drawing.h"
#include "core/contentlimits.h"

#include <QString>

namespace vantoro::aresti {

/// Reads a figure written as a short string of tokens, separated by blanks,
/// and draws it with a Turtle.
///
/// Tokens (lengths and radii in figure units):
///   A<deg>        first heading (before anything is drawn; default 0)
///   I             start inverted (before anything is drawn)
///   L<len>        straight line
///   G<len>        level run along the ground (take-off, landing)
///   P<deg>[:<r>]  pull through deg degrees (multiple of 45)
///   N<deg>[:<r>]  push through deg degrees
///                 radius r defaults to 1 for half loops and more, 0.35 for corners
///   K<deg>[:<r>]  knife-edge curve turning left (counter-clockwise), after a
///   J<deg>[:<r>]  quarter roll; J turns right
///   R             full roll        R<n>/<d>  part of a roll (R1/2, R1/4, R3/4)
///   R<n>x<d>      point roll: n points of a d-point roll (R4x4, R2x2, R2x4)
///   -R...         the same roll turning the other way (against plain R)
///                 A roll or snap (or Q) between two curves is integrated in
///                 the loop and marked on the arc; elsewhere it takes a short line.
///   S, S<n>/<d>   snap roll, whole or part (S3/4, S3/2); -S the other way
///   Sp<turns>     spin from level flight, in whole, half or quarter turns
///                 (Sp2, Sp1.5, Sp1.75; an odd quarter leaves it in knife-edge)
///   -Sp<turns>    a spin the other way, straight after a spin (lines between)
///   X, X<len>     from a vertical line after a quarter roll, two pulls across
///                 the box with a line between (drawn slanted), back along the
///                 vertical the other way (top hat across the box)
///   H             stall turn at the top of a vertical climb
///   T             flat 180 degree turn
///   U, UI         tailslide at the top of a vertical climb, wheels down (U)
///                 or wheels up (UI)
///   C<deg>[/<r>,...]  flat turn of 90, 180, 270 or 360 degrees with its rolls
///                 written as for O; a quarter turn ends across the box
///   Z             the flight turns across the box after an odd quarter roll
///                 (or quarter turn) and back: a short slanting stroke, the
///                 side view goes on as before that quarter
///   O<rolls>      flat full circle with that many rolls along it
///   O<r>,<r>...   the same with its rolls one by one, spread evenly round it:
///                 1 (a roll), 1/2, 3/4 (part of one) or 2x4 (points), each
///                 with "-" for the other way; O1/2,-1/2,1/2 leaves inverted
///   Q             "?" on the line: its rolls are still to be confirmed
///   QU, QI        the same, where the rolls are known to leave the aircraft
///                 upright (QU) or inverted (QI), on a line that is not vertical
/// Lengths are at most 50, radii at most 20, curves at most 720 degrees,
/// roll parts at most 16, spins at most 10 turns, circles at most 16 rolls;
/// a number outside its range is an error naming its token.
///
/// A script is at most MaxCharacters characters and MaxTokens tokens, a
/// token at most MaxTokenCharacters characters; a longer one is refused
/// before any of it is read, with a message that says which limit it passed.
///
/// A whole figure script, as it is kept with a picture (read()), may spread
/// its tokens over several lines; "#" starts a comment that runs to the end
/// of its line, and the word "or" starts the other option the schedule
/// offers for the figure, drawn beside it.
class FigureScript
{
public:
    static constexpr int MaxCharacters = limits::MaxScriptChars;
    static constexpr int MaxTokens = limits::MaxScriptTokens;
    static constexpr int MaxTokenCharacters = limits::MaxTokenChars;

    /// Checks `script` (comments and the other option included) against the
    /// limits above. Returns false and sets `error` when it passes one.
    static bool withinLimits(const QString &script, QString *error = nullptr);

    /// Draws `tokens`. Returns false and sets `error` (naming the token) when
    /// the string cannot be read or the figure cannot be flown.
    static bool draw(const QString &tokens, Drawing *out, QString *error = nullptr);

    /// A figure script read: the figure and the other option, if any.
    struct Figure {
        Drawing drawing;
        Drawing option;
        bool hasOption = false;
    };
    /// Reads a whole figure script. Returns false and sets `error` (naming
    /// the token in trouble) when a part cannot be drawn.
    static bool read(const QString &script, Figure *out, QString *error = nullptr);
    /// The tokens of a script without its comments, on one line; the
    /// option, if any, after " or ".
    static QString tokensOf(const QString &script);
};

} // namespace vantoro::aresti
