#include "patterncore/datasource.h"
#include "pictures/filechooser.h"
#include "pictures/picturelibrary.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

using namespace vantoro;

namespace {

QByteArray imageBytes(const char *format)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::darkBlue);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return out;
}

/// A picture list with row 1 (no picture) and row 2 (a picture), and the
/// library wired to it the way the caller window wires it.
struct Rig {
    test::TempProgramFolder dir;
    test::MessageBoxRecorder boxes;
    QString dbPath = dir.file("Pattern List.MDB");
    DataSource pictureList{QStringLiteral("Data2")};
    int callingStopped = 0; // how often the library stopped calling
    QStringList dialogPresets;
    QString nextChoice; // empty: cancel
    QList<QByteArray> shown;
    std::unique_ptr<PictureLibrary> lib;
    bool gridCommitted = false;

    explicit Rig(bool withRows = true)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture");
            db.setDatabaseName(dbPath);
            db.open();
            QSqlQuery q(db);
            q.exec("CREATE TABLE Picture_List (ID INTEGER, Description TEXT, Picture BLOB)");
            q.exec("CREATE TABLE Pattern_List (Pattern TEXT, Step INTEGER, Duration REAL, Text_Spoken TEXT, "
                   "Picture_Num INTEGER, Start_Sec REAL, Var_Start_Sec REAL)");
            if (withRows) {
                q.exec("INSERT INTO Picture_List VALUES (1, 'Loop', NULL)");
                q.prepare("INSERT INTO Picture_List VALUES (2, 'Roll', ?)");
                q.addBindValue(imageBytes("PNG"));
                q.exec();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("fixture");
        pictureList.setDatabaseName(dbPath);
        pictureList.setRecordSource("SELECT * FROM [Picture_List] ORDER BY [ID]");
        pictureList.refresh();
        filechooser::setHandler([this](const filechooser::Request &r) {
            dialogPresets << r.fileName;
            return nextChoice.isEmpty() ? r.fileName : nextChoice;
        });
        PictureLibrary::Parts parts;
        parts.pictureList = &pictureList;
        parts.commitGridEdit = [this] { gridCommitted = true; };
        parts.showPicture = [this](const QByteArray &b) { shown << b; };
        parts.stopCalling = [this] { ++callingStopped; };
        lib = std::make_unique<PictureLibrary>(parts);
    }
    ~Rig() { filechooser::setHandler({}); }

    QVariant storedPicture(int id)
    {
        DataSource check(QStringLiteral("check"));
        check.setDatabaseName(dbPath);
        check.setRecordSource(QString("SELECT * FROM [Picture_List] WHERE [ID]= %1").arg(id));
        check.refresh();
        return check.field("Picture");
    }
    QString file(const QString &name, const QByteArray &bytes)
    {
        QDir(dir.path()).mkpath("Shapes");
        const QString path = QDir::toNativeSeparators(dir.file("Shapes/" + name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
};

} // namespace

class TestPictureLibrary : public QObject
{
    Q_OBJECT
private slots:
    void cancelOnEmptyRow_changesNothing_andPresetsPicturesFolder()
    {
        Rig r;
        r.lib->loadPictureClicked();
        QVERIFY(r.gridCommitted);
        const QString sep = QDir::separator();
        QCOMPARE(r.dialogPresets,
                 QStringList{QDir::toNativeSeparators(r.dir.path()) + sep + "Pictures" + sep + "*.*"});
        QVERIFY(r.boxes.boxes.isEmpty());
        QCOMPARE(r.callingStopped, 0);
        QVERIFY(r.storedPicture(1).isNull());
    }

    void newPicture_storedByteForByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::newRow("jpg") << imageBytes("JPG") << "loop.jpg";
        QTest::newRow("gif-like bmp") << imageBytes("BMP") << "loop.bmp";
        QTest::newRow("png") << imageBytes("PNG") << "loop.png";
    }
    void newPicture_storedByteForByte()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        Rig r;
        r.nextChoice = r.file(name, bytes);
        r.lib->loadPictureClicked();
        QVERIFY(r.boxes.boxes.isEmpty());
        QCOMPARE(r.storedPicture(1).toByteArray(), bytes);
        QCOMPARE(r.shown, QList<QByteArray>{bytes});
        QCOMPARE(r.callingStopped, 1);
        // The next dialog starts in the folder of the chosen file.
        r.nextChoice.clear();
        r.lib->loadPictureClicked();
        const QString sep = QDir::separator();
        QCOMPARE(r.dialogPresets.last(),
                 QDir::toNativeSeparators(r.dir.path()) + sep + "Shapes" + sep + "*.*");
    }

