#include "figurescript.h"

#include "turtle.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace vantoro::aresti {

namespace {
constexpr double LoopRadius = 1.0;
constexpr double CornerRadius = 0.35;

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
} // namespace

bool FigureScript::draw(const QString &tokens, Drawing *out, QString *error)
{
    const QStringList list = tokens.split(QLatin1Char(' '), Qt::SkipEmptyParts);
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
            if (!deg || *deg % 45 != 0)
                return setError(error, QStringLiteral("%1: a heading is a multiple of 45 degrees").arg(t));
            heading = *deg;
        } else {
            break;
        }
    }

    static const QRegularExpression curveToken(QStringLiteral("^([PN])(\\d+)(?::([0-9.]+))?$"));
    static const QRegularExpression rollToken(QStringLiteral("^R(?:(\\d+)([/x])(\\d+))?$"));

    Turtle turtle(heading, inverted);
    for (int i = first; i < list.size(); ++i) {
        const QString &t = list.at(i);
        bool ok = false;
        QString why;
        if (QRegularExpressionMatch m = curveToken.match(t); m.hasMatch()) {
            const int deg = m.captured(2).toInt();
            std::optional<double> radius = deg >= 180 ? LoopRadius : CornerRadius;
            if (m.hasCaptured(3))
                radius = number(m.captured(3));
            if (!radius)
                why = QStringLiteral("bad radius");
            else
                ok = m.captured(1) == QLatin1String("P") ? turtle.pull(deg, *radius)
                                                         : turtle.push(deg, *radius);
        } else if (m = rollToken.match(t); m.hasMatch()) {
            if (!m.hasCaptured(1)) {
                ok = turtle.roll(4, QString());
            } else {
                const int n = m.captured(1).toInt();
                const int d = m.captured(3).toInt();
                // n/d of a turn, or n points of a d-point roll: n/d of a turn too.
                if (d <= 0 || (4 * n) % d != 0)
                    why = QStringLiteral("a roll is flown in whole quarters");
                else
                    ok = turtle.roll(4 * n / d, t.mid(1).replace(QLatin1Char('x'), QChar(0x00d7)));
            }
        } else if (t.startsWith(QLatin1String("Sp"))) {
            const auto turns = number(t.mid(2));
            if (!turns || std::abs(*turns * 2 - std::round(*turns * 2)) > 1e-9)
                why = QStringLiteral("a spin is flown in whole or half turns");
            else
                ok = turtle.spin(int(std::round(*turns * 2)));
        } else if (t == QLatin1String("S")) {
            ok = turtle.snap();
        } else if (t == QLatin1String("H")) {
            ok = turtle.stallTurn();
        } else if (t == QLatin1String("T")) {
            ok = turtle.flatTurn();
        } else if (t.startsWith(QLatin1Char('O'))) {
            const auto rolls = whole(t.mid(1));
            if (!rolls)
                why = QStringLiteral("a rolling circle needs its number of rolls");
            else
                ok = turtle.rollingCircle(*rolls);
        } else if (t.startsWith(QLatin1Char('L')) || t.startsWith(QLatin1Char('G'))) {
            const auto len = number(t.mid(1));
            if (!len)
                why = QStringLiteral("bad length");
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
