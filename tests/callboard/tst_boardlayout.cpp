#include "callboard/boardlayout.h"

#include <QtTest>

using namespace vantoro;

Q_DECLARE_METATYPE(QSize)

class TestBoardLayout : public QObject
{
    Q_OBJECT

private slots:
    void partsAtEachSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("showsFigures");
        QTest::addColumn<bool>("showsSide");
        QTest::addColumn<QRect>("figureCard");
        QTest::addColumn<int>("callPixels");
        // The board's smallest size, its default surface, a full-HD screen.
        QTest::newRow("smallest") << QSize(320, 214) << true << true << QRect(8, 80, 200, 104) << 22;
        QTest::newRow("default") << QSize(960, 610) << true << true << QRect(15, 209, 613, 329) << 63;
        QTest::newRow("full HD") << QSize(1920, 1050) << true << true << QRect(26, 366, 1232, 559) << 110;
        // Too flat for figures; too narrow for the next one beside the first.
        QTest::newRow("flat strip") << QSize(1200, 60) << false << false << QRect() << 6;
        QTest::newRow("narrow") << QSize(100, 600) << true << false << QRect(15, 208, 46, 320) << 63;
    }
    void partsAtEachSize()
    {
        QFETCH(QSize, size);
        QFETCH(bool, showsFigures);
        QFETCH(bool, showsSide);
        QFETCH(QRect, figureCard);
        QFETCH(int, callPixels);
        const BoardLayout l = BoardLayout::layout(size);
        const QRect area(QPoint(0, 0), size);
        QCOMPARE(l.showsFigures, showsFigures);
        QCOMPARE(l.showsSide, showsSide);
        QCOMPARE(l.figureCard, figureCard);
        QCOMPARE(l.call.pixelSize, callPixels);

        // Top to bottom: the call, the countdown, its bar, the figures, the flight's time.
        QVERIFY(area.contains(l.call.rect));
        QVERIFY(l.call.rect.bottom() < l.countdown.rect.top());
        QVERIFY(l.countdown.rect.bottom() < l.bar.top());
        QVERIFY(area.contains(l.flight.rect));
        QVERIFY(l.bar.bottom() < l.flight.rect.top());
        // The biggest type says the call, then the place, the countdown, the time.
        QVERIFY(l.call.pixelSize > l.positionPixelSize);
        QVERIFY(l.positionPixelSize > l.countdown.pixelSize || size.height() < 100);
        QVERIFY(l.countdown.pixelSize >= l.flight.pixelSize);
        if (!showsFigures)
            return;
        QVERIFY(l.bar.bottom() < l.figureCard.top());
        QVERIFY(l.figureCard.bottom() < l.flight.rect.top());
        if (!showsSide)
            return;
        // Beside the figure: the label, the next figure's card, its name below.
        for (const QRect &r : {l.sideLabel.rect, l.nextCard, l.nextName.rect, l.firstName.rect}) {
            QVERIFY(l.figureCard.right() < r.left());
            QVERIFY(area.contains(r));
            QVERIFY(r.bottom() <= l.figureCard.bottom());
        }
        QVERIFY(l.sideLabel.rect.bottom() < l.nextCard.top());
        QVERIFY(l.nextCard.bottom() < l.nextName.rect.top());
        QVERIFY(l.sideLabel.rect.bottom() < l.firstName.rect.top());
        QVERIFY(l.figureCard.height() > l.nextCard.height());
    }

    // The place ("12 of 17") takes what its text needs, the call the rest.
    void placeBesideTheCall()
    {
        const BoardLayout l = BoardLayout::layout(QSize(960, 610));
        QCOMPARE(l.callBeside(0), l.call.rect);
        const QRect call = l.callBeside(200);
        const QRect place = l.positionRect(200);
        QCOMPARE(place.width(), 200 + l.margin);
        QVERIFY(call.right() <= place.left());
        QCOMPARE(place.right(), l.call.rect.right() - 1);
        QCOMPARE(call.left(), l.call.rect.left());
    }
};

QTEST_APPLESS_MAIN(TestBoardLayout)
#include "tst_boardlayout.moc"
