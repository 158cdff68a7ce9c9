// The call board's figures without a window: drawn from their scripts or
// decoded from the stored pictures, on the picture thread, at the size asked.
#include "aresti/figurescript.h"
#include "boardtesting.h"
#include "callboard/boardfigures.h"
#include "patternfixture.h"
#include "tempprogramfolder.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QTimer>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::test;

namespace {

/// Pictures 11-14 of 200 x 100 pixels, no scripts yet.
struct Fixture {
    TempProgramFolder dir;
    PatternDb db{dir.file(QStringLiteral("Pattern List.MDB"))};
    Fixture()
    {
        for (int id = 11; id <= 14; ++id)
            db.addPicture(id, QStringLiteral("figure %1").arg(id),
                          diagramBytes(QStringLiteral("figure %1").arg(id), id, QSize(200, 100)));
    }
};

/// The script of the audit's pattern whose second picture has 2,000 tokens.
QString scriptBomb()
{
    QFile file(QStringLiteral(VANTORO_CALLBOARD_DATA "/p19_scriptbomb.vantoro-pattern"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonArray pictures = QJsonDocument::fromJson(file.readAll())[QStringLiteral("pictures")].toArray();
    return pictures.at(1)[QStringLiteral("script")].toString();
}

} // namespace

class TestBoardFigures : public QObject
{
    Q_OBJECT

private slots:
    // The figure is drawn from its script where there is one, at the size asked for.
    void figuresFromScriptOrPicture()
    {
        Fixture f;
        // With a comment, as the starter scripts have them.
        addScript(f.db, 11, QStringLiteral("# a loop\nL2 P360 L2"));
        addScript(f.db, 13, QStringLiteral("this is no script"));
        BoardFigures figures;
        figures.setDatabase(f.db.path());
        QVERIFY(figures.isScripted(11));
        QVERIFY(!figures.isScripted(12));
        QVERIFY(!figures.isScripted(13)); // an unreadable script: the picture
        const QImage drawn = readyImage(figures, 11, QSize(900, 700));
        QCOMPARE(drawn.size(), QSize(900, 700));
        // The stored picture (200 x 100) scaled up with its aspect kept.
        QCOMPARE(readyImage(figures, 12, QSize(900, 700)).size(), QSize(900, 450));
        QCOMPARE(readyImage(figures, 13, QSize(300, 300)).size(), QSize(300, 150));
        // Asked at a new size, the figure drawn before serves until the new one is ready.
        QCOMPARE(figures.image(12, QSize(400, 400)).size(), QSize(900, 450));
        QCOMPARE(readyImage(figures, 12, QSize(400, 400)).size(), QSize(400, 200));
        QVERIFY(figures.image(99, QSize(300, 300)).isNull());
        QVERIFY(figures.image(0, QSize(300, 300)).isNull());
    }

    // Decoding a huge picture and drawing a long script happen off the
    // window's thread: it goes on ticking, and the figure is there once it
    // is ready.
    void slowFiguresOffTheWindowThread_data()
    {
        QTest::addColumn<QString>("script"); // empty: a huge stored picture
        QTest::newRow("5600 x 5600 PNG") << QString();
        QTest::newRow("script of 2,000 tokens") << scriptBomb();
    }
    void slowFiguresOffTheWindowThread()
    {
        QFETCH(QString, script);
        Fixture f;
        if (script.isEmpty()) {
            QImage huge(5600, 5600, QImage::Format_RGB32);
            huge.fill(Qt::white);
            QPainter p(&huge);
            p.setPen(QPen(Qt::black, 40));
            p.drawEllipse(400, 400, 4800, 4800);
            p.end();
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(huge.save(&buffer, "PNG"));
            f.db.exec(QStringLiteral("DELETE FROM Picture_List WHERE ID = 11"));
            f.db.addPicture(11, QStringLiteral("huge"), png);
        } else {
            QCOMPARE(script.split(QLatin1Char(' ')).size(), aresti::FigureScript::MaxTokens);
            addScript(f.db, 11, script);
        }
        BoardFigures figures;
        figures.setDatabase(f.db.path());
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(5);
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start();
        bool ready = false;
        connect(&figures, &BoardFigures::imageReady, [&ready] { ready = true; });

        const QSize size(1200, 560);
        QVERIFY(figures.image(11, size).isNull());
        QVERIFY(figures.isPending(11));
        QTRY_VERIFY_WITH_TIMEOUT(ready, 30000);
        QVERIFY2(ticks >= 2, qPrintable(QString::number(ticks)));
        const QImage image = figures.image(11, size);
        QVERIFY(!figures.isPending(11));
        QVERIFY(!image.isNull());
        QVERIFY(image.width() <= size.width() && image.height() <= size.height());
        QVERIFY(image.width() == size.width() || image.height() == size.height());
    }
};

QTEST_MAIN(TestBoardFigures)
#include "tst_boardfigures.moc"
