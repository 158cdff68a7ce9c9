#pragma once

#include <QString>
#include <optional>

class QAbstractButton;
class QLabel;
class QWidget;

namespace vantoro {

/// Which of the two window effects the desktop carries out. A program can
/// always ask for them; only the window manager (keep above) and a
/// compositing manager (one opacity for a whole window) make them happen.
struct WindowEffectSupport {
    bool staysOnTop = true;
    bool translucency = true;
    /// One line for the pilot on what is missing and why; empty when both work.
    QString reason;
};

/// Asks the desktop the program's windows are on. On X11 the window
/// manager's list of supported states and the owner of the compositing
/// manager's selection answer; a native Wayland session offers neither;
/// anywhere else (Windows, macOS, an off-screen platform) both are taken as given.
WindowEffectSupport windowEffectSupport();

/// Tests: every question is answered with `fixed`; nothing asks the desktop again.
void setWindowEffectSupportForTesting(std::optional<WindowEffectSupport> fixed);

/// A window's stay-on-top and translucency options where the desktop cannot
/// carry them out: shown unticked and greyed (with the opacity slider), and
/// `note` says why; `note` is hidden where both work. The choices stored in
/// the settings stay as they are, for a desktop that can (the boxes' signals
/// are not run). Any pointer may be null.
void showWindowEffectSupport(const WindowEffectSupport &support, QAbstractButton *onTop,
                             QAbstractButton *translucent, QWidget *opacity, QLabel *note);

namespace windoweffectsupport {
/// What the X server's window manager and compositing manager offer, asked
/// over the application's X connection; empty without one.
struct X11Answer {
    bool keepAbove = false;
    bool compositing = false;
};
std::optional<X11Answer> askX11();
} // namespace windoweffectsupport

} // namespace vantoro
