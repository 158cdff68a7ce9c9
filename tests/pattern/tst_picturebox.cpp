#include "datasource.h"
#include "patternfixture.h"
#include "patternqueries.h"
#include "picturebox.h"
#include "testsupport.h"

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
