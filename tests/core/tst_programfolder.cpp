#include "core/programfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::core;

namespace {
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

/// Where the program keeps its files, and what a new folder starts with.
class TestProgramFolder : public QObject
{
    Q_OBJECT
private slots:
    void newFolderIsSeeded_data()
    {
        QTest::addColumn<bool>("fromEnvironment");
        QTest::newRow("VANTORO_HOME") << true;
        QTest::newRow("per-user folder") << false;
    }
    void newFolderIsSeeded()
    {
        QFETCH(bool, fromEnvironment);
        QTemporaryDir temp;
        const QDir root(temp.path());
        const QString shipped = root.filePath(QStringLiteral("install/share"));
        const QString exe = root.filePath(QStringLiteral("install/bin"));
        const QString chosen = root.filePath(QStringLiteral("chosen/folder"));
        QVERIFY(QDir().mkpath(shipped) && QDir().mkpath(exe));
        writeFile(QDir(shipped).filePath(QStringLiteral("Pattern List.MDB")), "starter");
        writeFile(QDir(shipped).filePath(QStringLiteral("Vantoro User Manual.pdf")), "manual");

        const QString folder = fromEnvironment ? ProgramFolder::resolve(chosen, exe, shipped, QString())
                                               : ProgramFolder::resolve(QString(), exe, shipped, chosen);
        QCOMPARE(QDir(folder), QDir(chosen));
        QCOMPARE(readFile(QDir(chosen).filePath(QStringLiteral("Pattern List.MDB"))), QByteArray("starter"));
        QCOMPARE(readFile(QDir(chosen).filePath(QStringLiteral("Vantoro User Manual.pdf"))),
                 QByteArray("manual"));

        // The user's own database is never replaced by the starter one.
        writeFile(QDir(chosen).filePath(QStringLiteral("Pattern List.MDB")), "mine");
        ProgramFolder::resolve(fromEnvironment ? chosen : QString(), exe, shipped,
                               fromEnvironment ? QString() : chosen);
        QCOMPARE(readFile(QDir(chosen).filePath(QStringLiteral("Pattern List.MDB"))), QByteArray("mine"));
    }

    void portableCopyKeepsItsFilesBesideTheProgram()
    {
        QTemporaryDir temp;
        const QString exe = temp.path();
        writeFile(QDir(exe).filePath(QStringLiteral("Pattern List.MDB")), "starter");
        const QString user = QDir(temp.path()).filePath(QStringLiteral("user"));
        QCOMPARE(ProgramFolder::resolve(QString(), exe, exe, user), exe);
        QVERIFY(!QFileInfo::exists(user));
    }
};

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
