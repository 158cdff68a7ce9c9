#include "callboard/boardfigures.h"

#include "aresti/arestirenderer.h"
#include "aresti/figurescript.h"
#include "patterncore/figurescriptstore.h"

#include <QPainter>
#include <algorithm>

namespace vantoro {

namespace {
/// The height at which a scripted figure is drawn before it is enlarged.
constexpr double DrawnHeight = 200;
} // namespace

void BoardFigures::setDatabase(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    m_figures.clear();
}

void BoardFigures::forget()
{
    m_figures.clear();
}

BoardFigures::Figure &BoardFigures::figure(qint16 number)
{
    auto found = m_figures.find(number);
    if (found != m_figures.end())
        return *found;
    Figure f;
    if (number != 0 && !m_path.isEmpty()) {
        // The figure scripts are there in databases that have them.
        const FigureScriptStore store(m_path, LockWaitMs, sqlitefile::Access::ReadOnly);
        FigureScriptStore::Figure stored;
        if (store.figure(number, &stored)) {
            aresti::Drawing drawing;
            if (stored.script && aresti::FigureScript::draw(*stored.script, &drawing))
                f.drawing = drawing;
            else
                f.picture = QImage::fromData(stored.picture);
        }
    }
    return *m_figures.insert(number, f);
}

bool BoardFigures::isScripted(qint16 number)
{
    return figure(number).drawing.has_value();
}

QImage BoardFigures::image(qint16 number, const QSize &size)
{
    if (size.isEmpty())
        return {};
    Figure &f = figure(number);
    if (f.renderedSize == size)
        return f.rendered;
    f.renderedSize = size;
    if (f.drawing) {
        // The renderer draws lines and marks at a fixed width and a figure at
        // most so large; a board is far larger. It draws at a size of its own
        // measure, which is then enlarged to the board's, lines and marks alike.
        const double enlarge = std::max(1.0, size.height() / DrawnHeight);
        const QSize drawn = (QSizeF(size) / enlarge).toSize().expandedTo(QSize(1, 1));
        f.rendered = aresti::ArestiRenderer::render(*f.drawing, drawn);
        if (drawn != size)
            f.rendered = f.rendered.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else if (!f.picture.isNull()) {
        f.rendered = f.picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else {
        f.rendered = QImage();
    }
    return f.rendered;
}

} // namespace vantoro
