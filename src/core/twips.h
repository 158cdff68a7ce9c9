#pragma once

#include <QRect>

namespace vantoro::core {

/// Twips per device-independent pixel. Every stored place and size, and the
/// layouts of the windows, are in twips.
constexpr int TwipsPerPixel = 15;

namespace twips {

/// Pixels to twips (exact).
constexpr int fromPixels(int pixels)
{
    return pixels * TwipsPerPixel;
}

/// Twips to pixels. Twips that fall between two pixels round up, so a size
/// never shrinks when it is shown: a minimum stays a minimum, and a layout
/// made of whole pixels (multiples of 15) comes out exact.
constexpr int toPixels(int twips)
{
    // Integer ceiling that also holds for negative values.
    return twips >= 0 ? (twips + TwipsPerPixel - 1) / TwipsPerPixel : -((-twips) / TwipsPerPixel);
}

/// A rectangle given in twips, in pixels.
constexpr QRect toPixels(int left, int top, int width, int height)
{
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

} // namespace twips
} // namespace vantoro::core
