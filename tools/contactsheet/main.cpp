// Writes a contact sheet of every picture in a pattern database, each with
// its number and description, to look them over at a glance:
//   vantoro_contactsheet <database> <sheet.png>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QVariant>

namespace {
constexpr int Columns = 6;
constexpr int CellWidth = 220;
constexpr int PictureHeight = 160;
constexpr int CaptionHeight = 30;
constexpr int CellHeight = PictureHeight + CaptionHeight + 10;

struct Entry {
    int id = 0;
    QString description;
    QImage picture;
};
} // namespace

int main(int argc, char *argv[])
{
    // Captions need fonts, hence a GUI application (run it with
    // QT_QPA_PLATFORM=offscreen).
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: vantoro_contactsheet <database> <sheet.png>\n";
        return 2;
    }

    QList<Entry> entries;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sheet"));
        db.setDatabaseName(args.at(1));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            err << "vantoro_contactsheet: " << args.at(1) << ": " << db.lastError().text() << "\n";
            return 1;
        }
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT ID, Description, Picture FROM Picture_List ORDER BY ID"))) {
            err << "vantoro_contactsheet: " << q.lastError().text() << "\n";
            return 1;
        }
        while (q.next())
            entries.append(
                {q.value(0).toInt(), q.value(1).toString(), QImage::fromData(q.value(2).toByteArray())});
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sheet"));
    if (entries.isEmpty()) {
        err << "vantoro_contactsheet: no pictures in " << args.at(1) << "\n";
        return 1;
    }

    const int rows = (int(entries.size()) + Columns - 1) / Columns;
    QImage sheet(Columns * CellWidth, rows * CellHeight, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    painter.setFont(font);
    for (int i = 0; i < entries.size(); ++i) {
        const Entry &e = entries.at(i);
        const QPoint cell((i % Columns) * CellWidth, (i / Columns) * CellHeight);
        const QRect box(cell + QPoint((CellWidth - 200) / 2, 4), QSize(200, PictureHeight));
        // The box colour of the caller's picture boxes, so the pictures look
        // as they do there.
        painter.fillRect(box, QColor(236, 236, 236));
        if (e.picture.isNull())
            painter.drawText(box, Qt::AlignCenter, QStringLiteral("(no picture)"));
        else
            painter.drawImage(box.topLeft(), e.picture);
        painter.setPen(Qt::black);
        painter.drawText(QRect(cell + QPoint(4, PictureHeight + 6), QSize(CellWidth - 8, CaptionHeight)),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         QStringLiteral("%1  %2").arg(e.id).arg(e.description));
    }
    painter.end();
    if (!sheet.save(args.at(2))) {
        err << "vantoro_contactsheet: cannot write " << args.at(2) << "\n";
        return 1;
    }
    return 0;
}
