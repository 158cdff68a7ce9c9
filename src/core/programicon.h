#pragma once

#include <QIcon>

namespace vantoro::core {

/// The program's icon: the installed one from the desktop's theme, or the
/// one the build made beside the executable. Null when neither is found.
QIcon programIcon();

} // namespace vantoro::core
