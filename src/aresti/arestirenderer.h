#pragma once

#include "aresti/drawing.h"
#include "aresti/figurescript.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

namespace vantoro::aresti {

/// Paints a figure as a picture for the diagram boxes of the pattern caller:
/// black lines (upright solid, inverted dashed), marks of a fixed size in
/// pixels, the whole figure scaled to fit and centred.
class ArestiRenderer
{
public:
    /// The size of the starter pictures: it fits the caller's picture boxes.
    static constexpr QSize DefaultSize{200, 160};

    /// The figure painted on an image of `size` filled with `background`.
    /// Its lines, marks and labels are `weight` (at least 1) times their size
    /// in the caller's picture boxes: a picture shown far larger is drawn
    /// with a larger weight, in proportion and sharp. Needs a
    /// QGuiApplication (for the font of the labels); safe on any thread.
    static QImage render(const Drawing &drawing, const QSize &size = DefaultSize,
                         const QColor &background = Qt::transparent, double weight = 1.0);
    /// A figure and the other option the schedule offers for it, side by
    /// side in the two halves of the image, "or" between them.
    static QImage render(const Drawing &drawing, const Drawing &option, const QSize &size = DefaultSize,
                         const QColor &background = Qt::transparent, double weight = 1.0);
    /// A figure script's figure, with its other option beside it when it has one.
    static QImage render(const FigureScript::Figure &figure, const QSize &size = DefaultSize,
                         const QColor &background = Qt::transparent, double weight = 1.0);
    /// The bytes of a PNG file of render().
    static QByteArray png(const Drawing &drawing, const QSize &size = DefaultSize,
                          const QColor &background = Qt::transparent);
    static QByteArray png(const Drawing &drawing, const Drawing &option, const QSize &size = DefaultSize,
                          const QColor &background = Qt::transparent);
    static QByteArray png(const FigureScript::Figure &figure, const QSize &size = DefaultSize,
                          const QColor &background = Qt::transparent);
};

} // namespace vantoro::aresti
