#include "core/settingsfile.h"
#include "filesizelimit.h"
#include "tempprogramfolder.h"

#include <QFile>
#include <QtTest>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace vantoro;
using namespace vantoro::core;

#ifdef Q_OS_UNIX
namespace {
mode_t modeOf(const QString &path)
{
    struct stat st {
    };
    stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}
} // namespace
#endif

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
        QTest::newRow("second line ignored")
            << QByteArray("one\r\ntwo\r\n") << int(settingsfile::ReadStatus::Ok) << "one";
        QTest::newRow("empty first line")
            << QByteArray("\r\nrest") << int(settingsfile::ReadStatus::Ok) << "";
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
        QCOMPARE(settingsfile::readFirstLine(dir.file("none.txt")).status,
                 settingsfile::ReadStatus::NotFound);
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

    void failedWrite_fullDisk_data()
    {
        QTest::addColumn<int>("room"); // bytes that still fit on the "disk"
        QTest::newRow("full before the first byte") << 0;
        QTest::newRow("full in mid-line") << 5;
        QTest::newRow("room for all but the line end") << 10;
    }
    void failedWrite_fullDisk()
    {
#ifdef Q_OS_UNIX
        QFETCH(int, room);
        test::TempProgramFolder dir;
        const QByteArray old = " 1200, 3000, 3015, 1600,False,True,True,5,False,False,0,0,50,3,False\r\n";
        dir.write("s.txt", old);
        bool written = true;
        {
            const test::FileSizeLimit limit{rlim_t(room)};
            QVERIFY(limit.isSet());
            written = settingsfile::writeLine(dir.file("s.txt"), "0123456789ab");
        }
        QVERIFY(!written);
        QCOMPARE(dir.read("s.txt"), old);
        // The half-written temporary file is gone too.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"s.txt"});

        // Any content, with the system's reason for the failure.
        const QByteArray bytes(4096, '\xe9');
        QString error;
        {
            const test::FileSizeLimit limit{rlim_t(room)};
            written = settingsfile::writeFile(dir.file("s.txt"), bytes, &error);
        }
        QVERIFY(!written);
        QVERIFY(!error.isEmpty());
        QCOMPARE(dir.read("s.txt"), old);
        QVERIFY(settingsfile::writeFile(dir.file("s.txt"), bytes, &error));
        QCOMPARE(dir.read("s.txt"), bytes);
#else
        QSKIP("needs a file size limit");
#endif
    }

    void write_keepsPermissions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("read-only") << 0444;
        QTest::newRow("owner only") << 0600;
        QTest::newRow("group readable") << 0640;
        QTest::newRow("with execute bits") << 0750;
    }
    void write_keepsPermissions()
    {
#ifdef Q_OS_UNIX
        QFETCH(int, mode);
        test::TempProgramFolder dir;
        dir.write("s.txt", "old\r\n");
        const QString path = dir.file("s.txt");
        QCOMPARE(chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        const bool written = settingsfile::writeLine(path, "new");
        // Root may replace a read-only file; anyone else is refused and keeps the old one.
        const bool mayWrite = (mode & 0200) || geteuid() == 0;
        QCOMPARE(written, mayWrite);
        QCOMPARE(dir.read("s.txt"), mayWrite ? QByteArray("new\r\n") : QByteArray("old\r\n"));
        QCOMPARE(int(modeOf(path)), mode);
#else
        QSKIP("POSIX modes only");
#endif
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
