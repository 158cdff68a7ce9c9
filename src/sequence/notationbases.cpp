/*
 * Holds a table of base figures, each a short flying program with names for its roll places, and
 * looks them up by letters. findBase() tries the name as written in an index over the table, then
 * without a leading "i", turning the upright entry over as it copies it. baseAlternatives() asks
 * findBase() which inverted names exist, so the pattern and the lookup follow one set of rules.
 */
#include "sequence/notationbases.h"

#include <QHash>

#include <algorithm>

namespace vantoro::sequence::detail {

namespace {

// The base figures. Each is flown from level flight to the right; its shape
// is a short program (see FoundBase for its operations and where the groups
// of rolls go). "where" names each place for the call, "|" between them.
struct Base {
    const char *name;
    const char *family;
    const char *shape;
    const char *where;
};

const Base Bases[] = {
    {"d", "45 up line", "+45 L -45", ""},
    {"id", "45 down line", "-45 L +45", ""},
    {"v", "Vertical up line", "+90 L X", ""},
    {"iv", "Vertical down line", "-90 L X", ""},
    {"z", "Figure Z", "+135 L -135", ""},
    {"t", "Tooth", "+45 L -135 L X", "on the 45 up|down"},
    {"k", "Shark tooth", "+90 L +135 L -45", "up|on the 45 down"},
    {"zt", "Z tooth", "+135 L +135 L X", "on the 45 up|down"},
    {"kz", "Shark Z", "+90 L +135 L +135", "up|on the 45 down"},
    {"a", "Split S", "L -180 L", "|at the bottom"},
    {"m", "Immelmann", "L +180 L", "|on top"},
    {"o", "Loop", "+180 M +180", "on top"},
    {"ao", "Half loop into a loop", "L -180 -180 M -180 L", "|on top|"},
    {"qo", "Square loop", "+90 L +90 L +90 L +90", "up|on top|down"},
    {"dq", "Diamond loop", "+45 L +90 L +90 L +90 L +45",
     "on the first side|on the second side|on the third side|on the fourth side"},
    {"qq", "Eight sided loop", "+45 L +45 L +45 L +45 L +45 L +45 L +45 L +45",
     "on the 45 up|up|on the 45 up|on top|on the 45 down|down|on the 45 down"},
    {"c", "Half Cuban", "L +225 L -45", "|down"},
    {"rc", "Reverse half Cuban", "+45 L -225 L", "up|at the bottom"},
    {"g", "Goldfish", "+45 L -270 L +45", "on the first 45 up|on the second 45 up"},
    {"p", "Figure P", "L +180 M +90 L X", "|on top|down"},
    {"rp", "Reverse figure P", "+90 L +180 M +90 L", "up|in the loop|after the loop"},
    {"rpp", "Reverse figure P, pushed", "+90 L -180 M -90 L", "up|in the loop|after the loop"},
    {"q", "Figure Q", "L +180 M +135 L +45", "|on top|on the 45 down"},
    {"rq", "Reverse figure Q", "+45 L +180 M +135 L", "on the 45 up|in the loop|after the loop"},
    {"y", "Keyhole", "+45 L +180 M +45 L X", "on the 45 up|in the loop|down"},
    {"ry", "Reverse keyhole", "+90 L +180 M +45 L +45", "up|in the loop|on the 45 down"},
    {"zy", "Z keyhole", "+135 L -180 M -45 L X", "on the 45 up|in the loop|down"},
    {"cc", "Cuban eight", "+225 L -270 L +45", "on the first 45 down|on the second 45 down"},
    {"rcc", "Reverse Cuban eight", "+45 L -225 -45 L +225", "on the first 45 up|on the second 45 up"},
    {"mm", "Double Immelmann", "L +180 L -180 L", "|on top|on top"},
    {"oo", "Two loops", "+180 M +180 +180 M +180", "on the first top|on the second top"},
    {"ooo", "Loop over loop", "+180 M +180 +180 M +180", "on the first top|on the second top"},
    {"b", "Humpty", "+90 L P180 L X", "up|down"},
    {"pb", "Push humpty", "+90 L N180 L X", "up|down"},
    {"bb", "Double humpty", "+90 L P180 L P180 L X", "up|down|up"},
    {"pbb", "Double humpty, push first", "+90 L N180 L P180 L X", "up|down|up"},
    {"bpb", "Double humpty, push second", "+90 L P180 L N180 L X", "up|down|up"},
    {"pbpb", "Double push humpty", "+90 L N180 L N180 L X", "up|down|up"},
    {"db", "Diagonal humpty", "+45 L +180 L -45", "on the 45 up|on the 45 down"},
    {"rdb", "Reverse diagonal humpty", "+45 L -180 L -45", "on the 45 up|on the 45 down"},
    {"h", "Hammerhead", "+90 L H L X", "up|down"},
    {"dh", "Hammerhead from a 45", "+45 L +45 L H L X", "on the 45 up|up|down"},
    {"hd", "Hammerhead to a 45", "+90 L H L -45 L -45", "up|down|on the 45 down"},
    {"dhd", "Hammerhead on 45 lines", "+45 L +45 L H L -45 L -45", "on the 45 up|up|down|on the 45 down"},
    {"ta", "Tailslide", "+90 L U L X", "up|down"},
    {"ita", "Tailslide, wheels up", "+90 L UI L X", "up|down"},
    {"n", "Figure N", "+90 L P135 L ~135 L X", "up|on the 45 down|up"},
    {"pn", "Push figure N", "+90 L N135 L ~135 L X", "up|on the 45 down|up"},
    {"w", "Bow", "+45 L +225 L -225 L -45", "on the 45 up|down|on the 45 up"},
    {"gg", "Double goldfish", "+45 L -270 L +270 L -45",
     "on the first 45 up|on the 45 across|on the last 45 up"},
    {"oj", "Clover leaf", "+180 M +180", "on top"},
    {"mj", "Half barrel roll up", "L +180 r L", "|on top"},
    {"aj", "Half barrel roll down", "L -180 r L", "|at the bottom"},
};

// Turns a place name over: "on the 45 up" becomes "on the 45 down", "on top" becomes "at the
// bottom". A name with none of these words, such as "in the loop", comes back unchanged.
QString swapUpDown(QString text)
{
    // The character \x01 holds the place of the first word while the second is replaced. With two
    // direct replacements both words would end up the same.
    text.replace(QStringLiteral("up"), QStringLiteral("\x01"));
    text.replace(QStringLiteral("down"), QStringLiteral("up"));
    text.replace(QStringLiteral("\x01"), QStringLiteral("down"));
    text.replace(QStringLiteral("on top"), QStringLiteral("\x01"));
    text.replace(QStringLiteral("at the bottom"), QStringLiteral("on top"));
    text.replace(QStringLiteral("\x01"), QStringLiteral("at the bottom"));
    return text;
}

const QHash<QString, const Base *> &baseIndex()
{
    // Built on the first call and kept; its pointers stay valid because Bases is static. Names in
    // the table must differ, as a later row would replace an earlier one here.
    static const QHash<QString, const Base *> index = [] {
        QHash<QString, const Base *> h;
        for (const Base &b : Bases)
            h.insert(QString::fromLatin1(b.name), &b);
        return h;
    }();
    return index;
}

} // namespace

std::optional<FoundBase> findBase(const QString &name)
{
    const auto &index = baseIndex();
    const auto make = [](const Base *b, bool flipped) {
        FoundBase f;
        f.family = QString::fromLatin1(b->family);
        f.shape = QString::fromLatin1(b->shape).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString where = QString::fromLatin1(b->where);
        // Empty pieces are kept so that piece n still belongs to place n: "|on top" gives "" and
        // "on top".
        f.where = where.split(QLatin1Char('|'));
        if (flipped) {
            f.family = QStringLiteral("Inverted ") + f.family.left(1).toLower() + f.family.mid(1);
            // Just the + and - curves change sign. A P or N stays the same pull or push the other
            // way up, and ~ follows the curve before it, so "ib" becomes "-90 L P180 L X".
            for (QString &op : f.shape) {
                if (op.startsWith(QLatin1Char('+')))
                    op[0] = QLatin1Char('-');
                else if (op.startsWith(QLatin1Char('-')))
                    op[0] = QLatin1Char('+');
            }
            for (QString &w : f.where)
                w = swapUpDown(w);
        }
        return f;
    };
    // The name as written goes first, so "id" is the listed 45 down line and not an inverted "d".
    if (const auto it = index.constFind(name); it != index.cend())
        return make(*it, false);
    // Tailslides have their own inverted form; hammerheads have none.
    if (name.startsWith(QLatin1Char('i')) && !name.mid(1).startsWith(QLatin1Char('i'))) {
        const auto it = index.constFind(name.mid(1));
        if (it != index.cend() && !name.mid(1).startsWith(QLatin1String("ta")) &&
            !name.mid(1).contains(QLatin1Char('h')))
            return make(*it, true);
    }
    return std::nullopt;
}

/// Every name findBase() knows, longest first, as a regular expression
/// alternative.
QString baseAlternatives()
{
    QStringList names;
    for (const Base &b : Bases) {
        const QString n = QString::fromLatin1(b.name);
        names << n;
        // "ib" goes in and "ih" does not. "id" and "iv" come in twice, as rows and again from "d"
        // and "v", which does not change what the pattern matches.
        if (findBase(QStringLiteral("i") + n))
            names << QStringLiteral("i") + n;
    }
    // These four have no row in the table, so findBase() returns nothing for them although the
    // pattern matches them.
    names << QStringLiteral("j") << QStringLiteral("jo") << QStringLiteral("jio") << QStringLiteral("joi");
    // A regular expression takes the first alternative that fits, so "pbpb" has to stand before
    // "pb" and "p".
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    return names.join(QLatin1Char('|'));
}

} // namespace vantoro::sequence::detail
