/*
 * Builds SQLite database files, image bytes and a recording voice for tests. PatternDb and
 * OtherProgramLock keep a connection's name rather than a handle: the constructor registers it,
 * later code looks it up, and the destructor removes it, so both can be open on one file at once.
 * A statement that fails while the database is filled or read ends the run through qFatal, because
 * results from a half-made fixture would mean nothing. The picture functions return encoded bytes
 * that can go straight into addPicture.
 */
#include "patternfixture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace vantoro::test {

// The connection name holds the object's address in hex, since Qt keeps connections by name and a
// second one of the same name would replace the first. An object at 0x7ffe10 gets
// "fixture-7ffe10", so fixtures alive together never share one.
PatternDb::PatternDb(const QString &path)
    : m_path(path), m_connection(QStringLiteral("fixture-%1").arg(quintptr(this), 0, 16))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    if (!db.open())
        qFatal("fixture database cannot be created");
    exec(QStringLiteral(
        "CREATE TABLE Pattern_List (Pattern TEXT, Step INTEGER, Duration REAL, Text_Spoken TEXT, "
        "Picture_Num INTEGER, Start_Sec REAL, Var_Start_Sec REAL)"));
    exec(QStringLiteral("CREATE TABLE Picture_List (ID INTEGER, Description TEXT, Picture BLOB)"));
}

PatternDb::~PatternDb()
{
    {
        // The handle lives in a block of its own because removeDatabase() needs every QSqlDatabase
        // copy gone first; otherwise Qt warns that the connection is still in use. The `false`
        // keeps the lookup from opening a closed connection again.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

OtherProgramLock::OtherProgramLock(const QString &path, Kind kind)
    : m_connection(QStringLiteral("other-program-%1").arg(quintptr(this), 0, 16))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    if (!db.open())
        qFatal("the other program cannot open the file");
    QSqlQuery q(db);
    // BEGIN alone takes no lock in SQLite; the first read does. That is why the ReadOpen case also
    // selects from sqlite_master and steps to a row, while BEGIN EXCLUSIVE locks at once.
    const bool held = kind == Exclusive
                          ? q.exec(QStringLiteral("BEGIN EXCLUSIVE"))
                          : q.exec(QStringLiteral("BEGIN")) &&
                                q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && q.next();
    if (!held)
        qFatal("the other program cannot lock the file: %s", qPrintable(q.lastError().text()));
    // A read transaction keeps its shared lock until it ends.
}

OtherProgramLock::~OtherProgramLock()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        // Ending the transaction releases the lock. The query is a temporary, so it is gone before
        // the connection closes.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

void PatternDb::exec(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!q.exec(sql))
        qFatal("fixture statement failed: %s", qPrintable(q.lastError().text()));
}

void PatternDb::addSteps(const QList<StepRow> &rows)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    // One transaction around the inserts spares a disk sync per row and lets other connections see
    // the rows together.
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Pattern_List (Pattern, Step, Duration, Text_Spoken, Picture_Num) "
                             "VALUES (?,?,?,?,?)"));
    // Values bind by position, so their order must match the column list above; each exec() starts
    // the positions again at the first. Start_Sec and Var_Start_Sec are not listed and stay NULL.
    for (const StepRow &r : rows) {
        q.addBindValue(r.pattern);
        q.addBindValue(r.step);
        q.addBindValue(r.duration);
        q.addBindValue(r.text);
        q.addBindValue(r.picture);
        if (!q.exec())
            qFatal("fixture insert failed: %s", qPrintable(q.lastError().text()));
    }
    db.commit();
}

void PatternDb::addPattern(const QString &name, int count, double duration, int firstPicture)
{
    QList<StepRow> rows;
    // Steps count from 1 and pictures run on from firstPicture: count 3 with firstPicture 5 gives
    // steps 1, 2, 3 with pictures 5, 6, 7. A count of zero or less adds no rows.
    for (int i = 1; i <= count; ++i)
        rows.append({name, i, duration, QStringLiteral("%1 step %2").arg(name).arg(i), firstPicture + i - 1});
    addSteps(rows);
}

void PatternDb::addPicture(int id, const QString &description, const QByteArray &bytes)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("INSERT INTO Picture_List (ID, Description, Picture) VALUES (?,?,?)"));
    q.addBindValue(id);
    q.addBindValue(description);
    // A null array becomes a typed null, stored as SQL NULL. An empty array that is not null goes
    // in as a value, so the two cases stay distinct.
    q.addBindValue(bytes.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(bytes));
    if (!q.exec())
        qFatal("fixture picture failed: %s", qPrintable(q.lastError().text()));
}

