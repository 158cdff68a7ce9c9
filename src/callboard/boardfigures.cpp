#include "callboard/boardfigures.h"

#include "aresti/arestirenderer.h"
#include "aresti/figurescript.h"

#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <algorithm>

namespace vantoro {

namespace {
/// The height at which a scripted figure is drawn before it is enlarged.
constexpr double DrawnHeight = 200;
} // namespace

BoardFigures::BoardFigures()
    : m_connection(QStringLiteral("CallBoard-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

BoardFigures::~BoardFigures()
{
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
    m_figures.clear();
}

void BoardFigures::forget()
{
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
            if (script.exec() && script.next()) {
                aresti::Drawing drawing;
                if (aresti::FigureScript::draw(script.value(0).toString(), &drawing))
                    f.drawing = drawing;
            }
        }
        if (!f.drawing) {
            QSqlQuery picture(db);
            picture.prepare(QStringLiteral("SELECT Picture FROM Picture_List WHERE ID = ?"));
            picture.addBindValue(int(number));
            if (picture.exec() && picture.next())
                f.picture = QImage::fromData(picture.value(0).toByteArray());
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
