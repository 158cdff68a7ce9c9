/*
 * Turns a sequence line into pictures: readLine() reads it, then each figure's script goes through
 * the script reader and the renderer. The first failure ends the work with `ok` false and an
 * error, while `steps` keeps the figures drawn before it, so a caller has to test `ok` first.
 */
#include "sequence/sequencepattern.h"

#include "aresti/arestirenderer.h"
#include "aresti/figurescript.h"

namespace vantoro::sequence {

PatternResult buildPattern(const QString &line)
{
    PatternResult result;
    const ReadResult read = readLine(line);
    if (!read.ok) {
        result.error = read.error;
        return result;
    }
    for (const SequenceFigure &figure : read.figures) {
        PatternStep step;
        step.figure = figure;
        // Notation and script go in by one arg() call, so a "%1" or the like in the notation is
        // not taken for a place marker.
        step.script = QStringLiteral("# Figure %1 of a shared sequence, written %2\n%3")
                          .arg(figure.number)
                          .arg(figure.notation, figure.script);
        aresti::FigureScript::Figure drawn;
        QString why;
        if (!aresti::FigureScript::read(step.script, &drawn, &why)) {
            result.error = QStringLiteral("figure %1, '%2': %3").arg(figure.number).arg(figure.notation, why);
            return result;
        }
        step.picture = aresti::ArestiRenderer::png(drawn);
        if (step.picture.isEmpty()) {
            result.error = QStringLiteral("figure %1, '%2': the picture could not be drawn")
                               .arg(figure.number)
                               .arg(figure.notation);
            return result;
        }
        result.steps << step;
    }
    result.joinProblems = read.joinProblems;
    result.ok = true;
    return result;
}

} // namespace vantoro::sequence
