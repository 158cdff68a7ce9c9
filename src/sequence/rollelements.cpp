/*
 * Turns the written form of a roll group into elements, and elements into spoken words.
 * readGroup() cuts the text at "," and ";" and passes each piece to readElement(), which works out
 * the quarter turns. The wording functions then need just the element's fields, not the text it
 * came from. Quarter turns are the common unit: 4 is a whole roll, snap or turn.
 */
#include "sequence/rollelements.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace vantoro::sequence::detail {

namespace {

const char *const NumberWords[] = {"zero",   "one",      "two",      "three",   "four",   "five",
                                   "six",    "seven",    "eight",    "nine",    "ten",    "eleven",
                                   "twelve", "thirteen", "fourteen", "fifteen", "sixteen"};

/// The quarter turns a single roll digit stands for (0 for "0", no roll).
int digitQuarters(QChar digit)
{
    // Indexed by the digit: "1" is a whole roll, "2" a half, "4" and "8" both a quarter. The
    // expression in readElement() ensures that the index is 0 to 9.
    static const int Quarters[] = {0, 4, 2, 3, 1, 5, 6, 7, 1, 8};
    return Quarters[digit.digitValue()];
}

/// Reads one element of a group ("24", "2f", "3is"), turning the other way
/// when `opposite`. Returns false and sets `why` when it makes no roll;
/// leaves `out` empty for a "0", which flies none.
bool readElement(const QString &written, bool opposite, std::optional<Element> *out, QString *why)
{
    static const QRegularExpression element(QStringLiteral("^(\\d*)(if|is|f|s)?$"));
    const QRegularExpressionMatch m = element.match(written);
    if (!m.hasMatch()) {
        *why = QStringLiteral("'%1' is no roll").arg(written);
        return false;
    }
    const QString digits = m.captured(1);
    const QString kind = m.captured(2);
    Element e;
    e.opposite = opposite;
    if (!kind.isEmpty()) {
        e.kind = kind == QLatin1String("f")    ? Element::Kind::Snap
                 : kind == QLatin1String("if") ? Element::Kind::OutsideSnap
                 : kind == QLatin1String("s")  ? Element::Kind::Spin
                                               : Element::Kind::InvertedSpin;
        // "8" is refused because it means a two point quarter roll, and a second digit because it
        // would make a hesitation roll. "6s" is six quarters, one and a half turns; a bare "f" is
        // a whole snap.
        if (digits.size() > 1 || digits == QLatin1String("8") || digits == QLatin1String("0")) {
            *why = QStringLiteral("'%1': snaps and spins take one digit from 1 to 7, or 9").arg(written);
            return false;
        }
        e.quarters = digits.isEmpty() ? 4 : digitQuarters(digits.at(0));
    } else if (digits.size() == 1) {
        e.quarters = digitQuarters(digits.at(0));
        if (digits == QLatin1String("8")) {
            e.points = 2;
            e.pointOf = 8;
        }
        if (e.quarters == 0)
            return true;
    } else {
        // Hesitation rolls: the points flown, then the points of a whole roll.
        const int of = digits.right(1).toInt();
        const int n = digits.left(digits.size() - 1).toInt();
        // The points flown must end on a quarter turn: "24" gives 4 * 2 / 4 = 2 quarters and "168"
        // gives 8, but "38" is refused since 12 does not divide by 8.
        if ((of != 2 && of != 4 && of != 8) || n < 2 || n > 16 || (4 * n) % of != 0) {
            *why = QStringLiteral("'%1' is no roll: a hesitation roll is the points flown, then 2, 4 or 8 "
                                  "points to a roll (\"24\", \"44\", \"48\")")
                       .arg(written);
            return false;
        }
        e.points = n;
        e.pointOf = of;
        e.quarters = 4 * n / of;
    }
    *out = e;
    return true;
}

} // namespace

QString numberWord(int n)
{
    return n >= 0 && n <= 16 ? QString::fromLatin1(NumberWords[n]) : QString::number(n);
}

