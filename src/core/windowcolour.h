#pragma once

#include <QColor>

namespace vantoro::core {

/// The pale blue of every window of the program: window backgrounds, panels,
/// picture boxes and grids.
inline QColor windowColour()
{
    return QColor(192, 192, 255);
}

} // namespace vantoro::core
