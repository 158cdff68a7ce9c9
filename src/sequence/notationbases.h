#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vantoro::sequence::detail {

/// A base figure found by name: a listed one, or the inverted form of one
/// ("ib", "irp"), flown the other way up.
///
/// `shape` is a short program, one operation a string, flown from level
/// flight to the right:
///   +deg / -deg   a curve turning the picture's way up (counter-clockwise)
///                 or down, pulled or pushed as the attitude then makes it
///   Pdeg / Ndeg   a pull or push, whichever way that turns in the picture
///   ~deg          a curve the other way from the curve before it
///   L             a line carrying the next group of rolls
///   M             the next group of rolls flown within the loop around it
///   X             back to level flight: from a vertical line the way that
///                 leaves the attitude the figure is written to end in
///   H, U, UI      stall turn, tailslide wheels down, wheels up
///   r             the half roll a barrel roll's half loop has in it
/// Groups of rolls go to the L and M places in order: the first group
/// written (before the letters) to the first, the last (after them) to the
/// last, the groups in brackets to those between. A figure with one place
/// takes both the first and the last group there.
/// `where` names each place for the call.
struct FoundBase {
    QString family;
    QStringList shape;
    QStringList where;
};

std::optional<FoundBase> findBase(const QString &name);

/// Every name findBase() knows, longest first, as a regular expression
/// alternative.
QString baseAlternatives();

} // namespace vantoro::sequence::detail
