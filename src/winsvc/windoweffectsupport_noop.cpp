#include "winsvc/windoweffectsupport.h"

namespace vantoro::windoweffectsupport {

// Built without X11: nothing to ask.
std::optional<X11Answer> askX11()
{
    return std::nullopt;
}

} // namespace vantoro::windoweffectsupport
