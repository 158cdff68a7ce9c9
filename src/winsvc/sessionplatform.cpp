#include "winsvc/sessionplatform.h"

#include <cstring>

namespace vantoro::session {

Environment Environment::current()
{
    Environment env;
    env.waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    env.sessionType = qgetenv("XDG_SESSION_TYPE");
    env.x11Display = qgetenv("DISPLAY");
    env.platform = qgetenv("QT_QPA_PLATFORM");
    return env;
}

bool isWayland(const Environment &env)
{
    return !env.waylandDisplay.isEmpty() || env.sessionType.trimmed().toLower() == "wayland";
}

namespace {
/// Whether the command line names a platform, as Qt reads it ("-platform
/// name" or "--platform name").
bool namesPlatform(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (!arg)
            continue;
        if (std::strcmp(arg, "-platform") == 0 || std::strcmp(arg, "--platform") == 0)
            return true;
    }
    return false;
}
} // namespace

QByteArray chosenPlatform(const Environment &env, int argc, const char *const *argv)
{
    if (!env.platform.isEmpty() || namesPlatform(argc, argv))
        return {};
    if (!isWayland(env) || env.x11Display.isEmpty())
        return {};
    // Qt tries the platforms in this order and takes the first that starts.
    return QByteArrayLiteral("xcb;wayland");
}

StartArguments::StartArguments(int argc, char **argv, const Environment &env)
    : m_option(QByteArrayLiteral("-platform")),
      m_platform(argc > 0 ? chosenPlatform(env, argc, argv) : QByteArray())
{
    m_argv.assign(argv, argv + qMax(0, argc));
    // Right after the program's name, where no option of the user's can take
    // it for its value (Qt finds its own options anywhere on the line).
    if (!m_platform.isEmpty())
        m_argv.insert(m_argv.begin() + 1, {m_option.data(), m_platform.data()});
    m_argc = int(m_argv.size());
    m_argv.push_back(nullptr);
}

} // namespace vantoro::session
