#include "aresti/arestirenderer.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QTransform>

#include <cmath>

namespace vantoro::aresti {

namespace {
constexpr double LineWidth = 2.0;
constexpr double MarkWidth = 1.6;
constexpr double GroundWidth = 1.4;
constexpr double FitMargin = 16.0; // room for marks and labels in the first fit
constexpr double EdgePadding = 3.0;
constexpr double MaxScale = 60.0; // pixels per figure unit
const QColor Ink(0, 0, 0);
const QColor GroundInk(80, 80, 80);

/// One thing to paint, already in pixels.
struct Shape {
    enum class Paint { Line, DashedLine, Ground, Mark, Fill };
    QPainterPath path;
    Paint paint = Paint::Line;
};

// extent() and obstacles() take their widths from here too, so what is measured agrees with what
// is painted.
QPen penFor(Shape::Paint paint)
{
    QPen pen(Ink, LineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (paint) {
    case Shape::Paint::DashedLine:
        // Dash lengths count in pen widths: 3 and 2 at a width of 2 give 6 pixels of line and 4 of
        // gap. Round caps would reach into the gaps and nearly close them.
        pen.setCapStyle(Qt::FlatCap);
        pen.setDashPattern({3.0, 2.0});
        break;
    case Shape::Paint::Ground:
        pen.setColor(GroundInk);
        pen.setWidthF(GroundWidth);
        break;
    case Shape::Paint::Mark:
        pen.setWidthF(MarkWidth);
        break;
    case Shape::Paint::Line:
    case Shape::Paint::Fill:
        break;
    }
    return pen;
}

QFont labelFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

// Figures have y pointing up and images have it pointing down. This is for directions, which must
// keep their length; positions go through the scaling transform in layout().
QPointF screen(const QPointF &v)
{
    return {v.x(), -v.y()};
}

/// Text that belongs beside a mark, not yet placed.
struct Label {
    QString text;
    QPointF anchor;
    QPointF across; // unit vector away from the path
    QPointF along;  // unit vector along the path
};

/// The preferred side of the path for a label: up, or right on a vertical line.
QPointF preferredSide(const QPointF &side)
{
    if (std::abs(side.y()) < 0.3)
        return side.x() < 0 ? -side : side;
    return side.y() > 0 ? -side : side;
}

// Sizes here are pixels and do not follow the scale. Start and end marks return without a label, a
// spin places its own, and the other kinds go on to the shared label code at the end.
void addMark(QVector<Shape> &shapes, QVector<Label> &labels, const Mark &mark, const QPointF &p)
{
    const QPointF d = screen(mark.direction);
    // A roll the other way is drawn leaning the other way, its label on the
    // other side of the path.
    const QPointF n = screen(mark.side) * (mark.opposite ? -1.0 : 1.0);
    QPainterPath path;
    switch (mark.kind) {
    case Mark::Kind::Start:
        path.addEllipse(p, 3.5, 3.5);
        shapes.append({path, Shape::Paint::Fill});
        return;
    case Mark::Kind::End:
        path.moveTo(p + n * 7);
        path.lineTo(p - n * 7);
        shapes.append({path, Shape::Paint::Line});
        return;
    case Mark::Kind::Roll:
        // An arc across the path, bulging forward.
        path.moveTo(p + n * 11 - d * 3);
        // Both control points lie 10 forward and both ends 3 back, so the middle of the arc is
        // 0.75 * 10 - 0.25 * 3 = 6.75 pixels ahead of p.
        path.cubicTo(p + n * 11 + d * 10, p - n * 11 + d * 10, p - n * 11 - d * 3);
        shapes.append({path, Shape::Paint::Mark});
        break;
    case Mark::Kind::PartRoll:
        path.moveTo(p + n * 10 + d * 4);
        path.lineTo(p - n * 10 - d * 4);
        shapes.append({path, Shape::Paint::Mark});
        break;
    case Mark::Kind::Snap:
        path.moveTo(p - d * 6);
        path.lineTo(p + d * 6);
        path.lineTo(p + d * 6 + n * 12);
        path.closeSubpath();
        shapes.append({path, Shape::Paint::Fill});
        break;
    case Mark::Kind::Spin:
        // On the down line, pointing the way the aircraft flew in; the turns
        // go beside the triangle.
        path.moveTo(p + d * 3);
        path.lineTo(p + d * 17);
        path.lineTo(p + d * 3 + n * 12);
        path.closeSubpath();
        shapes.append({path, Shape::Paint::Fill});
        if (!mark.label.isEmpty())
            labels.append({mark.label, p + d * 10 + n * 6, n, d});
        return;
    case Mark::Kind::KnifeEdge:
        // A short bar across the curve, "KE" beside it.
        path.moveTo(p + n * 5);
        path.lineTo(p - n * 5);
        shapes.append({path, Shape::Paint::Mark});
        break;
    // Nothing is drawn, but a label, if there is one, is still shown below.
    case Mark::Kind::Unknown:
        break;
    }
    // The minus is needed although n is already turned for an opposite roll, because
    // preferredSide() undoes that turn.
    if (!mark.label.isEmpty())
        labels.append({mark.label, p, mark.opposite ? -preferredSide(n) : preferredSide(n), d});
}

/// What a label must not cover: the outline of every shape painted so far,
/// one piece per shape, each with its bounds, so that a place for a label is
/// only checked against what is near it (a figure of many rolls has many).
class Obstacles
{
public:
    explicit Obstacles(const QVector<Shape> &shapes)
    {
        m_pieces.reserve(shapes.size());
        for (const Shape &s : shapes) {
            if (s.paint == Shape::Paint::Fill) {
                add(s.path);
            } else {
                QPainterPathStroker stroker;
                stroker.setWidth(penFor(s.paint).widthF() + 2);
                add(stroker.createStroke(s.path));
            }
        }
    }
    void add(QPainterPath path)
    {
        path.setFillRule(Qt::WindingFill);
        m_pieces.append({path.boundingRect(), path});
    }
    void addRect(const QRectF &rect)
    {
        QPainterPath path;
        path.addRect(rect);
        add(path);
    }
    bool intersects(const QRectF &rect) const
    {
        for (const Piece &p : m_pieces) {
            if (p.bounds.intersects(rect) && p.path.intersects(rect))
                return true;
        }
        return false;
    }

private:
    struct Piece {
        QRectF bounds;
        QPainterPath path;
    };
    QVector<Piece> m_pieces;
};

/// Puts each label beside its mark where it covers the fewest lines and
/// other labels, trying both sides of the path and a little along it.
void placeLabels(QVector<Shape> &shapes, const QVector<Label> &labels)
{
    if (labels.isEmpty())
        return;
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    Obstacles taken(shapes);
    for (const Label &label : labels) {
        const QRectF box = metrics.tightBoundingRect(label.text);
        QRectF best;
        int bestScore = -1;
        for (const double shift : {0.0, 12.0, -12.0}) {
            for (const double sign : {1.0, -1.0}) {
                const QPointF u = label.across * sign;
                const double reach =
                    15.0 + 0.5 * (std::abs(u.x()) * box.width() + std::abs(u.y()) * box.height());
                QRectF r(QPointF(0, 0), box.size());
                r.moveCenter(label.anchor + u * reach + label.along * shift);
                const int score = taken.intersects(r.adjusted(-1, -1, 1, 1)) ? 1 : 0;
                if (bestScore < 0 || score < bestScore) {
                    best = r;
                    bestScore = score;
                }
            }
            if (bestScore == 0)
                break;
        }
        QPainterPath text;
        text.addText(best.center() - box.center(), font, label.text);
        shapes.append({text, Shape::Paint::Fill});
        taken.addRect(best);
    }
}

/// Everything of the drawing in pixels at `scale`, the figure's origin at (0, 0).
QVector<Shape> layout(const Drawing &drawing, double scale)
{
    // The negative y factor turns the figure the right way up for the image.
    const QTransform toPixels = QTransform::fromScale(scale, -scale);
    QVector<Shape> shapes;
    for (const Stroke &s : drawing.strokes) {
        Shape::Paint paint = Shape::Paint::Line;
        if (s.style == Stroke::Style::Dashed)
            paint = Shape::Paint::DashedLine;
        else if (s.style == Stroke::Style::Ground)
            paint = Shape::Paint::Ground;
        shapes.append({toPixels.map(s.path), paint});
    }
    QVector<Label> labels;
    for (const Mark &m : drawing.marks)
        addMark(shapes, labels, m, toPixels.map(m.position));
    // Must come after all strokes and marks, since those are what the labels have to avoid.
    placeLabels(shapes, labels);
    return shapes;
}

QRectF extent(const QVector<Shape> &shapes)
{
    QRectF box;
    for (const Shape &s : shapes) {
        QRectF r;
        if (s.paint == Shape::Paint::Fill) {
            r = s.path.boundingRect();
        } else {
            // Pad by half the pen; boundingRect() of a straight line is empty.
            const double half = penFor(s.paint).widthF() / 2;
            r = s.path.boundingRect().adjusted(-half, -half, half, half);
        }
        // The first shape replaces the null box rather than being united with it.
        box = box.isNull() ? r : box.united(r);
    }
    return box;
}
} // namespace

QImage ArestiRenderer::render(const Drawing &drawing, const QSize &size, const QColor &background,
                              double weight)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    weight = std::max(1.0, weight);

