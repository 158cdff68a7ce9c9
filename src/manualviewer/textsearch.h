#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vantoro::manualviewer {

/// One place where the searched text was found.
struct TextMatch {
    int page = 0;   ///< 0-based page
    int index = 0;  ///< character position in that page's text
    int length = 0; ///< characters matched
    bool operator==(const TextMatch &other) const
    {
        return page == other.page && index == other.index && length == other.length;
    }
};

/// Every place, in page order, where `needle` occurs in `pageTexts`, without
/// regard to letter case. Runs of white space (a line end included) match any
/// run of white space, so that a phrase broken across lines is still found.
/// Matches do not overlap. An empty or blank needle finds nothing.
QList<TextMatch> findInPages(const QStringList &pageTexts, const QString &needle);

} // namespace vantoro::manualviewer
