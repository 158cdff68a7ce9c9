#include "sequence/figureflight.h"

#include "sequence/figurecall.h"
#include "sequence/notationbases.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace vantoro::sequence::detail {

namespace {

using aresti::Turtle;

/// The family of a rolling turn through `turnQuarters` with `whole` rolls
/// (and a half roll after them when `half`) flown along it.
QString rollingTurnFamily(int turnQuarters, int whole, bool half, bool outside, bool alternate)
{
    static const char *const Turns[] = {"", "Quarter", "Half", "Three quarter", "Full"};
    QString family = QString::fromLatin1(Turns[turnQuarters]) + QStringLiteral(" turn");
    if (whole == 0 && !half)
        return family;
    family = QStringLiteral("Rolling ") + family.toLower();
    bool plural = false;
    const QString amount = quartersWords(4 * whole + (half ? 2 : 0), &plural);
    family += QStringLiteral(", ") + (amount.isEmpty() ? QStringLiteral("one") : amount) +
              (plural ? QStringLiteral(" rolls") : QStringLiteral(" roll"));
    family += outside     ? QStringLiteral(" outside")
              : alternate ? QStringLiteral(" alternating")
                          : QStringLiteral(" inside");
    return family;
}

/// One flight of the figure, once: the script written while the turtle
/// flies it, and the parts of its call (the family first, then what is
/// flown on each line). A loop that starts from a vertical line may go
/// either way in the picture; `mask` turns such loops the other way, one bit
/// for each in the order they are flown, and chains() counts them.
class Flight
{
public:
    Flight(const WrittenFigure &written, const RollGroups &groups, SequenceFigure &figure, unsigned mask,
           QString *error)
        : m_written(written), m_groups(groups), m_figure(figure), m_mask(mask), m_error(error),
          m_writer(figure.entryInverted)
    {
    }

    /// Flies the figure; false, with the error set, when it cannot be
    /// flown. Sets the figure's estimated time.
    bool fly();

    int chains() const { return m_chains; }
    const Writer &writer() const { return m_writer; }
    const QStringList &callParts() const { return m_callParts; }

private:
    bool flyRollingTurn();
    bool flyBaseFigure();
    FoundBase baseFigure() const;
    bool placeGroups(const FoundBase &base, QVector<QVector<Element>> *places);
    bool opensWithSpin(const FoundBase &base, const QVector<QVector<Element>> &places, bool *spinEntry);
    bool flyShape(const FoundBase &base, const QVector<QVector<Element>> &places, bool spinEntry);
    bool flyPlace(const QVector<Element> &group, bool onCurve, bool spinEntry, const QString &where);
    bool flyCurve(const QString &op, int degrees);
    void prependFamily(const FoundBase &base, const QVector<Element> &opening, bool spinEntry);
    bool fail(const QString &why)
    {
        *m_error = why;
        return false;
    }

