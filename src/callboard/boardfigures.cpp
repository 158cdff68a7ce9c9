#include "callboard/boardfigures.h"

#include "aresti/arestirenderer.h"
#include "core/picturedecode.h"

#include <QFutureWatcher>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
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

BoardFigures::BoardFigures()
    : m_connection(QStringLiteral("CallBoard-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

BoardFigures::~BoardFigures()
{
    forget();
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

void BoardFigures::setDatabase(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    if (m_opened)
        QSqlDatabase::database(m_connection, false).close();
    m_opened = false;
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

bool BoardFigures::open()
{
    if (m_opened)
        return true;
    if (m_path.isEmpty())
        return false;
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(LockWaitMs));
    m_opened = db.open();
    return m_opened;
}

BoardFigures::Figure &BoardFigures::figure(qint16 number)
{
    auto found = m_figures.find(number);
    if (found != m_figures.end())
        return *found;
    Figure f;
    if (number != 0 && open()) {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        // The figure scripts are there in databases that have them.
        QSqlQuery hasScripts(db);
        if (hasScripts.exec(QStringLiteral(
                "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'Figure_Script'")) &&
            hasScripts.next()) {
            QSqlQuery script(db);
            script.prepare(QStringLiteral("SELECT Script FROM Figure_Script WHERE Picture_ID = ?"));
            script.addBindValue(int(number));
            // A script is bounded, so reading it here is quick; one that
            // cannot be read leaves the stored picture.
            aresti::FigureScript::Figure read;
            if (script.exec() && script.next() &&
                aresti::FigureScript::read(script.value(0).toString(), &read))
                f.script = read;
        }
        if (!f.script) {
            QSqlQuery picture(db);
            picture.prepare(QStringLiteral("SELECT Picture FROM Picture_List WHERE ID = ?"));
            picture.addBindValue(int(number));
            if (picture.exec() && picture.next())
                f.picture = picture.value(0).toByteArray();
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
