#include "settingsfile.h"
#include "tempprogramfolder.h"

#include <QFile>
#include <QtTest>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace vantoro;

class TestSettingsFile : public QObject
{
    Q_OBJECT
private slots:
    void readFirstLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("line");
        QTest::newRow("crlf") << QByteArray(" 1,2\r\n") << int(settingsfile::ReadStatus::Ok) << " 1,2";
        QTest::newRow("lf") << QByteArray("a,b\n") << int(settingsfile::ReadStatus::Ok) << "a,b";
        QTest::newRow("no line end") << QByteArray("x") << int(settingsfile::ReadStatus::Ok) << "x";
        QTest::newRow("second line ignored") << QByteArray("one\r\ntwo\r\n") << int(settingsfile::ReadStatus::Ok)
                                             << "one";
        QTest::newRow("empty first line") << QByteArray("\r\nrest") << int(settingsfile::ReadStatus::Ok) << "";
        QTest::newRow("empty file") << QByteArray() << int(settingsfile::ReadStatus::EndOfFile) << "";
    }
    void readFirstLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(QString, line);
        test::TempProgramFolder dir;
        dir.write("s.txt", bytes);
        const auto r = settingsfile::readFirstLine(dir.file("s.txt"));
        QCOMPARE(int(r.status), status);
        QCOMPARE(r.line, line);
    }

    void missingFile()
    {
        test::TempProgramFolder dir;
        QCOMPARE(settingsfile::readFirstLine(dir.file("none.txt")).status, settingsfile::ReadStatus::NotFound);
    }

    void writeLine_replacesWithCrLf()
    {
        test::TempProgramFolder dir;
        dir.write("s.txt", "old line\r\nsecond\r\n");
        QVERIFY(settingsfile::writeLine(dir.file("s.txt"), " 1200,True"));
        QCOMPARE(dir.read("s.txt"), QByteArray(" 1200,True\r\n"));
    }

    void failedWrite_keepsOldFile()
    {
#ifdef Q_OS_UNIX
        if (geteuid() == 0)
            QSKIP("root can write into read-only folders");
#endif
        test::TempProgramFolder dir;
        dir.write("s.txt", "keep me\r\n");
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        QVERIFY(!settingsfile::writeLine(dir.file("s.txt"), "new"));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(dir.read("s.txt"), QByteArray("keep me\r\n"));
    }

    void failedWrite_targetIsFolder()
    {
        // Works as root too: the path is a folder, so nothing can replace it.
        test::TempProgramFolder dir;
        QDir(dir.path()).mkdir("s.txt");
        QVERIFY(!settingsfile::writeLine(dir.file("s.txt"), "new"));
        QVERIFY(QFileInfo(dir.file("s.txt")).isDir());
    }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
