/*
 * Fills an SQLite database for a benchmark to load, prepares the process to run windows with
 * nobody watching, and times a piece of work. The database is written through a connection of its
 * own, which is gone before the path is returned. The process setup has two halves, one before and
 * one after the application object is made. Timing keeps a sample per run and sorts them at the
 * end, so each figure is a real sample, not an average.
 */
#include "benchsupport.h"

#include "winsvc/messagebox.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace vantoro::winsvc;

namespace vantoro::bench {

QString makeDatabase(const QString &folder, int patterns, int steps, int pictures)
{
    const QString path = QDir(folder).filePath(QStringLiteral("Pattern List.MDB"));
    // A file left from before would keep its tables and rows, and the inserts below would add to
    // them.
    QFile::remove(path);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-maker"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE Pattern_List (Pattern TEXT, Step INTEGER, Duration REAL, "
                              "Text_Spoken TEXT, Picture_Num INTEGER, Start_Sec REAL, Var_Start_Sec REAL)"));
        q.exec(QStringLiteral("CREATE TABLE Picture_List (ID INTEGER, Description TEXT, Picture BLOB)"));
        // One transaction holds all the inserts; otherwise SQLite would commit each row by itself,
        // which is slow for thousands of steps.
        db.transaction();
        q.prepare(
            QStringLiteral("INSERT INTO Pattern_List (Pattern, Step, Duration, Text_Spoken, Picture_Num) "
                           "VALUES (?,?,?,?,?)"));
        for (int p = 0; p < patterns; ++p) {
            const QString name = QStringLiteral("Pattern %1").arg(p, 4, 10, QLatin1Char('0'));
            for (int s = 1; s <= steps; ++s) {
                q.addBindValue(name);
                q.addBindValue(s);
                q.addBindValue(1.0);
                q.addBindValue(QStringLiteral("Manoeuvre %1 of %2").arg(s).arg(name));
                // Spreads the steps over the picture IDs from 1 up: with 20 pictures, step 1 gets
                // 2, step 19 gets 20 and step 20 gets 1. qMax keeps the modulus from being zero.
                q.addBindValue(1 + s % qMax(1, pictures));
                q.exec();
            }
        }
        q.prepare(QStringLiteral("INSERT INTO Picture_List (ID, Description, Picture) VALUES (?,?,?)"));
        for (int i = 1; i <= pictures; ++i) {
            QImage img(200, 150, QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter painter(&img);
            painter.drawEllipse(50, 20, 100, 100);
            painter.drawText(10, 140, QStringLiteral("Figure %1").arg(i));
            painter.end();
            QByteArray bytes;
            QBuffer buf(&bytes);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("Figure %1").arg(i));
            q.addBindValue(bytes);
            q.exec();
        }
        db.commit();
        db.close();
    }
    // Must come after the block above, which destroys db and q; Qt wants no user of a connection
    // left when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("bench-maker"));
    return path;
}

void prepareWindowBench()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
}

void refuseMessageBoxes()
{
    msgbox::setHandler([](const msgbox::Request &r) {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(r.text));
        std::exit(1);
        // Not reached, as exit does not return, but it gives the lambda its return type.
        return msgbox::Answer::Ok;
    });
}

// `runs` must be at least 1, since the results are picked from the samples by index.
Timing measure(int runs, const std::function<void()> &work)
{
    QVector<double> ms, cpu;
    ms.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        const std::clock_t c0 = std::clock();
        t.start();
        work();
        ms.append(double(t.nsecsElapsed()) / 1e6);
        cpu.append(double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    Timing r;
    r.cpuMedian = cpu.at(cpu.size() / 2);
    r.median = ms.at(ms.size() / 2);
    r.max = ms.last();
    // With 2000 runs this is index 1980; with 100 or fewer it is the largest sample.
    r.p99 = ms.at(qMin(ms.size() - 1, int(ms.size() * 0.99)));
    return r;
}

} // namespace vantoro::bench
