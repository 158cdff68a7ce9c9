/*
 * Finds a phrase in the texts of a document's pages with one regular expression built from the
 * phrase's words.
 */
#include "manualviewer/textsearch.h"

#include <QRegularExpression>

namespace vantoro::manualviewer {

QList<TextMatch> findInPages(const QStringList &pageTexts, const QString &needle)
{
    QList<TextMatch> matches;
    const QStringList words = needle.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // An empty pattern would match at every position.
    if (words.isEmpty())
        return matches;
    // Escaping lets signs such as "(" stand for themselves: "loop (left)" becomes loop\s+\(left\).
    QStringList escaped;
    for (const QString &word : words)
        escaped.append(QRegularExpression::escape(word));
    const QRegularExpression pattern(escaped.join(QStringLiteral("\\s+")),
                                     QRegularExpression::CaseInsensitiveOption |
                                         QRegularExpression::UseUnicodePropertiesOption);
    // Each page is searched by itself, so a phrase running over a page end is not found.
    for (int page = 0; page < pageTexts.size(); ++page) {
        auto it = pattern.globalMatch(pageTexts.at(page));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            matches.append({page, int(m.capturedStart()), int(m.capturedLength())});
        }
    }
    return matches;
}

} // namespace vantoro::manualviewer