    // Laid out on a canvas `weight` times smaller, then painted `weight` times
    // larger: lines, marks and labels grow with the picture and stay sharp.
    const QSizeF canvas = QSizeF(size) / weight;
    const QRectF figure = drawing.bounds();
    const double wide = std::max(1.0, canvas.width() - 2 * FitMargin);
    const double high = std::max(1.0, canvas.height() - 2 * FitMargin);
    double scale = MaxScale;
    if (figure.width() > 0)
        scale = std::min(scale, wide / figure.width());
    if (figure.height() > 0)
        scale = std::min(scale, high / figure.height());

    // Marks and labels keep their size, so shrink until everything fits.
    QVector<Shape> shapes = layout(drawing, scale);
    QRectF box = extent(shapes);
    for (int i = 0; i < 6; ++i) {
        const double fit = std::min((canvas.width() - 2 * EdgePadding) / box.width(),
                                    (canvas.height() - 2 * EdgePadding) / box.height());
        if (fit >= 1.0)
            break;
        scale *= fit * 0.97;
        shapes = layout(drawing, scale);
        box = extent(shapes);
    }

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(weight, weight);
    painter.translate(QRectF(QPointF(0, 0), canvas).center() - box.center());
    for (const Shape &s : shapes) {
        if (s.paint == Shape::Paint::Fill) {
            painter.fillPath(s.path, Ink);
        } else {
            painter.setPen(penFor(s.paint));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(s.path);
        }
    }
    painter.end();
    return image;
}

QImage ArestiRenderer::render(const Drawing &drawing, const Drawing &option, const QSize &size,
                              const QColor &background, double weight)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    weight = std::max(1.0, weight);
    const int half = size.width() / 2;
    QPainter painter(&image);
    painter.drawImage(0, 0, render(drawing, QSize(half, size.height()), Qt::transparent, weight));
    painter.drawImage(half, 0,
                      render(option, QSize(size.width() - half, size.height()), Qt::transparent, weight));
    const QFont font = labelFont();
    const QString word = QStringLiteral("or");
    const QRectF box = QFontMetricsF(font).tightBoundingRect(word);
    QPainterPath text;
    text.addText(QPointF(half / weight - box.center().x(), EdgePadding - box.top()), font, word);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(weight, weight);
    painter.fillPath(text, Ink);
    painter.end();
    return image;
}

QImage ArestiRenderer::render(const FigureScript::Figure &figure, const QSize &size, const QColor &background,
                              double weight)
{
    return figure.hasOption ? render(figure.drawing, figure.option, size, background, weight)
                            : render(figure.drawing, size, background, weight);
}

namespace {
// QImage::save() writes to a device, so a buffer over the byte array takes the place of a file.
QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

QByteArray ArestiRenderer::png(const Drawing &drawing, const QSize &size, const QColor &background)
{
    return pngBytes(render(drawing, size, background));
}

QByteArray ArestiRenderer::png(const Drawing &drawing, const Drawing &option, const QSize &size,
                               const QColor &background)
{
    return pngBytes(render(drawing, option, size, background));
}

QByteArray ArestiRenderer::png(const FigureScript::Figure &figure, const QSize &size,
                               const QColor &background)
{
    return pngBytes(render(figure, size, background));
}

} // namespace vantoro::aresti