QVariantList PatternDb::column(const QString &field, const QString &where) const
{
    QVariantList out;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // The brackets quote the column name, while `where` goes into the statement as it stands and
    // must be a valid SQL condition.
    QString sql = QStringLiteral("SELECT [%1] FROM Pattern_List").arg(field);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY rowid");
    if (!q.exec(sql))
        qFatal("fixture select failed: %s", qPrintable(q.lastError().text()));
    // SQL NULL comes back as an invalid QVariant whatever the column's type, so a test can compare
    // it with QVariant().
    while (q.next())
        out << (q.isNull(0) ? QVariant() : q.value(0));
    return out;
}

QByteArray imageBytes(const QByteArray &format, QSize size, QColor colour)
{
    if (format == "GIF") {
        // A 1x1 GIF89a; Qt reads GIF but cannot write it.
        static const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                            0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04,
                                            0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01,
                                            0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
        // The length is passed because the data holds zero bytes, at which a plain C string would
        // end. Size and colour have no effect on this format.
        return QByteArray(reinterpret_cast<const char *>(gif), sizeof gif);
    }
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    return encodeImage(img, format.constData());
}

QByteArray encodeImage(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, format);
    return bytes;
}

QByteArray diagramBytes(const QString &caption, int shape, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    // Leaves 20 pixels at each side, 15 above and 35 below for the caption. At 200x150 the figure
    // gets 160x100 with its bottom at 115, and the caption starts at 120.
    const QRectF area(20, 15, size.width() - 40, size.height() - 50);
    // Larger numbers wrap round, so shape 5 draws the same figure as 1. A negative remainder
    // matches no case and takes the default.
    switch (shape % 4) {
    case 0: // loop
        p.drawLine(QPointF(area.left(), area.bottom()), QPointF(area.right(), area.bottom()));
        p.drawEllipse(
            QRectF(area.center().x() - area.height() / 2, area.top(), area.height(), area.height()));
        break;
    case 1: { // roll
        p.drawLine(QPointF(area.left(), area.center().y()), QPointF(area.right(), area.center().y()));
        QPainterPath arrow;
        arrow.moveTo(area.center().x() - 10, area.center().y() - 20);
        arrow.lineTo(area.center().x() + 10, area.center().y() + 20);
        p.drawPath(arrow);
        break;
    }
    case 2: // stall turn
        p.drawLine(QPointF(area.left(), area.bottom()), QPointF(area.center().x() - 10, area.bottom()));
        p.drawLine(QPointF(area.center().x() - 10, area.bottom()),
                   QPointF(area.center().x() - 10, area.top()));
        p.drawLine(QPointF(area.center().x() + 10, area.top()),
                   QPointF(area.center().x() + 10, area.bottom()));
        // Qt counts angles in sixteenths of a degree, so 180 * 16 is the upper half circle. Its
        // 20-pixel box is centred on area.top(), which makes the arc join the tops of the two
        // upright lines.
        p.drawArc(QRectF(area.center().x() - 10, area.top() - 10, 20, 20), 0, 180 * 16);
        break;
    default: // landing
        p.drawLine(QPointF(area.left(), area.top()), QPointF(area.right(), area.bottom()));
        p.drawLine(QPointF(area.left(), area.bottom() + 2), QPointF(area.right(), area.bottom() + 2));
        break;
    }
    p.drawText(QRectF(0, size.height() - 30, size.width(), 25), Qt::AlignCenter, caption);
    // Painting ends before the image is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

QList<StepRow> warmUpSteps()
{
    const QString name = QStringLiteral("Pilot's Warm-up");
    return {{name, 1, 5.0, QStringLiteral("Loop"), 11},
            {name, 2, 8.0, QStringLiteral("Roll"), 12},
            {name, 3, 6.0, QStringLiteral("Stall turn"), 13},
            {name, 4, 10.0, QStringLiteral("Landing"), 14}};
}

FakeVoice::FakeVoice(QStringList voices, bool available) : m_voices(std::move(voices)), m_available(available)
{
}

bool FakeVoice::selectVoice(int index)
{
    // The request is logged before it is judged, so a refused index shows up in the log too. With
    // two voices, 0 and 1 succeed while -1 and 2 return false.
    log->selectedVoices << index;
    return index >= 0 && index < m_voices.size();
}

bool FakeVoice::setOutputFormat(int formatType)
{
    log->formats << formatType;
    m_format = formatType;
    return true;
}

void FakeVoice::speak(const QString &text, unsigned flags)
{
    // Text and flags are appended together, so equal positions in the two lists belong to the same
    // call.
    log->spoken << text;
    log->flags << flags;
}

} // namespace vantoro::test
