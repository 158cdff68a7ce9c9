#pragma once

#include <QString>
#include <QVector>

namespace vantoro::sequence::detail {

/// One element flown on a line or within a loop: a roll, a snap or a spin.
struct Element {
    enum class Kind { Roll, Snap, OutsideSnap, Spin, InvertedSpin };
    Kind kind = Kind::Roll;
    int quarters = 4;
    int points = 0;        ///< n of an n x d point roll, 0 for none
    int pointOf = 0;       ///< d
    bool opposite = false; ///< turns the other way from the element before it
    bool isSpin() const { return kind == Kind::Spin || kind == Kind::InvertedSpin; }
    bool isSnap() const { return kind == Kind::Snap || kind == Kind::OutsideSnap; }
};

/// "zero" to "sixteen", digits beyond.
QString numberWord(int n);

/// "half", "three quarter", "one and a half" ... of quarter turns; `plural`
/// says whether the noun after it takes an s.
QString quartersWords(int quarters, bool *plural);

/// What is said for one element ("one and a half snaps", "four point roll").
QString elementWords(const Element &e);

/// What is said for a group of elements, "opposite" after those turning the
/// other way, " and " between them.
QString groupWords(const QVector<Element> &group);

/// Reads one group of rolls ("1,24", "8;3if", ",f", "6s"). Returns false
/// and sets `why` when a digit makes no roll.
bool readGroup(const QString &group, QVector<Element> *out, QString *why);

} // namespace vantoro::sequence::detail
