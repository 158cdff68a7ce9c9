#pragma once

// What the exchange tests share: reading rows back, the bytes of a file, a
// clash answer, and a small database.
#include "exchange/patternstore.h"
#include "patternfixture.h"

#include <QByteArray>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace vantoro::test {

/// Every row of a table, each value with the type SQLite holds it as, in a fixed order.
inline QStringList rows(const QString &path, const QString &sql)
{
    const QString name = QStringLiteral("rows-reader");
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("rows: %s", qPrintable(sql));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            out << cells.join(QLatin1Char('|'));
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

inline const QString StepRows =
    QStringLiteral("SELECT Pattern, Step, typeof(Step), quote(Duration), typeof(Duration), Text_Spoken, "
                   "typeof(Text_Spoken), "
                   "Picture_Num, typeof(Picture_Num) FROM Pattern_List ORDER BY Pattern, Step, rowid");
inline const QString PictureRows =
    QStringLiteral("SELECT ID, Description, typeof(Description), hex(Picture) FROM Picture_List "
                   "WHERE ID IN (SELECT Picture_Num FROM Pattern_List) ORDER BY ID");

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

inline exchange::store::AskClash answer(exchange::store::Clash clash, QStringList *asked = nullptr)
{
    return [clash, asked](const QString &name, int) {
        if (asked)
            *asked << name;
        return clash;
    };
}

/// A small database: "Sunday's" with nulls and an empty text, pictures 1 and 2.
inline void fillSmall(PatternDb &db)
{
    db.addPicture(1, QStringLiteral("Loop"), test::imageBytes("PNG", QSize(20, 20), Qt::blue));
    db.addPicture(2, QStringLiteral("Roll"), test::imageBytes("BMP", QSize(10, 10), Qt::green));
    db.addSteps({{QStringLiteral("Sunday's"), 1, 5.5, QStringLiteral("Loop, then \"roll\""), 1},
                 {QStringLiteral("Sunday's"), 2, QVariant(), QVariant(), 2},
                 {QStringLiteral("Sunday's"), 3, 0.1, QStringLiteral(""), QVariant()}});
}

} // namespace vantoro::test
