#include "core/programfolder.h"
#include "fakelauncher.h"
#include "fakewindows.h"
#include "manualviewer/manualviewer.h"
#include "samplepdf.h"
#include "shell/aboutbox.h"
#include "shell/desktoplauncher.h"
#include "shell/help.h"
#include "testsupport.h"
#include "winsvc/programwindows.h"

#include <QDir>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::core;
using namespace vantoro::manualviewer;
using namespace vantoro::shell;
using namespace vantoro::winsvc;

namespace {
/// Records how many boxes had been shown when the sponsor window was asked for.
struct FakeWindows : test::FakeWindows {
    explicit FakeWindows(const test::MessageBoxRecorder &boxes)
    {
        onCall = [this, &boxes](const QString &call) {
            if (call == QLatin1String("showSponsor"))
                sponsorShownAfterBoxes.append(int(boxes.boxes.size()));
        };
    }
    QList<int> sponsorShownAfterBoxes;
};

/// Passes everything to another launcher and notes the desktop's late answer.
struct AnswerSpy : DocumentLauncher {
    explicit AnswerSpy(DocumentLauncher &inner) : inner(inner) {}
    bool openDocument(const QString &file, const QString &parameters, const QString &workingDirectory,
                      QString *error) override
    {
        return inner.openDocument(file, parameters, workingDirectory, error);
    }
    void openDocumentLater(const QString &file, const QString &parameters, const QString &workingDirectory,
                           const OpenAnswer &answer) override
    {
        inner.openDocumentLater(file, parameters, workingDirectory,
                                [this, answer](bool ok, const QString &error) {
                                    answered = true;
                                    opened = ok;
                                    answer(ok, error);
                                });
    }
    bool startProgram(const QString &program, const QStringList &arguments, const QString &workingDirectory,
                      QString *error) override
    {
        return inner.startProgram(program, arguments, workingDirectory, error);
    }
    DocumentLauncher &inner;
    bool answered = false;
    bool opened = false;
};
} // namespace

