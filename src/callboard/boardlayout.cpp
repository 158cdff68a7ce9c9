#include "callboard/boardlayout.h"

#include <QtGlobal>

namespace vantoro {

BoardLayout BoardLayout::layout(QSize size)
{
    BoardLayout l;
    const int w = size.width(), h = size.height();
    const int m = l.margin = qMax(8, h / 40);
    const int inner = w - 2 * m;

    // The call and the figure's place in the pattern.
    const QRect head(m, m, inner, h * 17 / 100);
    l.call = {head, head.height() * 62 / 100};
    l.positionPixelSize = head.height() * 45 / 100;

    // The seconds to the next call, and the bar that empties towards it.
    const QRect countdown(m, head.bottom() + m / 2, inner, h * 9 / 100);
    l.countdown = {countdown, countdown.height() * 60 / 100};
    l.bar = QRect(m, countdown.bottom() + m / 4, inner, qMax(6, h * 25 / 1000));

    // The flight's elapsed and remaining time.
    const QRect foot(m, h - m - h * 7 / 100, inner, h * 7 / 100);
    l.flight = {foot, foot.height() * 70 / 100};

    // The figure large, the next one beside it.
    const QRect main(m, l.bar.bottom() + m, inner, foot.top() - m - l.bar.bottom() - m);
    l.showsFigures = main.height() >= 20;
    if (!l.showsFigures)
        return l;
    l.figureCard = QRect(main.left(), main.top(), main.width() * 66 / 100, main.height());

    const QRect side(l.figureCard.right() + m, main.top(), main.right() - l.figureCard.right() - m,
                     main.height());
    l.showsSide = side.width() >= 40;
    if (!l.showsSide)
        return l;
    const int labelHeight = h * 6 / 100;
    const int nameSize = h * 6 / 100;
    l.sideLabel = {QRect(side.left(), side.top(), side.width(), labelHeight), labelHeight * 80 / 100};
    l.nextCard = QRect(side.left(), side.top() + labelHeight, side.width(),
                       qMin(side.height() * 55 / 100, side.width() * 4 / 5));
    l.nextName = {QRect(side.left(), l.nextCard.bottom() + m / 2, side.width(),
                        side.bottom() - l.nextCard.bottom() - m / 2),
                  nameSize};
    l.firstName = {QRect(side.left(), side.top() + labelHeight, side.width(), side.height() - labelHeight),
                   nameSize};
    return l;
}

} // namespace vantoro
