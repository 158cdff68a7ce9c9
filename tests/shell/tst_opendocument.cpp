#include "fakelauncher.h"
#include "shell/desktoplauncher.h"
#include "shell/opendocument.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::shell;

Q_DECLARE_METATYPE(vantoro::shell::PathStyle)

class TestOpenDocument : public QObject
{
    Q_OBJECT
private slots:
    void split_data()
    {
        QTest::addColumn<PathStyle>("style");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<QString>("workingDirectory"); // "<current>": the process's current directory
        QTest::addColumn<QString>("commandAfter");

        const auto posix = PathStyle::Posix;
        const auto win = PathStyle::Windows;
        QTest::newRow("program with parameters") << posix << "/opt/tools/viewer.bin /p report.txt"
                                                 << "/opt/tools/viewer.bin"
                                                 << "/p report.txt"
                                                 << "/opt/tools"
                                                 << "/opt/tools/viewer.bin /p report.txt";
        QTest::newRow("quoted path with a blank") << posix << "\"/opt/my tools/viewer.bin\" /p"
                                                  << "/opt/my tools/viewer.bin"
                                                  << "/p"
                                                  << "/opt/my tools"
                                                  << "/opt/my tools/viewer.bin /p";
        QTest::newRow("file at the root keeps the root") << posix << "/manual.pdf"
                                                         << "/manual.pdf"
                                                         << ""
                                                         << "/"
                                                         << "/manual.pdf";
        QTest::newRow("bare name: current directory") << posix << "readme.txt"
                                                      << "readme.txt"
                                                      << ""
                                                      << "<current>"
                                                      << "readme.txt";
        QTest::newRow("quoted, no parameters: quotes removed")
            << posix << "\"/home/first.last/Vantoro User Manual.pdf\""
            << "/home/first.last/Vantoro User Manual.pdf"
            << ""
            << "/home/first.last"
            << "/home/first.last/Vantoro User Manual.pdf";
        QTest::newRow("unquoted dot in a folder cuts at the next blank")
            << posix << "/home/first.last/Vantoro User Manual.pdf"
            << "/home/first.last/Vantoro"
            << "User Manual.pdf"
            << "/home/first.last"
            << "/home/first.last/Vantoro User Manual.pdf";
        QTest::newRow("quote never closed: whole text") << posix << "\"/opt/a b.txt"
                                                        << "\"/opt/a b.txt"
                                                        << ""
                                                        << "\"/opt"
                                                        << "\"/opt/a b.txt";
        QTest::newRow("leading blanks of parameters dropped") << posix << "/bin/run.sh    -x  y"
                                                              << "/bin/run.sh"
                                                              << "-x  y"
                                                              << "/bin"
                                                              << "/bin/run.sh    -x  y";
        QTest::newRow("backslash is no separator on Unix") << posix << "C:\\manual.pdf"
                                                           << "C:\\manual.pdf"
                                                           << ""
                                                           << "<current>"
                                                           << "C:\\manual.pdf";

        QTest::newRow("windows: program with parameters") << win << "C:\\Tools\\viewer.exe /p report.txt"
                                                          << "C:\\Tools\\viewer.exe"
                                                          << "/p report.txt"
                                                          << "C:\\Tools"
                                                          << "C:\\Tools\\viewer.exe /p report.txt";
        QTest::newRow("windows: quoted path with a blank") << win << "\"C:\\My Tools\\viewer.exe\" /p"
                                                           << "C:\\My Tools\\viewer.exe"
                                                           << "/p"
                                                           << "C:\\My Tools"
                                                           << "C:\\My Tools\\viewer.exe /p";
        QTest::newRow("windows: drive root keeps its backslash") << win << "C:\\manual.pdf"
                                                                 << "C:\\manual.pdf"
                                                                 << ""
                                                                 << "C:\\"
                                                                 << "C:\\manual.pdf";
        QTest::newRow("windows: forward slashes") << win << "C:/Tools/viewer.exe"
                                                  << "C:/Tools/viewer.exe"
                                                  << ""
                                                  << "C:/Tools"
                                                  << "C:/Tools/viewer.exe";
    }
    void split()
    {
        QFETCH(PathStyle, style);
        QFETCH(QString, command);
        QFETCH(QString, file);
        QFETCH(QString, parameters);
        QFETCH(QString, workingDirectory);
        QFETCH(QString, commandAfter);
        if (workingDirectory == QLatin1String("<current>")) {
            workingDirectory = QDir::currentPath();
            if (style == PathStyle::Windows)
                workingDirectory.replace(QLatin1Char('/'), QLatin1Char('\\'));
        }

        const DocumentCommand c = splitDocumentCommand(command, std::nullopt, style);
        QVERIFY2(c.valid, qPrintable(c.error));
        QCOMPARE(c.file, file);
        QCOMPARE(c.parameters, parameters);
        QCOMPARE(c.workingDirectory, workingDirectory);
        QCOMPARE(c.commandText, commandAfter);
    }

