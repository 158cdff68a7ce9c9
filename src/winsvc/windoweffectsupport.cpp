/*
 * Works out whether the desktop can keep a window on top and draw it translucent, and fits a
 * window's option boxes to the result. windowEffectSupport goes by Qt's platform name: Wayland
 * gets a fixed no, xcb is put to askX11, and other platforms keep both effects.
 * showWindowEffectSupport takes such a result and greys what is missing.
 */
#include "winsvc/windoweffectsupport.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QSignalBlocker>
#include <QWidget>

namespace vantoro {

namespace {
std::optional<WindowEffectSupport> s_fixed;

QString reasonFor(bool staysOnTop, bool translucency)
{
    if (staysOnTop && translucency)
        return {};
    if (!staysOnTop && !translucency)
        return QStringLiteral("The window manager keeps no window on top and draws none translucent.");
    if (!staysOnTop)
        return QStringLiteral("The window manager cannot keep a window on top.");
    return QStringLiteral("No compositing manager runs, so no window can be translucent.");
}
} // namespace

WindowEffectSupport windowEffectSupport()
{
    if (s_fixed)
        return *s_fixed;
    WindowEffectSupport support;
    const QString platform = QGuiApplication::platformName();
    // A prefix test, so that names such as "wayland-egl" match too.
    if (platform.startsWith(QLatin1String("wayland"))) {
        // Wayland leaves stacking and opacity to the compositor alone.
        support.staysOnTop = false;
        support.translucency = false;
        support.reason = QStringLiteral("Wayland lets no program keep its window on top or translucent.");
        return support;
    }
    if (platform == QLatin1String("xcb")) {
        // Without an answer the defaults stand: both effects count as available and the reason
        // stays empty.
        if (const auto answer = windoweffectsupport::askX11()) {
            support.staysOnTop = answer->keepAbove;
            support.translucency = answer->compositing;
            support.reason = reasonFor(support.staysOnTop, support.translucency);
        }
    }
    return support;
}

void setWindowEffectSupportForTesting(std::optional<WindowEffectSupport> fixed)
{
    s_fixed = std::move(fixed);
}

void showWindowEffectSupport(const WindowEffectSupport &support, QAbstractButton *onTop,
                             QAbstractButton *translucent, QWidget *opacity, QLabel *note)
{
    auto grey = [](QAbstractButton *box) {
        if (!box)
            return;
        // Must come before setChecked, whose toggled signal would otherwise reach the slots that
        // handle a user's click.
        const QSignalBlocker quiet(box);
        box->setChecked(false);
        box->setEnabled(false);
    };
    // Boxes are only switched off here; a supported effect leaves its box as it was.
    if (!support.staysOnTop)
        grey(onTop);
    if (!support.translucency) {
        grey(translucent);
        if (opacity)
            opacity->setEnabled(false);
    }
    if (note) {
        note->setTextFormat(Qt::PlainText);
        note->setText(support.reason);
        note->setVisible(!support.reason.isEmpty());
    }
}

} // namespace vantoro
