#include "aresti/figurescript.h"

#include "aresti/turtle.h"
#include "core/contentlimits.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace vantoro::aresti {

namespace {
constexpr double LoopRadius = 1.0;
constexpr double CornerRadius = 0.35;
constexpr double CrossBoxLine = 0.6;
// The largest numbers a figure may use. A figure is a few units across;
// beyond these a script is wrong, and unchecked they would overflow or
// take for ever to draw.
constexpr double MaxLength = 50.0;
constexpr double MaxRadius = 20.0;
constexpr int MaxDegrees = 720;
constexpr int MaxRollParts = 16;
constexpr double MaxSpinTurns = 10.0;
constexpr int MaxCircleRolls = 16;

std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

std::optional<int> whole(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

/// "n/d" of a turn written as a pilot reads it: ½, ¾, 1½, 2/3 ...
QString fraction(int n, int d)
{
    static const struct {
        int n, d;
        const char16_t *text;
    } Known[] = {{1, 2, u"\u00bd"}, {1, 4, u"\u00bc"}, {3, 4, u"\u00be"}, {1, 8, u"\u215b"}};
    for (const auto &k : Known) {
        if (n * k.d == k.n * d)
            return QString::fromUtf16(k.text);
    }
    if (n % d == 0)
        return QString::number(n / d);
    if (2 * n % d == 0)
        return QString::number(n / d) + QString::fromUtf16(u"\u00bd");
    if (4 * n % d == 0 && n > d)
        return QString::number(n / d) + QString::fromUtf16((4 * n / d) % 4 == 1 ? u"\u00bc" : u"\u00be");
    return QStringLiteral("%1/%2").arg(n).arg(d);
}

/// Reads the n and d of "n/d" or "nxd" parts, each 1..MaxRollParts.
bool parts(const QString &n, const QString &d, int *num, int *den, QString *why)
{
    const auto a = whole(n);
    const auto b = whole(d);
    if (!a || !b || *a < 1 || *b < 1 || *a > MaxRollParts || *b > MaxRollParts) {
        *why = QStringLiteral("the parts of a roll are whole numbers from 1 to %1").arg(MaxRollParts);
        return false;
    }
    *num = *a;
    *den = *b;
    if ((4 * *num) % *den != 0) {
        *why = QStringLiteral("a roll is flown in whole quarters");
        return false;
    }
    return true;
}
/// The label of a roll of n/d of a turn, or of n points of a d-point roll
/// (n/d of a turn too).
QString rollLabel(int n, int d, bool points)
{
    if (!points)
        return fraction(n, d);
    return n == d ? QStringLiteral("%1pt").arg(d) : QStringLiteral("%1/%2pt").arg(n).arg(d);
}

/// The rolls along a rolling circle: a whole number of whole rolls ("2"),
/// or the rolls one by one, each a whole roll ("1"), part of one ("1/2") or
/// points of a point roll ("2x4"), "-" before one turning the other way.
bool circleRolls(const QString &text, QVector<Turtle::CircleRoll> *out, QString *why)
{
    const QString tooMany = QStringLiteral("a rolling circle has 0 to %1 rolls").arg(MaxCircleRolls);
    if (const auto count = text.startsWith(QLatin1Char('-')) ? std::nullopt : whole(text)) {
        if (*count < 0 || *count > MaxCircleRolls) {
            *why = tooMany;
            return false;
        }
        out->fill(Turtle::CircleRoll(), *count);
        return true;
    }
    static const QRegularExpression item(QStringLiteral("^(-?)(?:1|(\\d+)([/x])(\\d+))$"));
    const QStringList items = text.split(QLatin1Char(','));
    if (items.size() > MaxCircleRolls) {
        *why = tooMany;
        return false;
    }
    for (const QString &one : items) {
        const QRegularExpressionMatch m = item.match(one);
        if (!m.hasMatch()) {
            *why = QStringLiteral("the rolls of a rolling circle are 1, 1/2, 2x4 ... separated by commas");
            return false;
        }
        Turtle::CircleRoll roll;
        roll.opposite = !m.captured(1).isEmpty();
        if (m.hasCaptured(2)) {
            int n = 0, d = 0;
            if (!parts(m.captured(2), m.captured(4), &n, &d, why))
                return false;
            roll.quarters = 4 * n / d;
            roll.label = rollLabel(n, d, m.captured(3) == QLatin1String("x"));
        }
        out->append(roll);
    }
    return true;
}
} // namespace

bool FigureScript::withinLimits(const QString &script, QString *error)
{
    const limits::ScriptExcess excess = limits::scriptExcess(script);
    switch (excess.kind) {
    case limits::ScriptExcess::None:
        return true;
    case limits::ScriptExcess::Characters:
        return setError(error,
                        QStringLiteral("The figure script is %1 characters long; it may be at most %2.")
                            .arg(script.size())
                            .arg(MaxCharacters));
    case limits::ScriptExcess::TokenLength:
        return setError(error,
                        QStringLiteral("Token %1 (\"%2\") is %3 characters long; a token may be at most %4.")
                            .arg(excess.token)
                            .arg(script.mid(excess.start, 12) + QStringLiteral("\u2026"))
                            .arg(excess.length)
                            .arg(MaxTokenCharacters));
    case limits::ScriptExcess::Tokens:
        return setError(error, QStringLiteral("The figure script has more than %1 tokens.").arg(MaxTokens));
    }
    return true;
}

QString FigureScript::tokensOf(const QString &script)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList tokens;
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        const qsizetype comment = line.indexOf(QLatin1Char('#'));
        tokens += (comment < 0 ? line : line.left(comment)).split(blanks, Qt::SkipEmptyParts);
    }
    return tokens.join(QLatin1Char(' '));
}