    void split_givenWorkingDirectoryIsKept()
    {
        const DocumentCommand c =
            splitDocumentCommand(QStringLiteral("/opt/a.txt"), QStringLiteral("/srv/x"));
        QVERIFY(c.valid);
        QCOMPARE(c.workingDirectory, QStringLiteral("/srv/x"));
    }

    void split_refused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("no dot, unquoted") << "/usr/bin/viewer -p";
        QTest::newRow("empty") << "";
        QTest::newRow("too long for 16-bit positions") << QString(32767, QLatin1Char('a')) + ".txt";
    }
    void split_refused()
    {
        QFETCH(QString, command);
        const DocumentCommand c = splitDocumentCommand(command);
        QVERIFY(!c.valid);
        QVERIFY(!c.error.isEmpty());

        test::FakeLauncher launcher;
        const OpenDocumentResult r = OpenDocument(command, launcher);
        QVERIFY(!r.ok());
        QVERIFY(launcher.calls.isEmpty()); // nothing is handed to the system
    }

    void open_data()
    {
        QTest::addColumn<bool>("openAnswer");
        QTest::addColumn<bool>("startAnswer");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("calls");
        QTest::newRow("desktop opens it") << true << false << int(OpenDocumentResult::Status::Opened) << 1;
        QTest::newRow("refused, starts as a program")
            << false << true << int(OpenDocumentResult::Status::ProgramStarted) << 2;
        QTest::newRow("refused and cannot start")
            << false << false << int(OpenDocumentResult::Status::Failed) << 2;
    }
    void open()
    {
        QFETCH(bool, openAnswer);
        QFETCH(bool, startAnswer);
        QFETCH(int, status);
        QFETCH(int, calls);
        test::FakeLauncher launcher;
        launcher.openAnswer = openAnswer;
        launcher.startAnswer = startAnswer;

        const OpenDocumentResult r =
            OpenDocument(QStringLiteral("\"/opt/my tools/view.bin\" -p \"two words\" 'x;y' $(z)"), launcher);
        QCOMPARE(int(r.status), status);
        QCOMPARE(r.ok(), status != int(OpenDocumentResult::Status::Failed));
        QCOMPARE(r.error.isEmpty(), r.ok());
        QCOMPARE(launcher.calls.size(), calls);
        QCOMPARE(launcher.calls[0].kind, QStringLiteral("open"));
        QCOMPARE(launcher.calls[0].file, QStringLiteral("/opt/my tools/view.bin"));
        QCOMPARE(launcher.calls[0].workingDirectory, QStringLiteral("/opt/my tools"));
        if (calls > 1) {
            // The fallback gets an argument list: quotes group words, and
            // nothing is left for a shell to interpret.
            QCOMPARE(launcher.calls[1].kind, QStringLiteral("start"));
            QCOMPARE(launcher.calls[1].file, QStringLiteral("/opt/my tools/view.bin"));
            QCOMPARE(launcher.calls[1].arguments, QStringList({"-p", "two words", "'x;y'", "$(z)"}));
        }
    }

    void desktop_missingFileFails()
    {
        QTemporaryDir dir;
        DesktopLauncher launcher;
        QString error;
        QVERIFY(!launcher.openDocument(QStringLiteral("missing.pdf"), {}, dir.path(), &error));
        QVERIFY(error.contains(QStringLiteral("missing.pdf")));
    }

    void desktop_startFailsForNothing()
    {
        QTemporaryDir dir;
        DesktopLauncher launcher;
        QString error;
        QVERIFY(
            !launcher.startProgram(dir.filePath(QStringLiteral("no-such-program")), {}, dir.path(), &error));
        QVERIFY(!error.isEmpty());
    }

    void desktop_fallbackPassesArgumentsUntouched()
    {
        // A program started by the fallback receives its arguments exactly as
        // written: a file named with shell characters is created as named.
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("a;b $(echo x) `y`.txt"));
        struct RefusingDesktop : DesktopLauncher {
            bool openDocument(const QString &, const QString &, const QString &, QString *) override
            {
                return false;
            }
        } launcher;
        const QString command =
            QStringLiteral("\"%1\" -E touch \"%2\"").arg(QStringLiteral(VANTORO_CMAKE), target);
        const OpenDocumentResult r = OpenDocument(command, launcher);
        QCOMPARE(int(r.status), int(OpenDocumentResult::Status::ProgramStarted));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(target), 10000);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestOpenDocument)
#include "tst_opendocument.moc"
