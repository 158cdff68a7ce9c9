#include "callboard/boardfigures.h"

#include "aresti/arestirenderer.h"
#include "core/picturedecode.h"
#include "patterncore/figurescriptstore.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace vantoro {

namespace {

/// What the picture thread makes of a figure: drawn from its script at
/// `size`, or its stored picture decoded to fit `size`; mirrored on request.
QImage make(const std::optional<aresti::FigureScript::Figure> &script, const QByteArray &picture,
            const QSize &size, bool mirrored)
{
    if (script) {
        aresti::FigureScript::Figure figure = *script;
        if (mirrored) {
            figure.drawing = figure.drawing.mirrored();
            figure.option = figure.option.mirrored();
        }
        const double weight = std::max(1.0, size.height() / BoardFigures::PlainHeight);
        return aresti::ArestiRenderer::render(figure, size, Qt::transparent, weight);
    }
    const picturedecode::Decoded decoded = picturedecode::decode(picture, size);
    QImage image = decoded.image;
    if (image.isNull())
        return image;
    // A small picture is enlarged as smoothly as it can be.
    if (image.width() < size.width() && image.height() < size.height())
        image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return mirrored ? image.mirrored(true, false) : image;
}

} // namespace

BoardFigures::~BoardFigures()
{
    forget();
}

void BoardFigures::setDatabase(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    forget();
}

void BoardFigures::setMirrored(bool on)
{
    m_mirrored = on;
}

void BoardFigures::forget()
{
    for (const Figure &f : std::as_const(m_figures))
        f.wanted->store(0);
    m_figures.clear();
}

BoardFigures::Figure &BoardFigures::figure(qint16 number)
{
    auto found = m_figures.find(number);
    if (found != m_figures.end())
        return *found;
    Figure f;
    if (number != 0 && !m_path.isEmpty()) {
        const FigureScriptStore store(m_path, LockWaitMs, sqlitefile::Access::ReadOnly);
        FigureScriptStore::Figure stored;
        if (store.figure(number, &stored)) {
            // A script is bounded, so reading it here is quick; one that
            // cannot be read leaves the stored picture.
            aresti::FigureScript::Figure read;
            if (stored.script && aresti::FigureScript::read(*stored.script, &read))
                f.script = read;
            else
                f.picture = stored.picture;
        }
    }
    return *m_figures.insert(number, f);
}

bool BoardFigures::isScripted(qint16 number)
{
    return figure(number).script.has_value();
}

bool BoardFigures::isPending(qint16 number) const
{
    const auto found = m_figures.constFind(number);
    return found != m_figures.cend() && found->job != 0;
}

QImage BoardFigures::image(qint16 number, const QSize &size)
{
    if (size.isEmpty() || number == 0)
        return {};
    Figure &f = figure(number);
    if (!f.script && f.picture.isEmpty())
        return {};
    if (f.wantedSize != size || f.wantedMirrored != m_mirrored) {
        f.wantedSize = size;
        f.wantedMirrored = m_mirrored;
        if (f.shownSize == size && f.shownMirrored == m_mirrored) {
            f.job = 0; // back to what is shown: what is under way is not needed
            f.wanted->store(0);
        } else {
            startWork(number, f);
        }
    }
    // Drawn at another size it serves until the new one is ready; the other
    // way round it would show the figure as it is not flown.
    return f.shownMirrored == m_mirrored ? f.shown : QImage();
}

void BoardFigures::startWork(qint16 number, Figure &f)
{
    const quint64 job = f.job = ++m_lastJob;
    f.wanted->store(job);
    const QSize size = f.wantedSize;
    const bool mirrored = f.wantedMirrored;
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, number, job, size, mirrored] {
        watcher->deleteLater();
        const auto found = m_figures.find(number);
        if (found == m_figures.end() || found->job != job)
            return; // asked for anew, or forgotten, meanwhile
        found->job = 0;
        found->shown = watcher->result();
        found->shownSize = size;
        found->shownMirrored = mirrored;
        emit imageReady();
    });
    watcher->setFuture(QtConcurrent::run(picturedecode::pool(), [wanted = f.wanted, job, script = f.script,
                                                                 picture = f.picture, size, mirrored] {
        if (wanted->load() != job)
            return QImage();
        return make(script, picture, size, mirrored);
    }));
}

} // namespace vantoro