class TestHelpAbout : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { delete ManualViewer::openViewer(); }

    void help_data()
    {
        QTest::addColumn<QString>("subfolder");      // the program folder inside the temporary folder
        QTest::addColumn<QByteArray>("manualBytes"); // "pdf": a real one; "-": none at all
        QTest::addColumn<bool>("desktopTakesIt");
        QTest::addColumn<bool>("viewerShown");
        QTest::addColumn<QString>("box"); // the message shown, or empty
        const QString notFound = QStringLiteral("Vantoro User Manual File Was Not Found");
        const QString unreadable = QStringLiteral("could not be read");
        QTest::newRow("manual opens") << "" << QByteArray("pdf") << true << false << QString();
        QTest::newRow("folder with a dot and a blank")
            << "first.last/My Flights" << QByteArray("pdf") << true << false << QString();
        QTest::newRow("hidden folder")
            << ".local/share/Vantoro" << QByteArray("pdf") << true << false << QString();
        QTest::newRow("manual missing") << "" << QByteArray("-") << false << false << notFound;
        QTest::newRow("no viewer for it: built-in viewer")
            << "" << QByteArray("pdf") << false << true << QString();
        QTest::newRow("no viewer, folder with a dot and a blank")
            << "first.last/My Flights" << QByteArray("pdf") << false << true << QString();
        QTest::newRow("no viewer, damaged manual")
            << "" << QByteArray("%PDF-1.4\n") << false << false << unreadable;
        QTest::newRow("no viewer, empty manual") << "" << QByteArray() << false << false << unreadable;
    }
    void help()
    {
        QFETCH(QString, subfolder);
        QFETCH(QByteArray, manualBytes);
        QFETCH(bool, desktopTakesIt);
        QFETCH(bool, viewerShown);
        QFETCH(QString, box);

        test::TempProgramFolder temp;
        const QString folder = QDir(temp.path()).filePath(subfolder);
        QVERIFY(QDir().mkpath(folder));
        qputenv("VANTORO_HOME", folder.toLocal8Bit());
        ProgramFolder::reset();
        const QString manual = ProgramFolder::file(manualFileName());
        if (manualBytes == "pdf")
            QVERIFY(test::writeSamplePdf(manual, {QStringLiteral("Vantoro User Manual")}));
        else if (manualBytes != "-")
            temp.write(QDir(temp.path()).relativeFilePath(manual), manualBytes);

        test::FakeLauncher launcher;
        launcher.openAnswer = desktopTakesIt;
        launcher.startAnswer = false; // a PDF is no program
        test::LauncherScope scope(&launcher);
        test::MessageBoxRecorder boxes;
        showHelp(nullptr);

        QVERIFY(!launcher.calls.isEmpty());
        QCOMPARE(launcher.calls[0].kind, QStringLiteral("open"));
        QCOMPARE(launcher.calls[0].file, manual); // whole, whatever the folder is called
        QCOMPARE(launcher.calls[0].parameters, QString());
        QCOMPARE(QDir(launcher.calls[0].workingDirectory), QDir(folder));
        QCOMPARE(boxes.boxes.size(), box.isEmpty() ? 0 : 1);
        ManualViewer *viewer = ManualViewer::openViewer();
        QCOMPARE(viewer != nullptr, viewerShown);
        if (viewer) {
            QVERIFY(viewer->isVisible());
            QCOMPARE(viewer->windowTitle(), QStringLiteral("Vantoro User Manual"));
            QCOMPARE(viewer->fileName(), QFileInfo(manual).absoluteFilePath());
            QCOMPARE(viewer->pageCount(), 1);
        }
        if (!box.isEmpty()) {
            const QString text = boxes.boxes[0].text;
            if (box == QStringLiteral("could not be read")) {
                // Names the file that is there, and says what is wrong with it.
                QVERIFY2(text.contains(QDir::toNativeSeparators(manual)) && text.contains(box),
                         qPrintable(text));
            } else {
                QCOMPARE(text, box);
            }
            QCOMPARE(boxes.boxes[0].title, QStringLiteral("Help System Error"));
            QCOMPARE(boxes.boxes[0].icon, msgbox::Icon::Critical);
            QCOMPARE(boxes.boxes[0].buttons, msgbox::Buttons::Ok);
        }
    }

    void help_realLauncherReportsMissingManual()
    {
        test::TempProgramFolder temp;
        test::MessageBoxRecorder boxes;
        showHelp(nullptr);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Vantoro User Manual File Was Not Found")});
    }

    // The desktop launcher on Linux, with a stand-in xdg-open that answers as
    // told: the window is never blocked while it runs, and the built-in
    // viewer opens only when it refuses.
    void help_waitsForTheDesktopsAnswer_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<double>("runSeconds");
        QTest::addColumn<bool>("viewerShown");
        QTest::newRow("opened") << 0 << 0.0 << false;
        QTest::newRow("no method available") << 3 << 0.0 << true;
        QTest::newRow("refused after a while") << 3 << 0.6 << true;
        QTest::newRow("viewer it started failed") << 4 << 0.3 << true;
        QTest::newRow("still running the viewer") << 4 << 2.0 << false;
    }
    void help_waitsForTheDesktopsAnswer()
    {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
        QFETCH(int, exitCode);
        QFETCH(double, runSeconds);
        QFETCH(bool, viewerShown);

        test::TempProgramFolder temp;
        QVERIFY(QDir(temp.path()).mkpath("My Flights/bin"));
        qputenv("VANTORO_HOME", QDir(temp.path()).filePath("My Flights").toLocal8Bit());
        ProgramFolder::reset();
        const QString manual = ProgramFolder::file(manualFileName());
        QVERIFY(test::writeSamplePdf(manual, {QStringLiteral("Vantoro User Manual")}));
        const QString log = temp.file("opener.log");
        temp.write("My Flights/bin/xdg-open",
                   QStringLiteral("#!/bin/sh\nprintf '%s|%d\\n' \"$1\" $# >> '%1'\nsleep %2\nexit %3\n")
                       .arg(log)
                       .arg(runSeconds)
                       .arg(exitCode)
                       .toLocal8Bit());
        QFile::setPermissions(temp.file("My Flights/bin/xdg-open"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QDir(temp.path()).filePath("My Flights/bin").toLocal8Bit() + ':' + oldPath);
        auto restorePath = qScopeGuard([&] { qputenv("PATH", oldPath); });

        DesktopLauncher desktop(std::chrono::milliseconds(1000));
        AnswerSpy launcher(desktop);
        test::LauncherScope scope(&launcher);
        test::MessageBoxRecorder boxes;
        showHelp(nullptr);
        // Back at once: the answer comes while the event loop runs.
        QVERIFY(!launcher.answered);
        QVERIFY(!ManualViewer::openViewer());

        // The manual is handed over whole, as one argument.
        QTRY_COMPARE(temp.read("opener.log"), (manual + QStringLiteral("|1\n")).toLocal8Bit());
        QTRY_VERIFY(launcher.answered);
        QCOMPARE(launcher.opened, !viewerShown);
        QCOMPARE(ManualViewer::openViewer() != nullptr, viewerShown);
        if (viewerShown)
            QCOMPARE(ManualViewer::openViewer()->fileName(), manual);
        QCOMPARE(boxes.boxes.size(), 0);
#else
        QSKIP("the desktop answers at once here");
#endif
    }

    void aboutTitle_exact()
    {
        // Two blanks, and version numbers without leading zeros.
        QCOMPARE(aboutTitle(), QStringLiteral("Vantoro  2010.5.19"));
    }

    void aboutText_fiveLines()
    {
        const QString text = aboutText();
        QVERIFY(!text.endsWith(QLatin1Char('\n')));
        QCOMPARE(text.count(QStringLiteral("\r\n")), 4);
        QCOMPARE(text.count(QLatin1Char('\n')), 4); // no line end other than CR LF
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0],
                 QStringLiteral("The Vantoro/Pattern Caller was written to help people in RC flying "
                                "simulators keep track of the time flying."));
        QVERIFY(lines[3].contains(QStringLiteral("://")));
        QVERIFY(lines[4].startsWith(QStringLiteral("Copyright")));
        for (const QString &line : lines)
            QVERIFY(!line.trimmed().isEmpty());
    }

    void about_showsSponsorFirst()
    {
        test::MessageBoxRecorder boxes;
        FakeWindows windows(boxes);
        showAboutBox(nullptr, windows);
        QCOMPARE(windows.sponsorShownAfterBoxes, QList<int>{0});
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].title, aboutTitle());
        QCOMPARE(boxes.boxes[0].text, aboutText());
        QCOMPARE(boxes.boxes[0].icon, msgbox::Icon::Information);
        QCOMPARE(boxes.boxes[0].buttons, msgbox::Buttons::Ok);
    }
};

QTEST_MAIN(TestHelpAbout)
#include "tst_helpabout.moc"
