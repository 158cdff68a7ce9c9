#include "controls/globalkeys.h"

namespace vantoro::controls {

std::unique_ptr<GlobalKeys> GlobalKeys::create(QObject *parent)
{
    return std::make_unique<NoGlobalKeys>(
        QStringLiteral("Global keys are not available on this system. Transmitter switches still work."),
        parent);
}

} // namespace vantoro::controls
