#include "datasource.h"
#include "patternfixture.h"
#include "patternqueries.h"
#include "picturebox.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::test;

class TestPictureBox : public QObject
{
    Q_OBJECT

private slots:
    void showsStoredBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("shown"); // 0x0: the box stays empty
        QTest::newRow("bmp") << imageBytes("BMP") << QSize(40, 30);
        QTest::newRow("jpeg") << imageBytes("JPG") << QSize(40, 30);
        QTest::newRow("png") << imageBytes("PNG", QSize(500, 400)) << QSize(500, 400);
        QTest::newRow("gif") << imageBytes("GIF") << QSize(1, 1);
        QTest::newRow("null field") << QByteArray() << QSize(0, 0);
        QTest::newRow("not an image") << QByteArray("this is a text file, not a picture") << QSize(0, 0);
        QTest::newRow("png header only") << imageBytes("PNG").left(40) << QSize(0, 0);
        QTest::newRow("bmp claiming a huge size")
            << QByteArray("BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00"
                          "\x28\x00\x00\x00\xff\xff\x00\x00\xff\xff\x00\x00"
                          "\x01\x00\x18\x00",
                          30)
            << QSize(0, 0);
    }
    void showsStoredBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, shown);
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        db.addPicture(5, "figure", bytes);
        DataSource ds("Data3");
        ds.setDatabaseName(db.path());
        ds.setRecordSource(queries::onePicture(5));

        PictureBox sized, fixed;
        sized.setAutoSize(true);
        sized.resize(209, 161);
        fixed.resize(305, 185);
        for (PictureBox *box : {&sized, &fixed}) {
            box->setDataSource(&ds);
            box->setDataField("Picture");
        }
        QVERIFY(ds.refresh());
        QCOMPARE(sized.image().size(), shown);
        QCOMPARE(fixed.image().size(), shown);
        // Only the auto-sizing box takes the picture's size.
        QCOMPARE(sized.size(), shown.isEmpty() ? QSize(209, 161) : shown);
        QCOMPARE(fixed.size(), QSize(305, 185));
        fixed.grab(); // drawing a large picture in the fixed box must work too
    }

    // A large picture is decoded off the window's thread, no larger than the
    // box (or the screen, for a box that takes the picture's size) shows it;
    // a picture of many bytes is also read there, as the data source leaves
    // it in the file; a picture asked for meanwhile wins over it.
    void largePicture_decodedOffTheWindowThread_data()
    {
        QTest::addColumn<bool>("autoSize");
        QTest::addColumn<QSize>("limit");
        QTest::addColumn<QByteArray>("large");
        // 18 million pixels in few bytes, and 1.2 million pixels in 3.6 MB.
        const QByteArray manyPixels = imageBytes("PNG", QSize(6000, 3000), Qt::blue);
        const QByteArray manyBytes = imageBytes("BMP", QSize(1600, 800), Qt::blue);
        const QSize screen = QGuiApplication::primaryScreen()->availableSize();
        QTest::newRow("fixed box, many pixels") << false << QSize(305, 185) << manyPixels;
        QTest::newRow("auto-sizing box, many pixels") << true << screen << manyPixels;
        QTest::newRow("fixed box, many bytes") << false << QSize(305, 185) << manyBytes;
        QTest::newRow("auto-sizing box, many bytes") << true << screen << manyBytes;
    }
    void largePicture_decodedOffTheWindowThread()
    {
        QFETCH(bool, autoSize);
        QFETCH(QSize, limit);
        QFETCH(QByteArray, large);
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        db.addPicture(1, "large", large);
        db.addPicture(2, "small", imageBytes("PNG", QSize(40, 30)));
        DataSource ds("Data2");
        ds.setDatabaseName(db.path());
        ds.setRecordSource(queries::PictureLibrary);
        PictureBox box;
        box.setAutoSize(autoSize);
        box.resize(305, 185);
        box.setDataSource(&ds);
        box.setDataField("Picture");
        QSignalSpy ready(&box, &PictureBox::pictureReady);
        QVERIFY(ds.refresh());
        QCOMPARE(ds.largeValue(0, ds.fieldIndex("Picture")).has_value(), large.size() > DataSource::DeferredBytes);
        QVERIFY(box.isDecoding());
        QVERIFY(box.image().isNull());
        QVERIFY(ready.wait(20000));
        QVERIFY(!box.isDecoding());
        const QSize shown = box.image().size();
        QVERIFY2(shown.width() <= limit.width() && shown.height() <= limit.height(),
                 qPrintable(QString("%1x%2").arg(shown.width()).arg(shown.height())));
        QVERIFY(qAbs(shown.width() - 2 * shown.height()) <= 1); // in proportion, 2:1
        QCOMPARE(box.image().pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::blue));
        QCOMPARE(box.size(), autoSize ? shown : QSize(305, 185));
        box.grab();

        // Back to the large one and on to the small one before it is ready.
        ready.clear();
        ds.moveNext();
        ds.moveFirst();
        QVERIFY(box.isDecoding());
        ds.moveNext();
        QVERIFY(!box.isDecoding());
        QCOMPARE(box.image().size(), QSize(40, 30));
        QTest::qWait(0);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(box.image().size(), QSize(40, 30));
        QCOMPARE(ready.count(), 0);
    }

    void emptyWithoutCurrentRow()
    {
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        db.addPicture(1, "one", imageBytes("PNG"));
        DataSource ds("Data2");
        ds.setDatabaseName(db.path());
        ds.setRecordSource(queries::PictureLibrary);
        PictureBox box;
        box.setDataSource(&ds);
        box.setDataField("Picture");
        QVERIFY(box.image().isNull());
        QVERIFY(ds.refresh());
        QVERIFY(!box.image().isNull());
        ds.moveNext(); // past the last row
        QVERIFY(box.image().isNull());
        ds.setRecordSource(queries::onePicture(99)); // no such picture
        QVERIFY(ds.refresh());
        QVERIFY(box.image().isNull());
        box.setDataField("Description"); // text is no picture
        ds.setRecordSource(queries::PictureLibrary);
        QVERIFY(ds.refresh());
        QVERIFY(box.image().isNull());
    }
};

QTEST_MAIN(TestPictureBox)
#include "tst_picturebox.moc"