QString quartersWords(int quarters, bool *plural)
{
    static const char *const Parts[] = {"", "a quarter", "a half", "three quarter"};
    static const char *const Alone[] = {"", "quarter", "half", "three quarter"};
    // 4 quarters give an empty string, which tells the caller to use the bare noun; 2 give "half",
    // and 6 give "one and a half" with `plural` set.
    const int whole = quarters / 4;
    const int part = quarters % 4;
    *plural = whole > 1 || (whole == 1 && part != 0);
    if (whole == 0)
        return QString::fromLatin1(Alone[part]);
    if (part == 0)
        return whole == 1 ? QString() : numberWord(whole);
    return numberWord(whole) + QStringLiteral(" and ") + QString::fromLatin1(Parts[part]);
}

QString elementWords(const Element &e)
{
    bool plural = false;
    const QString amount = quartersWords(e.quarters, &plural);
    // A whole turn is "one turn" for a spin but plain "roll" or "snap" for the others.
    const auto noun = [&](const QString &one) {
        const QString word = plural ? one + QLatin1Char('s') : one;
        if (amount.isEmpty())
            return e.isSpin() ? QStringLiteral("one ") + word : word;
        return amount + QLatin1Char(' ') + word;
    };
    switch (e.kind) {
    case Element::Kind::Snap:
        return noun(QStringLiteral("snap"));
    case Element::Kind::OutsideSnap:
        return amount.isEmpty()
                   ? QStringLiteral("outside snap")
                   : amount + (plural ? QStringLiteral(" outside snaps") : QStringLiteral(" outside snap"));
    case Element::Kind::Spin:
    case Element::Kind::InvertedSpin:
        return noun(QStringLiteral("turn"));
    case Element::Kind::Roll:
        break;
    }
    // "44" is said as "four point roll" but "24" as "two point half roll", since the points alone
    // would not tell how far it turns.
    if (e.points > 0) {
        if (e.points == e.pointOf)
            return QStringLiteral("%1 point roll").arg(numberWord(e.pointOf));
        return QStringLiteral("%1 point %2").arg(numberWord(e.points), noun(QStringLiteral("roll")));
    }
    return noun(QStringLiteral("roll"));
}

QString groupWords(const QVector<Element> &group)
{
    QStringList parts;
    for (const Element &e : group)
        parts << elementWords(e) + (e.opposite ? QStringLiteral(" opposite") : QString());
    return parts.join(QStringLiteral(" and "));
}

// Appends to `out` without clearing it, so a refused group can leave its earlier elements there.
// The way flips at a comma, so the flag compares an element with the start of the group: in
// "1,2,3" just the second has it, in "1,2;3" the second and third.
bool readGroup(const QString &group, QVector<Element> *out, QString *why)
{
    QString current;
    // "," turns the next element the other way, ";" keeps the way of the one before.
    bool opposite = false;
    bool any = false;
    const auto flush = [&](bool isOpposite) -> bool {
        if (current.isEmpty()) {
            // A separator before the first element only says on which side
            // its mark is drawn.
            return true;
        }
        std::optional<Element> e;
        if (!readElement(current, isOpposite, &e, why))
            return false;
        if (e) {
            out->append(*e);
            any = true;
        }
        current.clear();
        return true;
    };
    for (const QChar c : group) {
        if (c == QLatin1Char(',') || c == QLatin1Char(';')) {
            // Noted before flush() clears `current`. A comma after an element flips the way, even
            // after a "0", but a leading one does not: the snap in ",f" is not opposite, the "1"
            // in "0,1" is.
            const bool hadElement = !current.isEmpty();
            if (!flush(opposite))
                return false;
            if (c == QLatin1Char(',') && (hadElement || any))
                opposite = !opposite;
        } else {
            current += c;
        }
    }
    // No separator follows the last element, so it is stored here.
    return flush(opposite);
}

} // namespace vantoro::sequence::detail
