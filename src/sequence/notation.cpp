/*
 * Reads a written sequence into numbered figures with calls and times. readLine() splits the line
 * into tokens, passes over those that only affect the drawing and has readFigureCore() read each
 * other one. The first figure that fails ends the reading and clears the list, while neighbours
 * whose attitudes differ are only noted in joinProblems. Times are settled in a second pass,
 * because each depends on the call of the following figure.
 */
#include "sequence/notation.h"

#include "sequence/figurecall.h"
#include "sequence/figurereader.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace vantoro::sequence {

using detail::readFigureCore;
using detail::wordCount;

QStringList tokens(const QString &line)
{
    QStringList out;
    QString current;
    bool quoted = false;
    for (const QChar c : line) {
        // The quote marks stay in the token, so isDrawingInstruction() can still recognise a
        // quoted comment. Blanks inside quotes do not split, and an unclosed quote takes in the
        // rest of the line.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && c.isSpace()) {
            if (!current.isEmpty())
                out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        out << current;
    return out;
}

bool isDrawingInstruction(const QString &token)
{
    // Anchored at both ends: "50%" or "(2,-3)" alone is skipped, but a mark attached to a figure
    // stays with it for the reader to strip.
    static const QRegularExpression instruction(QStringLiteral(
        "^(?:-?\\d+%|\\(-?\\d+,-?\\d+\\)|\\[-?\\d+,-?\\d+\\]|\\d*>|\\^|/+|~+|\"[^\"]*\"|e[dju]|eja|"
        "[.'`~+]+)$"));
    return instruction.match(token).hasMatch();
}

bool readFigure(const QString &notation, SequenceFigure *out, QString *error)
{
    // readFigureCore() needs somewhere to write its error, whereas callers here may pass null.
    QString why;
    if (!readFigureCore(notation.trimmed(), out, &why)) {
        if (error)
            *error = why;
        return false;
    }
    return true;
}

ReadResult readLine(const QString &line)
{
    ReadResult result;
    if (line.size() > MaxLineLength) {
        result.error = QStringLiteral("the sequence is longer than %1 characters").arg(MaxLineLength);
        return result;
    }
    const QStringList all = tokens(line);
    int number = 0;
    for (const QString &token : all) {
        if (isDrawingInstruction(token))
            continue;
        // Drawing instructions take no number, so messages count figures only.
        ++number;
        if (number > MaxFigures) {
            result.error = QStringLiteral("the sequence has more than %1 figures").arg(MaxFigures);
            result.figures.clear();
            return result;
        }
        SequenceFigure figure;
        QString why;
        if (!readFigureCore(token, &figure, &why)) {
            // Token and reason go in with one arg() call, so a "%" sequence inside the token is
            // not taken for a placeholder.
            result.error = QStringLiteral("figure %1, '%2': %3").arg(number).arg(token, why);
            result.figures.clear();
            return result;
        }
        figure.number = number;
        if (!result.figures.isEmpty()) {
            const SequenceFigure &before = result.figures.constLast();
            if (before.exitInverted != figure.entryInverted)
                result.joinProblems << QStringLiteral(
                                           "figures %1 and %2 do not join: %1 ends %3, %2 starts %4")
                                           .arg(before.number)
                                           .arg(figure.number)
                                           .arg(before.exitInverted ? QStringLiteral("inverted")
                                                                    : QStringLiteral("upright"),
                                                figure.entryInverted ? QStringLiteral("inverted")
                                                                     : QStringLiteral("upright"));
        }
        result.figures << figure;
    }
    if (result.figures.isEmpty()) {
        result.error = QStringLiteral("the sequence holds no figures");
        return result;
    }
    // Each step lasts at least as long as its call followed by the next one takes to say.
    for (int i = 0; i < result.figures.size(); ++i) {
        SequenceFigure &f = result.figures[i];
        // A five-word call before a four-word one counts 5 + 2 + 4 = 11 words; the last figure
        // counts its own alone. The maximum below can lengthen the flight's estimate but not
        // shorten it.
        const int words = wordCount(f.call) +
                          (i + 1 < result.figures.size() ? 2 + wordCount(result.figures.at(i + 1).call) : 0);
        f.seconds = std::max(f.seconds, std::ceil(words / WordsPerSecond) + 1.0);
    }
    result.ok = true;
    return result;
}

} // namespace vantoro::sequence
