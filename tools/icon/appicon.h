#pragma once

#include <QImage>

namespace vantoro::tools {

/// The program's icon: a stopwatch with a small aerobatic plane on its face.
class AppIcon
{
public:
    /// The icon painted on a transparent square of `size` pixels.
    static QImage render(int size);
};

} // namespace vantoro::tools
