#include "sequence/figurereader.h"

#include "aresti/figurescript.h"
#include "sequence/figurecall.h"
#include "sequence/figureflight.h"
#include "sequence/notationbases.h"

#include <QRegularExpression>

namespace vantoro::sequence::detail {

namespace {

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

/// Takes apart a figure whose drawing marks are stripped. Returns false and
/// sets `error` when it is none, or names no base figure we know.
bool splitFigure(const QString &core, WrittenFigure *out, QString *error)
{
    if (core.isEmpty())
        return (*error = QStringLiteral("no figure")), false;
    static const QRegularExpression shape(
        QStringLiteral("^(-*)((?:[0-9,;]|if|is|f|s)*?)(%1)((?:\\([0-9,;fis]*\\))*)"
                       "((?:[0-9,;]|if|is|f|s)*)(-*)$")
            .arg(baseAlternatives()));
    static const QRegularExpression rollsOnly(QStringLiteral("^(-*)((?:[0-9,;]|if|is|f|s)+)(-*)$"));
    static const QRegularExpression middle(QStringLiteral("\\(([^()]*)\\)"));

    if (const QRegularExpressionMatch m = shape.match(core); m.hasMatch()) {
        out->entryInverted = !m.captured(1).isEmpty();
        out->prefix = m.captured(2);
        out->baseName = m.captured(3);
        for (auto it = middle.globalMatch(m.captured(4)); it.hasNext();)
            out->middles << it.next().captured(1);
        out->suffix = m.captured(5);
        out->exitInverted = !m.captured(6).isEmpty();
    } else if (const QRegularExpressionMatch r = rollsOnly.match(core); r.hasMatch()) {
        out->entryInverted = !r.captured(1).isEmpty();
        out->prefix = r.captured(2);
        out->exitInverted = !r.captured(3).isEmpty();
    } else {
        static const QRegularExpression letters(QStringLiteral("[a-z]+"));
        const QString word = letters.match(core).captured(0);
        *error = word.isEmpty() ? QStringLiteral("this is no figure")
                                : QStringLiteral("'%1' is no base figure we know").arg(word);
        return false;
    }
    return true;
}

/// Reads the groups of rolls written; false, with the error set, when one
/// makes no roll.
bool readRollGroups(const WrittenFigure &written, RollGroups *out, QString *error)
{
    if (!written.isRollingTurn() &&
        (!readGroup(written.prefix, &out->first, error) || !readGroup(written.suffix, &out->last, error)))
        return false;
    for (const QString &g : written.middles) {
        QVector<Element> group;
        if (!readGroup(g, &group, error))
            return false;
        out->between << group;
    }
    return true;
}

/// Adds the rolls, snaps and spins of `group` to the figure's counts.
void countElements(const QVector<Element> &group, SequenceFigure *figure)
{
    for (const Element &e : group) {
        figure->rolls += e.isSnap() || e.isSpin() ? 0 : 1;
        figure->snaps += e.isSnap() ? 1 : 0;
        figure->spins += e.isSpin() ? 1 : 0;
    }
}

/// Completes the figure from the flight kept: the attitudes at entry and
/// exit in the call, the check that the rolls leave the aircraft as the
/// figure is written to end, and the script, which must draw.
bool finishFigure(const Writer &writer, QStringList callParts, SequenceFigure *figure, QString *error)
{
    if (figure->entryInverted)
        callParts.insert(1, QStringLiteral("inverted entry"));

    const bool endsInverted = !writer.state().upright;
    if (endsInverted != figure->exitInverted)
        return (*error =
                    figure->exitInverted
                        ? QStringLiteral("the rolls written leave the aircraft upright, but the figure is "
                                         "written to end inverted")
                        : QStringLiteral("the rolls written leave the aircraft inverted, but the figure is "
                                         "written to end upright (no \"-\" after it)")),
               false;
    if (figure->exitInverted)
        callParts << QStringLiteral("inverted exit");

    figure->script = writer.script();
    aresti::Drawing drawn;
    QString drawError;
    if (!aresti::FigureScript::draw(figure->script, &drawn, &drawError))
        return (*error = drawError), false;
    figure->call = fitCall(callParts, *figure);
    return true;
}

} // namespace

bool readFigureCore(const QString &notation, SequenceFigure *out, QString *error)
{
    WrittenFigure written;
    if (!splitFigure(stripMarks(notation), &written, error))
        return false;
    SequenceFigure figure;
    figure.notation = notation;
    figure.entryInverted = written.entryInverted;
    figure.exitInverted = written.exitInverted;

    RollGroups groups;
    if (!readRollGroups(written, &groups, error))
        return false;
    countElements(groups.first, &figure);
    countElements(groups.last, &figure);
    for (const QVector<Element> &group : std::as_const(groups.between))
        countElements(group, &figure);

    Writer writer(figure.entryInverted);
    QStringList callParts;
    if (!flyToWrittenExit(written, groups, figure, &writer, &callParts, error) ||
        !finishFigure(writer, callParts, &figure, error))
        return false;
    *out = figure;
    return true;
}

} // namespace vantoro::sequence::detail
