/*
 * Applies a layout table to live widgets, matching rows to controls by object name. place() sets a
 * control's full geometry from its row, while fit() later changes only the sizes and left edges
 * whose rules follow the window. Rules are worked out in twips by follow() and turned into pixels
 * when applied.
 */
#include "winsvc/controllayout.h"

#include "core/twips.h"

#include <QWidget>
#include <cstring>
#include <limits>

using namespace vantoro::core;

namespace vantoro::winsvc::layout {

QRect Control::pixels() const
{
    return twips::toPixels(left, top, width, height);
}

std::optional<qint64> follow(const Follow &rule, const Measures &m)
{
    qint64 value = rule.offset;
    switch (rule.basis) {
    case Basis::Fixed:
        // A fixed rule yields nothing whatever its offset, so the control is not touched.
        return std::nullopt;
    case Basis::ClientHeight:
        value += m.clientHeight;
        break;
    case Basis::OuterWidth:
        value += m.outerWidth;
        break;
    case Basis::PanelWidth:
        value += m.panelWidth;
        break;
    }
    // With an offset of -600, a client height of 5000 gives 4400, but 500 gives -100 and is
    // dropped.
    if (value < 0 || (rule.within16Bits && value > std::numeric_limits<qint16>::max()))
        return std::nullopt;
    return value;
}

const Control *Table::find(const char *name) const
{
    for (const Control &c : *this) {
        if (std::strcmp(c.name, name) == 0)
            return &c;
    }
    return nullptr;
}

void place(QWidget *control, const Table &table)
{
    if (const Control *row = table.find(control->objectName().toLatin1().constData()))
        control->setGeometry(row->pixels());
}

void fit(QWidget *window, const Table &table, int page, qint64 clientHeight, qint64 outerWidth)
{
    for (const Control &row : table) {
        if (row.page != AnyPage && row.page != page)
            continue;
        const bool follows = row.followsHeight.basis != Basis::Fixed ||
                             row.followsWidth.basis != Basis::Fixed || row.followsLeft.basis != Basis::Fixed;
        if (!follows)
            continue;
        // Searches all descendants, so controls inside panels are found; a row without a widget is
        // skipped.
        auto *control = window->findChild<QWidget *>(QLatin1String(row.name));
        if (!control)
            continue;
        const QWidget *parent = control->parentWidget();
        // Measured anew for each row, since an earlier row may have just resized this parent.
        const Measures m{clientHeight, outerWidth, parent ? twips::fromPixels(parent->width()) : 0};
        if (const auto h = follow(row.followsHeight, m))
            control->resize(control->width(), twips::toPixels(int(*h)));
        // Reads the height after the step above, so a newly followed height is kept.
        if (const auto w = follow(row.followsWidth, m))
            control->resize(twips::toPixels(int(*w)), control->height());
        if (const auto x = follow(row.followsLeft, m))
            control->move(twips::toPixels(int(*x)), control->y());
    }
}

} // namespace vantoro::winsvc::layout
