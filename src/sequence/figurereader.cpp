#include "sequence/figurereader.h"

#include "aresti/figurescript.h"
#include "sequence/figurecall.h"
#include "sequence/notationbases.h"
#include "sequence/rollelements.h"
#include "sequence/scriptwriter.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace vantoro::sequence::detail {

namespace {

using aresti::Turtle;

/// Strips the drawing marks a figure may carry: line lengths (. ' ` ~ +),
/// exit-direction switches (> ^), a leading "/" and quoted comments.
QString stripMarks(const QString &token)
{
    QString out;
    bool quoted = false;
    for (const QChar c : token) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (QStringLiteral(".'`~+>^/").contains(c))
            continue;
        out += c;
    }
    return out;
}

} // namespace

bool readFigureCore(const QString &notation, SequenceFigure *out, QString *error)
{
    const QString core = stripMarks(notation);
    if (core.isEmpty())
        return (*error = QStringLiteral("no figure")), false;
    static const QRegularExpression shape(
        QStringLiteral("^(-*)((?:[0-9,;]|if|is|f|s)*?)(%1)((?:\\([0-9,;fis]*\\))*)"
                       "((?:[0-9,;]|if|is|f|s)*)(-*)$")
            .arg(baseAlternatives()));
    static const QRegularExpression rollsOnly(QStringLiteral("^(-*)((?:[0-9,;]|if|is|f|s)+)(-*)$"));
    static const QRegularExpression middle(QStringLiteral("\\(([^()]*)\\)"));

    SequenceFigure figure;
    figure.notation = notation;
    QString baseName;
    QString prefix, suffix;
    QStringList middles;
    if (const QRegularExpressionMatch m = shape.match(core); m.hasMatch()) {
        figure.entryInverted = !m.captured(1).isEmpty();
        prefix = m.captured(2);
        baseName = m.captured(3);
        for (auto it = middle.globalMatch(m.captured(4)); it.hasNext();)
            middles << it.next().captured(1);
        suffix = m.captured(5);
        figure.exitInverted = !m.captured(6).isEmpty();
    } else if (const QRegularExpressionMatch r = rollsOnly.match(core); r.hasMatch()) {
        figure.entryInverted = !r.captured(1).isEmpty();
        prefix = r.captured(2);
        figure.exitInverted = !r.captured(3).isEmpty();
    } else {
        static const QRegularExpression letters(QStringLiteral("[a-z]+"));
        const QString word = letters.match(core).captured(0);
        *error = word.isEmpty() ? QStringLiteral("this is no figure")
                                : QStringLiteral("'%1' is no base figure we know").arg(word);
        return false;
    }

    QString why;
    QVector<Element> first, last;
    const bool rollingTurn = baseName.startsWith(QLatin1Char('j'));
    if (!rollingTurn && (!readGroup(prefix, &first, &why) || !readGroup(suffix, &last, &why)))
        return (*error = why), false;
    QVector<QVector<Element>> between;
    for (const QString &g : std::as_const(middles)) {
        QVector<Element> group;
        if (!readGroup(g, &group, &why))
            return (*error = why), false;
        between << group;
    }
    for (const auto *group : {&first, &last}) {
        for (const Element &e : *group) {
            figure.rolls += e.isSnap() || e.isSpin() ? 0 : 1;
            figure.snaps += e.isSnap() ? 1 : 0;
            figure.spins += e.isSpin() ? 1 : 0;
        }
    }
    for (const auto &group : std::as_const(between)) {
        for (const Element &e : group) {
            figure.rolls += e.isSnap() || e.isSpin() ? 0 : 1;
            figure.snaps += e.isSnap() ? 1 : 0;
            figure.spins += e.isSpin() ? 1 : 0;
        }
    }

    // Flies the figure; `mask` turns the loops that start from vertical
    // lines the other way in the picture, one bit for each (`chains` counts them).
    const auto attempt = [&](unsigned mask, int *chains, Writer &writer, QStringList &callParts) -> bool {
        double loopDegrees = 0;
        double spinTurns = 0;
        writer.line(EndLine);

        if (baseName.startsWith(QLatin1Char('j'))) {
            // A rolling turn: the digits before say the quarters of the turn,
            // those after the rolls flown along it ("2j15": half a turn, one and
            // a half rolls).
            if (!middles.isEmpty())
                return (*error = QStringLiteral("a rolling turn takes no rolls in brackets")), false;
            const int turnQuarters = prefix.isEmpty() ? 1 : prefix.toInt();
            static const QRegularExpression turnQuartersWritten(QStringLiteral("^[1-4]?$"));
            if (!turnQuartersWritten.match(prefix).hasMatch())
                return (*error = QStringLiteral("a rolling turn turns through 1 to 4 quarters")), false;
            static const QRegularExpression rollCount(QStringLiteral("^(?:([1-8])(5)?)?$"));
            const QRegularExpressionMatch rc = rollCount.match(suffix);
            if (!rc.hasMatch())
                return (*error = QStringLiteral(
                                     "'%1': the rolls of a rolling turn are 1 to 8, or 15 for one and a half")
                                     .arg(suffix)),
                       false;
            const int whole = rc.captured(1).isEmpty() ? 0 : rc.captured(1).toInt();
            const bool half = !rc.captured(2).isEmpty();
            const bool outside = baseName == QLatin1String("jo");
            const bool alternate = baseName == QLatin1String("jio") || baseName == QLatin1String("joi");
            QVector<Turtle::CircleRoll> rolls;
            QStringList written;
            for (int i = 0; i < whole + (half ? 1 : 0); ++i) {
                Turtle::CircleRoll roll;
                roll.quarters = i < whole ? 4 : 2;
                roll.opposite =
                    outside || (alternate && (i % 2 == (baseName == QLatin1String("joi") ? 0 : 1)));
                rolls << roll;
                written << (roll.opposite ? QStringLiteral("-") : QString()) +
                               (i < whole ? QStringLiteral("1") : QStringLiteral("1/2"));
            }
            figure.rolls = int(rolls.size());
            figure.snaps = figure.spins = 0;
            if (!writer.rollingTurn(90 * turnQuarters, rolls, written))
                return (*error = writer.error()), false;
            static const char *const Turns[] = {"", "Quarter", "Half", "Three quarter", "Full"};
            QString family = QString::fromLatin1(Turns[turnQuarters]) + QStringLiteral(" turn");
            if (!rolls.isEmpty()) {
                family = QStringLiteral("Rolling ") + family.toLower();
                bool plural = false;
                const QString amount = quartersWords(4 * whole + (half ? 2 : 0), &plural);
                family += QStringLiteral(", ") + (amount.isEmpty() ? QStringLiteral("one") : amount) +
                          (plural ? QStringLiteral(" rolls") : QStringLiteral(" roll"));
                family += outside     ? QStringLiteral(" outside")
                          : alternate ? QStringLiteral(" alternating")
                                      : QStringLiteral(" inside");
            }
            callParts << family;
            loopDegrees = 90.0 * turnQuarters;
        } else {
            FoundBase base;
            if (baseName.isEmpty()) {
                // Rolls alone on a line; a spin goes down a vertical line.
                const bool spin = !first.isEmpty() && first.first().isSpin();
                base.shape =
                    spin ? QStringList{QStringLiteral("-90"), QStringLiteral("L"), QStringLiteral("X")}
                         : QStringList{QStringLiteral("L")};
                base.where = QStringList{QString()};
            } else {
                base = *findBase(baseName);
            }
            const int places =
                int(base.shape.count(QStringLiteral("L")) + base.shape.count(QStringLiteral("M")));
            QVector<QVector<Element>> groups(places);
            if (places == 1) {
                groups[0] = first + last;
                if (!between.isEmpty())
                    return (*error = QStringLiteral("this figure takes no rolls in brackets")), false;
            } else {
                if (between.size() > places - 2)
                    return (*error =
                                QStringLiteral("this figure takes at most %1 groups of rolls in brackets")
                                    .arg(places - 2)),
                           false;
                groups[0] = first;
                groups[places - 1] = last;
                for (int i = 0; i < between.size(); ++i)
                    groups[i + 1] = between.at(i);
            }

            // A spin opens the figure: the aircraft stalls from level flight
            // into the first line, straight down.
            bool spinEntry = false;
            if (!groups[0].isEmpty() && groups[0].first().isSpin()) {
                if (base.shape.value(0) != QLatin1String("-90") || base.shape.value(1) != QLatin1String("L"))
                    return (*error =
                                QStringLiteral("a spin starts a figure whose first line goes straight down")),
                           false;
                spinEntry = true;
            }

            int place = 0;
            bool inChain = false;
            bool flipChain = false;
            for (int i = 0; i < base.shape.size(); ++i) {
                const QString &op = base.shape.at(i);
                bool ok = true;
                if (op != QLatin1String("M") && !op.startsWith(QLatin1Char('+')) &&
                    !op.startsWith(QLatin1Char('-')) && !op.startsWith(QLatin1Char('~')) &&
                    !op.startsWith(QLatin1Char('P')) && !op.startsWith(QLatin1Char('N'))) {
                    inChain = false;
                }
                if (op == QLatin1String("L") || op == QLatin1String("M")) {
                    const QVector<Element> &group = groups.at(place);
                    const bool onCurve = op == QLatin1String("M");
                    if (!onCurve && group.isEmpty())
                        ok = writer.line(SlotLine);
                    else if (!onCurve)
                        ok = writer.line(RollLine);
                    for (const Element &e : group) {
                        if (!ok)
                            break;
                        if (e.isSpin() && !(spinEntry && place == 0 && &e == &group.first()))
                            return (*error = QStringLiteral(
                                        "a spin starts a figure whose first line goes straight down")),
                                   false;
                        if (e.isSpin())
                            spinTurns += e.quarters / 4.0;
                        ok = writer.element(e, onCurve && group.size() == 1);
                        if (ok && e.isSpin())
                            ok = writer.line(RollLine);
                    }
                    if (ok && !onCurve && !group.isEmpty())
                        ok = writer.line(RollLine);
                    const QString words = groupWords(spinEntry && place == 0 ? group.mid(1) : group);
                    const QString where = base.where.value(place);
                    if (!words.isEmpty())
                        callParts << (where.isEmpty() ? words : words + QLatin1Char(' ') + where);
                    ++place;
                } else if (op == QLatin1String("r")) {
                    Element half;
                    half.quarters = 2;
                    ok = writer.element(half, false);
                } else if (op == QLatin1String("X")) {
                    ok = writer.toLevel(figure.exitInverted);
                } else if (op == QLatin1String("H")) {
                    ok = writer.stallTurn();
                } else if (op == QLatin1String("U") || op == QLatin1String("UI")) {
                    ok = writer.tailslide(op == QLatin1String("UI"));
                } else {
                    const int degrees = op.mid(1).toInt();
                    loopDegrees += degrees;
                    if (i == 0 && spinEntry)
                        continue; // the spin takes the aircraft down
                    const bool geometric = op.startsWith(QLatin1Char('+')) || op.startsWith(QLatin1Char('-'));
                    if (geometric && writer.state().heading % 180 == 90 && !inChain) {
                        // A loop from a vertical line may go either way in the
                        // picture: the written exit decides (see below).
                        if ((mask >> *chains) & 1u)
                            flipChain = !flipChain;
                        ++*chains;
                    }
                    inChain = true;
                    if (geometric)
                        ok = writer.curve(degrees, op.startsWith(QLatin1Char('+')) != flipChain);
                    else if (op.startsWith(QLatin1Char('~')))
                        ok = writer.curve(degrees, !writer.lastCcw());
                    else
                        ok = writer.pullOrPush(degrees, op.startsWith(QLatin1Char('P')));
                }
                if (!ok)
                    return (*error = writer.error()), false;
            }

            // The call: the family first (a spin before it), then each line.
            QString family = base.family;
            if (spinEntry) {
                const Element &spin = groups[0].first();
                const QString spinName = spin.kind == Element::Kind::InvertedSpin
                                             ? QStringLiteral("Inverted spin")
                                             : QStringLiteral("Spin");
                const QString spinWords = spinName + QStringLiteral(", ") + elementWords(spin);
                family =
                    baseName.isEmpty() || baseName == QLatin1String("iv")
                        ? spinWords
                        : spinWords + QStringLiteral(", then ") + family.left(1).toLower() + family.mid(1);
            }
            if (family.isEmpty()) {
                family = callParts.isEmpty() ? QStringLiteral("Straight line")
                                             : capitalised(callParts.takeFirst());
            }
            callParts.prepend(family);
        }
        if (!writer.line(EndLine) || !writer.finish())
            return (*error = writer.error()), false;
        figure.seconds = std::round(12.0 + 2.0 * figure.rolls + 1.5 * figure.snaps + 3.0 * spinTurns +
                                    std::max(0.0, loopDegrees - 180.0) / 90.0);
        return true;
    };

    QStringList callParts;
    Writer writer(figure.entryInverted);
    int chains = 0;
    if (!attempt(0, &chains, writer, callParts))
        return false;
    for (unsigned mask = 1; !writer.state().upright != figure.exitInverted && mask < (1u << chains); ++mask) {
        Writer other(figure.entryInverted);
        QStringList otherParts;
        int seen = 0;
        QString ignored;
        QString *kept = error;
        error = &ignored;
        const bool ok = attempt(mask, &seen, other, otherParts);
        error = kept;
        if (ok && other.state().heading % 180 == 0 && !other.state().upright == figure.exitInverted) {
            writer = other;
            callParts = otherParts;
        }
    }
    if (figure.entryInverted)
        callParts.insert(1, QStringLiteral("inverted entry"));

    const bool endsInverted = !writer.state().upright;
    if (endsInverted != figure.exitInverted)
        return (*error =
                    figure.exitInverted
                        ? QStringLiteral("the rolls written leave the aircraft upright, but the figure is "
                                         "written to end inverted")
                        : QStringLiteral("the rolls written leave the aircraft inverted, but the figure is "
                                         "written to end upright (no \"-\" after it)")),
               false;
    if (figure.exitInverted)
        callParts << QStringLiteral("inverted exit");

    figure.script = writer.script();
    aresti::Drawing drawn;
    QString drawError;
    if (!aresti::FigureScript::draw(figure.script, &drawn, &drawError))
        return (*error = drawError), false;
    figure.call = fitCall(callParts, figure);
    *out = figure;
    return true;
}

} // namespace vantoro::sequence::detail
