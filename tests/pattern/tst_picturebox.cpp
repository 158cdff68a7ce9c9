#include "pattern/picturebox.h"
#include "patterncore/datasource.h"
#include "patterncore/patternqueries.h"
#include "patternfixture.h"
#include "testsupport.h"

#include <QBuffer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::pattern;
using namespace vantoro::patterncore;
using namespace vantoro::test;

namespace {

/// The warnings logged while it lives.
struct WarningLog {
    static inline QStringList *lines = nullptr;
    QStringList captured;
    QtMessageHandler previous;
    WarningLog()
    {
        lines = &captured;
        previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
                if (type == QtWarningMsg && lines)
                    lines->append(text);
            });
    }
    ~WarningLog()
    {
        qInstallMessageHandler(previous);
        lines = nullptr;
    }
};

/// A picture of `size` pixels, black on white, in one bit a pixel.
QByteArray monoPicture(QSize size, const char *format)
{
    QImage image(size, QImage::Format_Mono);
    image.fill(0);
    return encodeImage(image, format);
}

/// A picture library of `pictures` (numbered from 1) in a fixture database,
/// and a box bound to it; nothing is read before the data source's refresh.
struct BoxOnLibrary {
    TempProgramFolder dir;
    PatternDb db{dir.file(queries::DatabaseFileName)};
    DataSource ds{"Data2"};
    PictureBox box;
    BoxOnLibrary(const QList<QByteArray> &pictures, bool autoSize, QSize size)
    {
        for (int i = 0; i < pictures.size(); ++i)
            db.addPicture(i + 1, QStringLiteral("picture %1").arg(i + 1), pictures.at(i));
        ds.setDatabaseName(db.path());
        ds.setRecordSource(queries::PictureLibrary);
        box.setAutoSize(autoSize);
        box.resize(size);
        box.setDataSource(&ds);
        box.setDataField("Picture");
    }
};

/// Holds every thread of the application's global pool until it goes.
struct BusyGlobalPool {
    QSemaphore release;
    int threads = QThreadPool::globalInstance()->maxThreadCount();
    BusyGlobalPool()
    {
        for (int i = 0; i < threads; ++i)
            QThreadPool::globalInstance()->start([this] { release.acquire(); });
    }
    ~BusyGlobalPool()
    {
        release.release(threads);
        QThreadPool::globalInstance()->waitForDone();
    }
};

} // namespace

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
        BoxOnLibrary rig({large, imageBytes("PNG", QSize(40, 30))}, autoSize, QSize(305, 185));
        PictureBox &box = rig.box;
        DataSource &ds = rig.ds;
        QSignalSpy ready(&box, &PictureBox::pictureReady);
        QVERIFY(ds.refresh());
        QCOMPARE(ds.largeValue(0, ds.fieldIndex("Picture")).has_value(),
                 large.size() > DataSource::DeferredBytes);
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
        PictureBox::decodePool()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(box.image().size(), QSize(40, 30));
        QCOMPARE(ready.count(), 0);
    }

    // A picture of more than 50 million pixels is not decoded: the box stays
    // empty and one log line says why, however often the row is read again.
    void hugePicture_refusedWithOneLogLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("inFile");
        // 64 million pixels in a few kilobytes, and in 8 MB that the data source leaves in the file.
        QTest::newRow("png") << monoPicture(QSize(8000, 8000), "PNG") << false;
        QTest::newRow("bmp, left in the file") << monoPicture(QSize(8000, 8000), "BMP") << true;
    }
    void hugePicture_refusedWithOneLogLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, inFile);
        BoxOnLibrary rig({bytes, imageBytes("PNG", QSize(40, 30))}, true, QSize(209, 161));
        PictureBox &box = rig.box;
        DataSource &ds = rig.ds;
        box.setObjectName("Picture2");
        WarningLog log;
        QVERIFY(ds.refresh());
        QCOMPARE(ds.largeValue(0, ds.fieldIndex("Picture")).has_value(), inFile);
        QTRY_VERIFY(!box.isDecoding());
        QVERIFY(box.image().isNull());
        QCOMPARE(box.size(), QSize(209, 161));
        box.setDataField("Picture"); // read again, as a tab change does
        ds.moveFirst();
        QCoreApplication::processEvents();
        QCOMPARE(log.captured,
                 QStringList{"Picture not shown in Picture2: 8000 x 8000 pixels is more than 50 million."});
        // The next picture is shown as usual.
        ds.moveNext();
        QCOMPARE(box.image().size(), QSize(40, 30));
    }

    // A large picture is decoded on the boxes' own thread: it is shown while
    // every thread of the application's global pool is busy, and leaves that
    // pool free for Qt's image scaling on the window thread.
    void largePicture_doesNotWaitForTheGlobalPool()
    {
        // Decoded as it is (no scaling, no conversion): only the decode itself runs.
        BoxOnLibrary rig({imageBytes("PNG", QSize(2100, 2000), Qt::blue)}, false, QSize(2200, 2100));
        PictureBox &box = rig.box;
        DataSource &ds = rig.ds;
        BusyGlobalPool busy;
        QSignalSpy ready(&box, &PictureBox::pictureReady);
        QVERIFY(ds.refresh());
        QVERIFY(box.isDecoding());
        QVERIFY(ready.wait(10000));
        QCOMPARE(box.image().size(), QSize(2100, 2000));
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
