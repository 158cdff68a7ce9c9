#pragma once

#include <QByteArray>
#include <vector>

/// Which window system the program's windows go to.
namespace vantoro::session {

/// What decides it: the session's environment.
struct Environment {
    QByteArray waylandDisplay; ///< WAYLAND_DISPLAY
    QByteArray sessionType;    ///< XDG_SESSION_TYPE
    QByteArray x11Display;     ///< DISPLAY
    QByteArray platform;       ///< QT_QPA_PLATFORM, the user's own choice
    /// The environment of this process.
    static Environment current();
};

/// True in a Wayland session (a Wayland display is named, or the session says it is one).
bool isWayland(const Environment &env = Environment::current());

/// The platform to start on, or empty for Qt's own choice. In a Wayland
/// session that also offers an X display (XWayland) the X display comes
/// first: only there do global keys reach the program while a simulator
/// under Wine or Proton has the focus, and only there can a window ask to
/// stay on top. Native Wayland stays the fallback for an X display that does
/// not answer. A platform the user chose (QT_QPA_PLATFORM, or -platform on
/// the command line) is left alone.
QByteArray chosenPlatform(const Environment &env, int argc, const char *const *argv);

/// The command line to make the application with: the program's own, with
/// the chosen platform added as "-platform". An option rather than the
/// environment variable, so that the programs this one starts (the desktop's
/// PDF viewer, say) make their own choice. Must outlive the application.
class StartArguments
{
public:
    StartArguments(int argc, char **argv, const Environment &env = Environment::current());
    StartArguments(const StartArguments &) = delete;
    StartArguments &operator=(const StartArguments &) = delete;

    int &argc() { return m_argc; }
    char **argv() { return m_argv.data(); }
    /// The platform added, or empty when none was.
    const QByteArray &platform() const { return m_platform; }

private:
    QByteArray m_option;
    QByteArray m_platform;
    std::vector<char *> m_argv;
    int m_argc = 0;
};

} // namespace vantoro::session
