/*
 * Builds the call said before a figure by joining its parts, and shortens it in stages until it
 * has no more than MaxCallWords words.
 */
#include "sequence/figurecall.h"

#include "sequence/rollelements.h"

#include <QRegularExpression>

namespace vantoro::sequence::detail {

QString capitalised(const QString &text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

int wordCount(const QString &text)
{
    // A run of blanks and commas is one separator, so "Half turn, one roll" counts four words.
    static const QRegularExpression blanks(QStringLiteral("[\\s,]+"));
    return int(text.split(blanks, Qt::SkipEmptyParts).size());
}

QString fitCall(QStringList parts, const SequenceFigure &figure)
{
    const auto fits = [](const QStringList &p) {
        return wordCount(p.join(QLatin1Char(' '))) <= MaxCallWords;
    };
    if (fits(parts))
        return parts.join(QStringLiteral(", "));
    for (QString &p : parts)
        p.remove(QStringLiteral(" opposite"));
    // Only a part that is exactly this text goes, as finishFigure() adds it.
    parts.removeAll(QStringLiteral("inverted entry"));
    parts.removeAll(QStringLiteral("inverted exit"));
    if (fits(parts))
        return parts.join(QStringLiteral(", "));
    for (QString &p : parts)
        p.replace(QStringLiteral(" the "), QStringLiteral(" "));
    if (fits(parts))
        return parts.join(QStringLiteral(", "));
    // Last resort, returned without another count: the family as cut so far, then totals from the
    // figure; value(0) gives an empty string if there are no parts.
    QStringList counted{parts.value(0)};
    const int rolls = figure.rolls;
    const int snaps = figure.snaps;
    if (rolls > 0)
        counted << (rolls == 1 ? QStringLiteral("one roll") : numberWord(rolls) + QStringLiteral(" rolls"));
    if (snaps > 0)
        counted << (snaps == 1 ? QStringLiteral("one snap") : numberWord(snaps) + QStringLiteral(" snaps"));
    return counted.join(QStringLiteral(", "));
}

} // namespace vantoro::sequence::detail