    const WrittenFigure &m_written;
    const RollGroups &m_groups;
    SequenceFigure &m_figure;
    const unsigned m_mask;
    QString *const m_error;
    Writer m_writer;
    QStringList m_callParts;
    int m_chains = 0;
    bool m_inChain = false;   ///< the operation before was a curve: the next curve goes on in its loop
    bool m_flipChain = false; ///< the loop flown now turns the other way in the picture
    double m_loopDegrees = 0;
    double m_spinTurns = 0;
};

bool Flight::fly()
{
    m_writer.line(EndLine);
    if (!(m_written.isRollingTurn() ? flyRollingTurn() : flyBaseFigure()))
        return false;
    if (!m_writer.line(EndLine) || !m_writer.finish())
        return fail(m_writer.error());
    m_figure.seconds = std::round(12.0 + 2.0 * m_figure.rolls + 1.5 * m_figure.snaps + 3.0 * m_spinTurns +
                                  std::max(0.0, m_loopDegrees - 180.0) / 90.0);
    return true;
}

bool Flight::flyRollingTurn()
{
    // A rolling turn: the digits before say the quarters of the turn,
    // those after the rolls flown along it ("2j15": half a turn, one and
    // a half rolls).
    const QString &prefix = m_written.prefix;
    const QString &suffix = m_written.suffix;
    const QString &baseName = m_written.baseName;
    if (!m_written.middles.isEmpty())
        return fail(QStringLiteral("a rolling turn takes no rolls in brackets"));
    const int turnQuarters = prefix.isEmpty() ? 1 : prefix.toInt();
    static const QRegularExpression turnQuartersWritten(QStringLiteral("^[1-4]?$"));
    if (!turnQuartersWritten.match(prefix).hasMatch())
        return fail(QStringLiteral("a rolling turn turns through 1 to 4 quarters"));
    static const QRegularExpression rollCount(QStringLiteral("^(?:([1-8])(5)?)?$"));
    const QRegularExpressionMatch rc = rollCount.match(suffix);
    if (!rc.hasMatch())
        return fail(QStringLiteral("'%1': the rolls of a rolling turn are 1 to 8, or 15 for one and a half")
                        .arg(suffix));
    const int whole = rc.captured(1).isEmpty() ? 0 : rc.captured(1).toInt();
    const bool half = !rc.captured(2).isEmpty();
    const bool outside = baseName == QLatin1String("jo");
    const bool alternate = baseName == QLatin1String("jio") || baseName == QLatin1String("joi");
    QVector<Turtle::CircleRoll> rolls;
    QStringList written;
    for (int i = 0; i < whole + (half ? 1 : 0); ++i) {
        Turtle::CircleRoll roll;
        roll.quarters = i < whole ? 4 : 2;
        roll.opposite = outside || (alternate && (i % 2 == (baseName == QLatin1String("joi") ? 0 : 1)));
        rolls << roll;
        written << (roll.opposite ? QStringLiteral("-") : QString()) +
                       (i < whole ? QStringLiteral("1") : QStringLiteral("1/2"));
    }
    m_figure.rolls = int(rolls.size());
    m_figure.snaps = m_figure.spins = 0;
    if (!m_writer.rollingTurn(90 * turnQuarters, rolls, written))
        return fail(m_writer.error());
    m_callParts << rollingTurnFamily(turnQuarters, whole, half, outside, alternate);
    m_loopDegrees = 90.0 * turnQuarters;
    return true;
}

bool Flight::flyBaseFigure()
{
    const FoundBase base = baseFigure();
    QVector<QVector<Element>> places;
    bool spinEntry = false;
    if (!placeGroups(base, &places) || !opensWithSpin(base, places, &spinEntry) ||
        !flyShape(base, places, spinEntry))
        return false;
    prependFamily(base, places.at(0), spinEntry);
    return true;
}

/// The base figure named, or for rolls alone on a line a line to carry
/// them; a spin goes down a vertical line.
FoundBase Flight::baseFigure() const
{
    if (!m_written.baseName.isEmpty())
        return *findBase(m_written.baseName);
    FoundBase base;
    const QVector<Element> &first = m_groups.first;
    const bool spin = !first.isEmpty() && first.first().isSpin();
    base.shape = spin ? QStringList{QStringLiteral("-90"), QStringLiteral("L"), QStringLiteral("X")}
                      : QStringList{QStringLiteral("L")};
    base.where = QStringList{QString()};
    return base;
}

/// Lays the groups of rolls on the places of the shape (see FoundBase).
bool Flight::placeGroups(const FoundBase &base, QVector<QVector<Element>> *places)
{
    const QVector<QVector<Element>> &between = m_groups.between;
    const int count = int(base.shape.count(QStringLiteral("L")) + base.shape.count(QStringLiteral("M")));
    QVector<QVector<Element>> &groups = *places;
    groups.resize(count);
    if (count == 1) {
        groups[0] = m_groups.first + m_groups.last;
        if (!between.isEmpty())
            return fail(QStringLiteral("this figure takes no rolls in brackets"));
    } else {
        if (between.size() > count - 2)
            return fail(
                QStringLiteral("this figure takes at most %1 groups of rolls in brackets").arg(count - 2));
        groups[0] = m_groups.first;
        groups[count - 1] = m_groups.last;
        for (int i = 0; i < between.size(); ++i)
            groups[i + 1] = between.at(i);
    }
    return true;
}

/// A spin opens the figure: the aircraft stalls from level flight into the
/// first line, straight down.
bool Flight::opensWithSpin(const FoundBase &base, const QVector<QVector<Element>> &places, bool *spinEntry)
{
    *spinEntry = false;
    if (places[0].isEmpty() || !places[0].first().isSpin())
        return true;
    if (base.shape.value(0) != QLatin1String("-90") || base.shape.value(1) != QLatin1String("L"))
        return fail(QStringLiteral("a spin starts a figure whose first line goes straight down"));
    *spinEntry = true;
    return true;
}

/// Flies the operations of the shape in order (see FoundBase), each group of
/// rolls at its place.
bool Flight::flyShape(const FoundBase &base, const QVector<QVector<Element>> &places, bool spinEntry)
{
    int place = 0;
    for (int i = 0; i < base.shape.size(); ++i) {
        const QString &op = base.shape.at(i);
        bool ok = true;
        if (op != QLatin1String("M") && !op.startsWith(QLatin1Char('+')) &&
            !op.startsWith(QLatin1Char('-')) && !op.startsWith(QLatin1Char('~')) &&
            !op.startsWith(QLatin1Char('P')) && !op.startsWith(QLatin1Char('N'))) {
            m_inChain = false;
        }
        if (op == QLatin1String("L") || op == QLatin1String("M")) {
            if (!flyPlace(places.at(place), op == QLatin1String("M"), spinEntry && place == 0,
                          base.where.value(place)))
                return false;
            ++place;
        } else if (op == QLatin1String("r")) {
            Element half;
            half.quarters = 2;
            ok = m_writer.element(half, false);
        } else if (op == QLatin1String("X")) {
            ok = m_writer.toLevel(m_figure.exitInverted);
        } else if (op == QLatin1String("H")) {
            ok = m_writer.stallTurn();
        } else if (op == QLatin1String("U") || op == QLatin1String("UI")) {
            ok = m_writer.tailslide(op == QLatin1String("UI"));
        } else {
            const int degrees = op.mid(1).toInt();
            m_loopDegrees += degrees;
            if (i == 0 && spinEntry)
                continue; // the spin takes the aircraft down
            ok = flyCurve(op, degrees);
        }
        if (!ok)
            return fail(m_writer.error());
    }
    return true;
}

/// Flies one place of the shape, a line (or within the loop around it, when
/// `onCurve`) with its group of rolls, and adds what is flown there to the
/// call. `spinEntry` when the group's first element is the spin that opens
/// the figure.
bool Flight::flyPlace(const QVector<Element> &group, bool onCurve, bool spinEntry, const QString &where)
{
    bool ok = true;
    if (!onCurve && group.isEmpty())
        ok = m_writer.line(SlotLine);
    else if (!onCurve)
        ok = m_writer.line(RollLine);
    for (const Element &e : group) {
        if (!ok)
            break;
        if (e.isSpin() && !(spinEntry && &e == &group.first()))
            return fail(QStringLiteral("a spin starts a figure whose first line goes straight down"));
        if (e.isSpin())
            m_spinTurns += e.quarters / 4.0;
        ok = m_writer.element(e, onCurve && group.size() == 1);
        if (ok && e.isSpin())
            ok = m_writer.line(RollLine);
    }
    if (ok && !onCurve && !group.isEmpty())
        ok = m_writer.line(RollLine);
    if (!ok)
        return fail(m_writer.error());
    const QString words = groupWords(spinEntry ? group.mid(1) : group);
    if (!words.isEmpty())
        m_callParts << (where.isEmpty() ? words : words + QLatin1Char(' ') + where);
    return true;
}

/// Flies one curve of the shape ("+90", "-135", "~135", "P180", "N180").
bool Flight::flyCurve(const QString &op, int degrees)
{
    const bool geometric = op.startsWith(QLatin1Char('+')) || op.startsWith(QLatin1Char('-'));
    if (geometric && m_writer.state().heading % 180 == 90 && !m_inChain) {
        // A loop from a vertical line may go either way in the
        // picture: the written exit decides (see flyToWrittenExit()).
        if ((m_mask >> m_chains) & 1u)
            m_flipChain = !m_flipChain;
        ++m_chains;
    }
    m_inChain = true;
    if (geometric)
        return m_writer.curve(degrees, op.startsWith(QLatin1Char('+')) != m_flipChain);
    if (op.startsWith(QLatin1Char('~')))
        return m_writer.curve(degrees, !m_writer.lastCcw());
    return m_writer.pullOrPush(degrees, op.startsWith(QLatin1Char('P')));
}

/// The call: the family first (a spin before it), then each line.
void Flight::prependFamily(const FoundBase &base, const QVector<Element> &opening, bool spinEntry)
{
    const QString &baseName = m_written.baseName;
    QString family = base.family;
    if (spinEntry) {
        const Element &spin = opening.first();
        const QString spinName = spin.kind == Element::Kind::InvertedSpin ? QStringLiteral("Inverted spin")
                                                                          : QStringLiteral("Spin");
        const QString spinWords = spinName + QStringLiteral(", ") + elementWords(spin);
        family = baseName.isEmpty() || baseName == QLatin1String("iv")
                     ? spinWords
                     : spinWords + QStringLiteral(", then ") + family.left(1).toLower() + family.mid(1);
    }
    if (family.isEmpty())
        family =
            m_callParts.isEmpty() ? QStringLiteral("Straight line") : capitalised(m_callParts.takeFirst());
    m_callParts.prepend(family);
}

} // namespace

bool flyToWrittenExit(const WrittenFigure &written, const RollGroups &groups, SequenceFigure &figure,
                      Writer *writer, QStringList *callParts, QString *error)
{
    Flight plain(written, groups, figure, 0, error);
    if (!plain.fly())
        return false;
    *writer = plain.writer();
    *callParts = plain.callParts();
    const int chains = plain.chains();
    for (unsigned mask = 1; !writer->state().upright != figure.exitInverted && mask < (1u << chains);
         ++mask) {
        QString ignored;
        Flight other(written, groups, figure, mask, &ignored);
        const bool ok = other.fly();
        const aresti::FlightState &ends = other.writer().state();
        if (ok && ends.heading % 180 == 0 && !ends.upright == figure.exitInverted) {
            *writer = other.writer();
            *callParts = other.callParts();
        }
    }
    return true;
}

} // namespace vantoro::sequence::detail