    void existingPicture_deleteAndReplaceQuestions_data()
    {
        QTest::addColumn<bool>("chooseFile");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("result"); // kept, null, replaced
        QTest::addColumn<bool>("timerRuns");
        QTest::newRow("delete yes") << false << int(msgbox::Answer::Yes) << "Delete Current Project Picture?"
                                    << "null" << false;
        QTest::newRow("delete no") << false << int(msgbox::Answer::No) << "Delete Current Project Picture?"
                                   << "kept" << false;
        QTest::newRow("replace yes") << true << int(msgbox::Answer::Yes)
                                     << "Replace Existing Project Picture?"
                                     << "replaced" << false;
        QTest::newRow("replace no") << true << int(msgbox::Answer::No) << "Replace Existing Project Picture?"
                                    << "kept" << true;
    }
    void existingPicture_deleteAndReplaceQuestions()
    {
        QFETCH(bool, chooseFile);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QString, result);
        QFETCH(bool, timerRuns);
        Rig r;
        r.pictureList.moveNext(); // row ID 2 has a picture
        const QByteArray before = r.storedPicture(2).toByteArray();
        const QByteArray replacement = imageBytes("JPG");
        if (chooseFile)
            r.nextChoice = r.file("new.jpg", replacement);
        r.boxes.answers << msgbox::Answer(answer);
        r.lib->loadPictureClicked();
        QCOMPARE(r.boxes.boxes.size(), 1);
        const msgbox::Request &box = r.boxes.boxes.first();
        QCOMPARE(box.text, question);
        QCOMPARE(box.title, chooseFile ? QStringLiteral("Replace Existing Picture?")
                                       : QStringLiteral("Delete Project Picture"));
        QCOMPARE(box.icon, msgbox::Icon::Critical);
        QCOMPARE(box.buttons, msgbox::Buttons::YesNo);
        QVERIFY(box.defaultNo);
        const QVariant stored = r.storedPicture(2);
        if (result == "null")
            QVERIFY(stored.isNull());
        else if (result == "kept")
            QCOMPARE(stored.toByteArray(), before);
        else
            QCOMPARE(stored.toByteArray(), replacement);
        QCOMPARE(r.callingStopped == 0, timerRuns);
    }

    void notAPicture_bytesStoredAnyway()
    {
        Rig r;
        const QByteArray text("this is not a picture\n");
        r.nextChoice = r.file("notes.gif", text);
        r.lib->loadPictureClicked();
        QCOMPARE(r.boxes.boxes.size(), 1);
        QVERIFY(r.boxes.boxes.first().text.startsWith("481 - "));
        QCOMPARE(r.boxes.boxes.first().title, QStringLiteral("Error: DBSave_Image"));
        QCOMPARE(r.storedPicture(1).toByteArray(), text);
        QCOMPARE(r.shown, QList<QByteArray>{QByteArray()});
    }

    void chosenFileVanished_reportedByTheButton()
    {
        Rig r;
        r.nextChoice = QDir::toNativeSeparators(r.dir.file("gone.bmp"));
        r.lib->loadPictureClicked();
        QCOMPARE(r.boxes.texts(), QStringList{"Error# 53  File not found"});
        QCOMPARE(r.boxes.boxes.first().title, QStringLiteral("Error: sscmdLoadPic"));
        QCOMPARE(r.boxes.boxes.first().icon, msgbox::Icon::Exclamation);
        QCOMPARE(r.callingStopped, 0);
    }

    void noCurrentRow_reportedWithProgramTitle()
    {
        Rig r(false);
        r.nextChoice = r.file("loop.png", imageBytes("PNG"));
        r.lib->loadPictureClicked();
        QCOMPARE(r.boxes.boxes.size(), 1);
        QVERIFY(r.boxes.boxes.first().text.contains(" - "));
        QCOMPARE(r.boxes.boxes.first().title, QStringLiteral("Vantoro"));
        QCOMPARE(r.boxes.boxes.first().icon, msgbox::Icon::None);
    }

    void hugeFile_isStored()
    {
        Rig r;
        QByteArray big(50 * 1024 * 1024, 'x');
        big.prepend(imageBytes("BMP"));
        r.nextChoice = r.file("huge.bmp", big);
        r.lib->loadPictureClicked();
        QCOMPARE(r.storedPicture(1).toByteArray().size(), big.size());
    }
};

QTEST_MAIN(TestPictureLibrary)
#include "tst_picturelibrary.moc"
