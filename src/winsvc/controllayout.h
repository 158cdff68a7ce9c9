#pragma once

#include <QRect>
#include <QtGlobal>
#include <cstddef>
#include <optional>

class QWidget;

/// A window's control geometry as one table: each control by its object
/// name, its place and size in twips within its parent, and how its size and
/// left edge follow the window when the window is resized. The window places
/// and fits its controls from the table, and its tests read the same table.
namespace vantoro::winsvc::layout {

/// What a control's size or left edge follows.
enum class Basis {
    Fixed,        ///< stays as placed
    ClientHeight, ///< the window's height below the menu bar, status bar included
    OuterWidth,   ///< the window's outer width, frame included
    PanelWidth,   ///< the width of the panel the control sits on, as that panel is now
};

/// One rule: the basis, in twips, plus `offset`. A result below 0 is not
/// applied (the control keeps what it has); nor, where `within16Bits` says
/// so, one beyond a 16-bit number.
struct Follow {
    Basis basis = Basis::Fixed;
    int offset = 0;
    bool within16Bits = false;
};

/// Fitted whichever page of the window is current.
constexpr int AnyPage = -1;

/// One control of a window's layout.
struct Control {
    const char *name;             ///< the control's object name
    int left, top, width, height; ///< twips, in the parent
    int page = AnyPage;           ///< the tab page on which it is fitted
    Follow followsHeight{}, followsWidth{}, followsLeft{};

    constexpr QRect twips() const { return QRect(left, top, width, height); }
    /// True when its size or left edge follows the window.
    constexpr bool followsWindow() const
    {
        return followsHeight.basis != Basis::Fixed || followsWidth.basis != Basis::Fixed ||
               followsLeft.basis != Basis::Fixed;
    }
    QRect pixels() const;
};

/// The measures of a window, in twips, that the rules follow.
struct Measures {
    qint64 clientHeight = 0;
    qint64 outerWidth = 0;
    qint64 panelWidth = 0;
};

/// What `rule` gives for `m`, in twips; nothing for a fixed rule or one not to be applied.
std::optional<qint64> follow(const Follow &rule, const Measures &m);

/// A window's table.
struct Table {
    const Control *rows;
    std::size_t count;
    template <std::size_t N> constexpr Table(const Control (&table)[N]) : rows(table), count(N) {}
    const Control *begin() const { return rows; }
    const Control *end() const { return rows + count; }
    /// The row of the control named `name`; nullptr for a name the table does not hold.
    const Control *find(const char *name) const;
};

/// Places `control` by its row in `table`, found by its object name; a
/// control the table does not hold stays where it is.
void place(QWidget *control, const Table &table);

/// Sizes and moves, in table order, every control under `window` whose row
/// is fitted on `page` (or on any page), by its rules. The panel width is
/// each control's parent as it is at that moment, so panels listed before
/// their controls are fitted first.
void fit(QWidget *window, const Table &table, int page, qint64 clientHeight, qint64 outerWidth);

} // namespace vantoro::winsvc::layout
