#include "aboutbox.h"
#include "fakelauncher.h"
#include "help.h"
#include "programfolder.h"
#include "programwindows.h"
#include "fakewindows.h"
#include "testsupport.h"

#include <QDir>
#include <QtTest>

using namespace vantoro;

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
} // namespace

class TestHelpAbout : public QObject
{
    Q_OBJECT
private slots:
    void help_data()
    {
        QTest::addColumn<QString>("subfolder"); // the program folder inside the temporary folder
        QTest::addColumn<bool>("manualThere");
        QTest::addColumn<bool>("desktopTakesIt");
        QTest::addColumn<bool>("boxShown");
        QTest::newRow("manual opens") << "" << true << true << false;
        QTest::newRow("folder with a dot and a blank") << "first.last/My Flights" << true << true << false;
        QTest::newRow("hidden folder") << ".local/share/Vantoro" << true << true << false;
        QTest::newRow("manual missing") << "" << false << false << true;
        QTest::newRow("no viewer for it") << "" << true << false << true;
    }
    void help()
    {
        QFETCH(QString, subfolder);
        QFETCH(bool, manualThere);
        QFETCH(bool, desktopTakesIt);
        QFETCH(bool, boxShown);

        test::TempProgramFolder temp;
        const QString folder = QDir(temp.path()).filePath(subfolder);
        QVERIFY(QDir().mkpath(folder));
        qputenv("VANTORO_HOME", folder.toLocal8Bit());
        ProgramFolder::reset();
        const QString manual = ProgramFolder::file(manualFileName());
        if (manualThere)
            temp.write(QDir(temp.path()).relativeFilePath(manual), "%PDF-1.4\n");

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
        QCOMPARE(boxes.boxes.size(), boxShown ? 1 : 0);
        if (boxShown) {
            QCOMPARE(boxes.boxes[0].text, QStringLiteral("Vantoro User Manual File Was Not Found"));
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
