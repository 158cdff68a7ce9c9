#include "winsvc/windoweffects.h"

#include "winsvc/messagebox.h"

#include <QAbstractSlider>
#include <QWidget>
#include <QWindow>
#include <cmath>

namespace vantoro::winsvc {

bool setStaysOnTop(QWidget *window, bool onTop)
{
    if (!window) {
        msgbox::show(nullptr, QStringLiteral("91 - Object variable or With block variable not set"),
                     QStringLiteral("Error - SetTopMostWindow"), msgbox::Icon::Critical);
        return false;
    }
    const bool hasHint = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (hasHint != onTop) {
        // Changing the hint re-creates the native window hidden; show it again
        // in place without taking the focus from the simulator.
        const bool visible = window->isVisible();
        const bool noActivate = window->testAttribute(Qt::WA_ShowWithoutActivating);
        window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        if (visible) {
            window->setAttribute(Qt::WA_ShowWithoutActivating, true);
            window->show();
            window->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
        }
    }
    if (window->isVisible())
        window->raise();
    return onTop;
}

void setWindowAlpha(QWidget *window, qint16 alpha)
{
    if (alpha < 0 || alpha > 255) {
        msgbox::show(window, QStringLiteral("Overflow Source : ") + msgbox::programTitle());
        return;
    }
    if (!window)
        return;
    window->setWindowOpacity(alpha / 255.0);
    // Qt sets the opacity property on the native window but the X server only
    // sees it with the next request; an update sends one at once.
    window->update();
}

void translucentOptionClicked(QWidget *window, bool ticked, bool &translucent, qint16 &alpha,
                              QAbstractSlider *slider)
{
    translucent = ticked;
    if (translucent) {
        if (alpha < 50) {
            if (slider)
                slider->setValue(100);
            alpha = 100;
        }
        setWindowAlpha(window, alpha);
    } else {
        setWindowAlpha(window, 255);
    }
}

void opacitySliderChanged(QWidget *window, int value, bool translucent, qint16 &alpha)
{
    if (!translucent)
        return;
    setWindowAlpha(window, qint16(value));
    alpha = qint16(value);
}

int windowAlpha(const QWidget *window)
{
    return window ? int(std::lround(window->windowOpacity() * 255.0)) : 0;
}

} // namespace vantoro::winsvc