bool FigureScript::read(const QString &script, Figure *out, QString *error)
{
    if (!withinLimits(script, error))
        return false;
    const QStringList parts = tokensOf(script).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const qsizetype or_ = parts.indexOf(QStringLiteral("or"));
    Figure figure;
    if (!draw(parts.mid(0, or_).join(QLatin1Char(' ')), &figure.drawing, error))
        return false;
    if (or_ >= 0) {
        const QStringList option = parts.mid(or_ + 1);
        if (option.isEmpty() || option.contains(QStringLiteral("or")))
            return setError(error, QStringLiteral("or: one other option follows the figure"));
        if (!draw(option.join(QLatin1Char(' ')), &figure.option, error))
            return false;
        figure.hasOption = true;
    }
    *out = figure;
    return true;
}

bool FigureScript::draw(const QString &tokens, Drawing *out, QString *error)
{
    if (!withinLimits(tokens, error))
        return false;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList list = tokens.split(blanks, Qt::SkipEmptyParts);
    int heading = 0;
    bool inverted = false;
    int first = 0;
    // Start tokens come before anything is drawn.
    for (; first < list.size(); ++first) {
        const QString &t = list.at(first);
        if (t == QLatin1String("I")) {
            inverted = true;
        } else if (t.startsWith(QLatin1Char('A'))) {
            const auto deg = whole(t.mid(1));
            if (!deg || *deg % 45 != 0 || std::abs(*deg) > 360)
                return setError(error, QStringLiteral("%1: a heading is a multiple of 45 degrees").arg(t));
            heading = *deg;
        } else {
            break;
        }
    }

    static const QRegularExpression curveToken(QStringLiteral("^([PNKJ])(\\d+)(?::([0-9.eE+-]+))?$"));
    static const QRegularExpression rollToken(QStringLiteral("^(-?)R(?:(\\d+)([/x])(\\d+))?$"));
    static const QRegularExpression snapToken(QStringLiteral("^(-?)S(?:(\\d+)/(\\d+))?$"));
    static const QRegularExpression turnToken(QStringLiteral("^C(\\d+)(?:/(.+))?$"));

    Turtle turtle(heading, inverted);
    for (int i = first; i < list.size(); ++i) {
        const QString &t = list.at(i);
        bool ok = false;
        QString why;
        // A roll between two curves is integrated in the loop: it sits on the arc
        // (so do the unconfirmed rolls of a loop).
        const bool betweenCurves = i > first && i + 1 < list.size() &&
                                   curveToken.match(list.at(i - 1)).hasMatch() &&
                                   curveToken.match(list.at(i + 1)).hasMatch();
        const Turtle::RollPlace place =
            betweenCurves ? Turtle::RollPlace::OnCurve : Turtle::RollPlace::OnLine;
        if (QRegularExpressionMatch m = curveToken.match(t); m.hasMatch()) {
            const auto deg = whole(m.captured(2));
            std::optional<double> radius = deg && *deg >= 180 ? LoopRadius : CornerRadius;
            if (m.hasCaptured(3))
                radius = number(m.captured(3));
            const QString kind = m.captured(1);
            if (!deg || *deg <= 0 || *deg > MaxDegrees)
                why = QStringLiteral("a curve turns through 45 to %1 degrees").arg(MaxDegrees);
            else if (!radius || !(*radius > 0) || *radius > MaxRadius)
                why = QStringLiteral("a radius is more than 0 and at most %1").arg(MaxRadius);
            else if (kind == QLatin1String("P"))
                ok = turtle.pull(*deg, *radius);
            else if (kind == QLatin1String("N"))
                ok = turtle.push(*deg, *radius);
            else
                ok = turtle.knifeEdgeCurve(*deg, *radius, kind == QLatin1String("K"));
        } else if (m = rollToken.match(t); m.hasMatch()) {
            const bool opposite = !m.captured(1).isEmpty();
            if (!m.hasCaptured(2)) {
                ok = turtle.roll(4, QString(), opposite, place);
            } else {
                int n = 0, d = 0;
                if (parts(m.captured(2), m.captured(4), &n, &d, &why))
                    ok = turtle.roll(4 * n / d, rollLabel(n, d, m.captured(3) == QLatin1String("x")),
                                     opposite, place);
            }
        } else if (m = snapToken.match(t); m.hasMatch()) {
            const bool opposite = !m.captured(1).isEmpty();
            int n = 1, d = 1;
            // A whole snap, like a whole roll, needs no number beside it.
            if (!m.hasCaptured(2) || parts(m.captured(2), m.captured(3), &n, &d, &why))
                ok = turtle.snap(4 * n / d, n == d ? QString() : fraction(n, d), opposite, place);
        } else if (t.startsWith(QLatin1String("Sp")) || t.startsWith(QLatin1String("-Sp"))) {
            const bool opposite = t.startsWith(QLatin1Char('-'));
            const auto turns = number(t.mid(opposite ? 3 : 2));
            if (!turns || *turns <= 0 || *turns > MaxSpinTurns)
                why = QStringLiteral("a spin turns more than 0 and at most %1 times").arg(MaxSpinTurns);
            else if (std::abs(*turns * 4 - std::round(*turns * 4)) > 1e-9)
                why = QStringLiteral("a spin is flown in whole, half or quarter turns");
            else
                ok = turtle.spinQuarters(int(std::round(*turns * 4)), opposite);
        } else if (t == QLatin1String("H")) {
            ok = turtle.stallTurn();
        } else if (t == QLatin1String("T")) {
            ok = turtle.flatTurn();
        } else if (t == QLatin1String("U") || t == QLatin1String("UI")) {
            ok = turtle.tailslide(t == QLatin1String("UI"));
        } else if (t == QLatin1String("Z")) {
            ok = turtle.acrossBox();
        } else if (QRegularExpressionMatch turn = turnToken.match(t); turn.hasMatch()) {
            QVector<Turtle::CircleRoll> rolls;
            const auto deg = whole(turn.captured(1));
            if (!deg || *deg % 90 != 0 || *deg < 90 || *deg > 360)
                why = QStringLiteral("a rolling turn turns through 90, 180, 270 or 360 degrees");
            else if (!turn.hasCaptured(2) || circleRolls(turn.captured(2), &rolls, &why))
                ok = turtle.rollingTurn(*deg, rolls);
        } else if (t == QLatin1String("X") || (t.startsWith(QLatin1Char('X')) && t.size() > 1)) {
            const auto len = t.size() > 1 ? number(t.mid(1)) : std::optional<double>(CrossBoxLine);
            if (!len || !(*len > 0) || *len > MaxLength)
                why = QStringLiteral("a length is more than 0 and at most %1").arg(MaxLength);
            else
                ok = turtle.crossBox(*len);
        } else if (t == QLatin1String("Q")) {
            ok = turtle.unconfirmed(Turtle::Leaves::AsItWas, place);
        } else if (t == QLatin1String("QU") || t == QLatin1String("QI")) {
            ok = turtle.unconfirmed(
                t == QLatin1String("QU") ? Turtle::Leaves::Upright : Turtle::Leaves::Inverted, place);
        } else if (t.startsWith(QLatin1Char('O'))) {
            QVector<Turtle::CircleRoll> rolls;
            if (circleRolls(t.mid(1), &rolls, &why))
                ok = turtle.rollingCircle(rolls);
        } else if (t.startsWith(QLatin1Char('L')) || t.startsWith(QLatin1Char('G'))) {
            const auto len = number(t.mid(1));
            if (!len || !(*len > 0) || *len > MaxLength)
                why = QStringLiteral("a length is more than 0 and at most %1").arg(MaxLength);
            else
                ok = t.startsWith(QLatin1Char('L')) ? turtle.line(*len) : turtle.ground(*len);
        } else {
            why = QStringLiteral("unknown token");
        }
        if (!ok)
            return setError(error, QStringLiteral("%1: %2").arg(t, why.isEmpty() ? turtle.error() : why));
    }
    if (!turtle.finish(out))
        return setError(error, turtle.error());
    return true;
}

} // namespace vantoro::aresti
