#pragma once

#include <QtGlobal>

class QAbstractSlider;
class QWidget;

namespace vantoro::winsvc {

/// Keeps `window` above all ordinary windows, or releases it. Returns true
/// when the window was put on top. The window keeps its place and size, comes
/// to the front of its band, and is not given the keyboard focus (that stays
/// with whatever the user is flying in).
bool setStaysOnTop(QWidget *window, bool onTop);

/// Draws the whole window with opacity `alpha` (0 invisible .. 255 opaque).
/// An alpha outside 0..255 shows the overflow box and applies nothing.
void setWindowAlpha(QWidget *window, qint16 alpha);

/// A window's "translucent" option was ticked or cleared: ticked applies
/// `alpha` (first raised to 100 through `slider` when below 50), cleared
/// makes the window opaque and keeps `alpha` for the next time.
void translucentOptionClicked(QWidget *window, bool ticked, bool &translucent, qint16 &alpha,
                              QAbstractSlider *slider);
/// A window's opacity slider moved: applied and remembered only while the
/// window is translucent.
void opacitySliderChanged(QWidget *window, int value, bool translucent, qint16 &alpha);

/// The opacity last applied to `window` as an alpha 0..255.
int windowAlpha(const QWidget *window);

} // namespace vantoro::winsvc
