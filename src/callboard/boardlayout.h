#pragma once

#include <QRect>
#include <QSize>

namespace vantoro {

/// Where each part of the call board goes at one size of its drawing
/// surface, and the largest pixel size of each text (a text that does not fit
/// is drawn smaller, down to a third of it). Depends on the size alone, so
/// that what the board shows at any size can be checked without drawing it.
struct BoardLayout {
    /// A place for a text and the pixel size it is drawn in at most.
    struct Text {
        QRect rect;
        int pixelSize = 0;
    };

    /// The margin round the board and between its parts.
    int margin = 0;
    /// The call and the figure's place in the pattern share the head: the
    /// place ("3 of 17") right-aligned in it, the call in what is left
    /// (callBeside()), or in all of it when there is no place to show.
    Text call;
    /// The place's pixel size; its rectangle is callBeside()'s other part.
    int positionPixelSize = 0;
    /// "Next call in 5 s" and the bar that empties towards the call.
    Text countdown;
    QRect bar;
    /// "Elapsed 1:05   Remaining 6:20" at the foot.
    Text flight;
    /// Whether there is room for the figures at all (the board very flat).
    bool showsFigures = false;
    /// The card of the figure being flown, large.
    QRect figureCard;
    /// Whether there is room beside it for the next figure.
    bool showsSide = false;
    /// Beside it: a label ("Next", "Last figure", "First"), the next
    /// figure's card and its name below, or, with no card, a name below the
    /// label.
    Text sideLabel;
    QRect nextCard;
    Text nextName;
    Text firstName;

    /// The layout of a board whose drawing surface is `size`.
    static BoardLayout layout(QSize size);

    /// The width the place takes when its text is `textWidth` pixels wide.
    int positionWidth(int textWidth) const { return textWidth > 0 ? textWidth + margin : 0; }
    /// The call's rectangle beside a place of `textWidth` pixels (0: none).
    QRect callBeside(int textWidth) const { return call.rect.adjusted(0, 0, -positionWidth(textWidth), 0); }
    /// The place's rectangle for a text of `textWidth` pixels.
    QRect positionRect(int textWidth) const
    {
        const int w = positionWidth(textWidth);
        return QRect(call.rect.right() - w, call.rect.top(), w, call.rect.height());
    }
};

} // namespace vantoro
