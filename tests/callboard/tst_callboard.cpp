#include "callboard/boardfigures.h"
#include "callboard/boardsettings.h"
#include "callboard/callboard.h"
#include "core/monotonicticker.h"
#include "patterncore/callingcommands.h"
#include "patterncore/callingengine.h"
#include "patterncore/datasource.h"
#include "patterncore/patterncaller.h"
#include "patterncore/patternqueries.h"
#include "patternfixture.h"
#include "simulatorwindow.h"
#include "tempprogramfolder.h"
#include "winsvc/windoweffectsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::test;

namespace {

/// The caller over the warm-up pattern (diagrams 11-14) with a recording
/// voice and the tick driven by hand, and a board over it.
struct Rig {
    TempProgramFolder dir;
    std::unique_ptr<PatternDb> db;
    AppState state;
    std::unique_ptr<PatternCaller> caller;
    std::shared_ptr<FakeVoice::Log> voice;

    Rig()
    {
        db = std::make_unique<PatternDb>(dir.file(queries::DatabaseFileName));
        db->addSteps(warmUpSteps());
        for (int id = 11; id <= 14; ++id)
            db->addPicture(id, QStringLiteral("figure %1").arg(id),
                           diagramBytes(QStringLiteral("figure %1").arg(id), id, QSize(200, 100)));
        caller = std::make_unique<PatternCaller>(state);
        caller->tickTimer()->stop();
        caller->open(db->path(), [](const patternerror::Failure &f) { QFAIL(qPrintable(f.message())); });
        caller->startVoice([this] {
            auto v = std::make_unique<FakeVoice>();
            voice = v->log;
            return v;
        });
        caller->choosePattern(QStringLiteral("Pilot's Warm-up"));
    }
    CallingCommands &commands() { return caller->commands(); }
};

} // namespace

class TestCallBoard : public QObject
{
    Q_OBJECT

private slots:
    void settingsFile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QRect>("geometry"); // null: none stored
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<bool>("translucent");
        QTest::addColumn<int>("opacity");
        const QByteArray good =
            "[Call Board]\r\nLeft=10\r\nTop=20\r\nWidth=800\r\nHeight=600\r\nDark=true\r\n"
            "StaysOnTop=TRUE\r\nTranslucent=1\r\nOpacity=120\r\n";
        QTest::newRow("as written") << good << QRect(10, 20, 800, 600) << true << true << true << 120;
        QTest::newRow("empty") << QByteArray() << QRect() << false << false << false << 200;
        QTest::newRow("not ours") << QByteArray("\x00\xff garbage\n==\n[", 15) << QRect() << false << false
                                  << false << 200;
        QTest::newRow("other section")
            << QByteArray("[Other]\nDark=true\n") << QRect() << false << false << false << 200;
        QTest::newRow("bad values keep defaults")
            << QByteArray("[Call Board]\nLeft=x\nTop=1\nWidth=2\nHeight=3\nDark=maybe\nOpacity=20\n")
            << QRect() << false << false << false << 200;
        QTest::newRow("opacity too high")
            << QByteArray("[Call Board]\nOpacity=256\nDark=0\n") << QRect() << false << false << false << 200;
        QTest::newRow("no size") << QByteArray("[Call Board]\nLeft=1\nTop=2\nWidth=0\nHeight=3\n") << QRect()
                                 << false << false << false << 200;
    }
    void settingsFile()
    {
        QFETCH(QByteArray, text);
        QFETCH(QRect, geometry);
        QFETCH(bool, dark);
        QFETCH(bool, onTop);
        QFETCH(bool, translucent);
        QFETCH(int, opacity);
        const boardsettings::Settings s = boardsettings::parse(text);
        QCOMPARE(s.geometry.value_or(QRect()), geometry);
        QCOMPARE(s.dark, dark);
        QCOMPARE(s.onTop, onTop);
        QCOMPARE(s.translucent, translucent);
        QCOMPARE(s.opacity, opacity);
        // What is written reads back the same.
        const boardsettings::Settings again = boardsettings::parse(boardsettings::format(s));
        QCOMPARE(again.geometry, s.geometry);
        QCOMPARE(again.dark, s.dark);
        QCOMPARE(again.opacity, s.opacity);
    }

    // Where the desktop lacks keep-above and translucency, the board's boxes
    // are unticked and greyed with a line why; its file keeps the choices.
    void effectsTheDesktopLacks_greyedWithWhy()
    {
        setWindowEffectSupportForTesting(WindowEffectSupport{false, false, QStringLiteral("Not here.")});
        const auto restore = qScopeGuard([] { setWindowEffectSupportForTesting(std::nullopt); });
        Rig rig;
        rig.dir.write(boardsettings::FileName, "[Call Board]\r\nStaysOnTop=true\r\nTranslucent=true\r\n");
        {
            CallBoard board(*rig.caller);
            board.load();
            board.show();
            QVERIFY(QTest::qWaitForWindowExposed(&board));
            for (const char *name : {"chkBoardOnTop", "chkBoardTranslucent", "sldBoardOpacity"})
                QVERIFY2(!board.findChild<QWidget *>(QLatin1String(name))->isEnabled(), name);
            for (const char *name : {"chkBoardOnTop", "chkBoardTranslucent"})
                QVERIFY2(!board.findChild<QCheckBox *>(QLatin1String(name))->isChecked(), name);
            auto *note = board.findChild<QLabel *>(QStringLiteral("lblBoardWindowEffects"));
            QVERIFY(note->isVisible());
            QCOMPARE(note->text(), QStringLiteral("Not here."));
        }
        const boardsettings::Settings kept = boardsettings::read(rig.dir.file(boardsettings::FileName));
        QVERIFY(kept.onTop);
        QVERIFY(kept.translucent);
    }

    void boardFollowsCalling()
    {
        Rig rig;
        CallBoard board(*rig.caller);
        board.load();
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        QCOMPARE(board.windowTitle(), QStringLiteral("Vantoro Call Board"));
        QCOMPARE(board.callText(), QStringLiteral("Ready"));
        QCOMPARE(board.countdownText(), QStringLiteral("Next figure: Loop"));
        QCOMPARE(board.positionText(), QStringLiteral("Next: 1 of 4"));
        QCOMPARE(int(board.largeDiagram()), 11);

        rig.commands().startStop(QStringLiteral("Pilot's Warm-up"), 0);
        QCOMPARE(board.countdownText(), QStringLiteral("First call in 1 s"));
        rig.commands().tick();
        QCOMPARE(board.windowTitle(), QStringLiteral("Vantoro Call Board - 1 of 4"));
        QCOMPARE(board.callText(), QStringLiteral("Loop"));
        QCOMPARE(board.positionText(), QStringLiteral("1 of 4"));
        QCOMPARE(board.countdownText(), QStringLiteral("Next call in 5 s"));
        QCOMPARE(board.countdownFraction(), 1.0);
        QCOMPARE(board.flightText(), QStringLiteral("Elapsed 0:01   Remaining 0:29"));
        QCOMPARE(board.nextText(), QStringLiteral("Roll"));
        QCOMPARE(int(board.largeDiagram()), 11);
        QCOMPARE(int(board.smallDiagram()), 12);
        rig.commands().tick();
        rig.commands().tick();
        QCOMPARE(board.countdownText(), QStringLiteral("Next call in 3 s"));
        QCOMPARE(board.countdownFraction(), 0.6);

        rig.commands().stepForward();
        QCOMPARE(board.windowTitle(), QStringLiteral("Vantoro Call Board - 2 of 4"));
        QCOMPARE(board.callText(), QStringLiteral("Roll"));
        QCOMPARE(board.nextText(), QStringLiteral("Stall turn"));
        QCOMPARE(board.countdownFraction(), -1.0);
        QCOMPARE(board.flightText(), QString());

        rig.commands().reset();
        QCOMPARE(board.windowTitle(), QStringLiteral("Vantoro Call Board"));
        QCOMPARE(board.callText(), QStringLiteral("Ready"));
    }

    // Before the first call the board shows the figure the next command
    // calls; after the last call it shows that figure until it is flown,
    // then the flight's time; practice counts down to its next call.
    void boardAtTheEdgesOfAFlight()
    {
        Rig rig;
        CallBoard board(*rig.caller);
        board.load();
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        rig.caller->steps().moveTo(2); // a click on the grid's third row
        rig.commands().report();
        QCOMPARE(board.positionText(), QStringLiteral("Next: 3 of 4"));
        QCOMPARE(board.countdownText(), QStringLiteral("Next figure: Stall turn"));
        QCOMPARE(int(board.largeDiagram()), 13);
        // The board's Continue calls just that figure.
        board.findChild<QPushButton *>(QStringLiteral("cmdBoardContinue"))->click();
        QCOMPARE(board.positionText(), QStringLiteral("3 of 4"));
        QCOMPARE(board.callText(), QStringLiteral("Stall turn"));
        QVERIFY(rig.caller->engine().isCalling());

        // Landing is called at 20 and lasts 10 s.
        for (int t = 14; t < 20; ++t)
            rig.commands().tick();
        QCOMPARE(board.callText(), QStringLiteral("Landing"));
        QCOMPARE(board.positionText(), QStringLiteral("4 of 4"));
        QCOMPARE(board.countdownText(), QStringLiteral("Last figure - 10 s to go"));
        QCOMPARE(board.countdownFraction(), 1.0);
        QCOMPARE(board.flightText(), QStringLiteral("Elapsed 0:20   Remaining 0:10"));
        QCOMPARE(int(board.largeDiagram()), 14);
        QVERIFY(!rig.caller->engine().isCalling());
        for (int t = 0; t < 4; ++t)
            rig.commands().tick();
        QCOMPARE(board.countdownText(), QStringLiteral("Last figure - 6 s to go"));
        QCOMPARE(board.countdownFraction(), 0.6);
        for (int t = 0; t < 6; ++t)
            rig.commands().tick();
        QCOMPARE(board.callText(), QStringLiteral("Finished - 0:30 flown"));
        QCOMPARE(board.positionText(), QString());
        QCOMPARE(board.countdownText(), QString());
        QCOMPARE(board.flightText(), QString());
        rig.commands().tick();
        QCOMPARE(board.callText(), QStringLiteral("Finished - 0:30 flown"));
        // Until the next command; a step back goes from the last figure.
        rig.commands().stepBack();
        QCOMPARE(board.callText(), QStringLiteral("Stall turn"));
        QCOMPARE(board.positionText(), QStringLiteral("3 of 4"));

        // Practice: the seconds to the call again (Stall turn lasts 6 s).
        rig.commands().practise();
        QCOMPARE(board.countdownText(), QStringLiteral("Practise - again in 6 s"));
        // Each tick of the caller shows the seconds left, as they pass.
        QTRY_VERIFY(
            (rig.commands().tick(), board.countdownText() == QStringLiteral("Practise - again in 5 s")));
        rig.commands().practise();
        QCOMPARE(board.countdownText(), QStringLiteral("Calling stopped"));
    }

    // The figure is drawn from its script where there is one, at the size asked for.
    void figuresFromScriptOrPicture()
    {
        Rig rig;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("scripts"));
            db.setDatabaseName(rig.db->path());
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE Figure_Script (Picture_ID integer primary key, Script text)"));
            QVERIFY(q.exec("INSERT INTO Figure_Script VALUES (11, 'L2 P360 L2')"));
            QVERIFY(q.exec("INSERT INTO Figure_Script VALUES (13, 'this is no script')"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("scripts"));
        BoardFigures figures;
        figures.setDatabase(rig.db->path());
        QVERIFY(figures.isScripted(11));
        QVERIFY(!figures.isScripted(12));
        QVERIFY(!figures.isScripted(13)); // an unreadable script: the picture
        const QImage drawn = figures.image(11, QSize(900, 700));
        QCOMPARE(drawn.size(), QSize(900, 700));
        // The stored picture (200 x 100) scaled up with its aspect kept.
        QCOMPARE(figures.image(12, QSize(900, 700)).size(), QSize(900, 450));
        QCOMPARE(figures.image(13, QSize(300, 300)).size(), QSize(300, 150));
        QVERIFY(figures.image(99, QSize(300, 300)).isNull());
        QVERIFY(figures.image(0, QSize(300, 300)).isNull());
    }

    void settingsKeptBetweenOpenings()
    {
        Rig rig;
        {
            CallBoard board(*rig.caller);
            board.load();
            board.show();
            QVERIFY(QTest::qWaitForWindowExposed(&board));
            board.findChild<QCheckBox *>(QStringLiteral("chkBoardDark"))->setChecked(true);
            board.resize(700, 500);
            board.close();
        }
        const QByteArray written = rig.dir.read(boardsettings::FileName);
        QVERIFY2(written.contains("Dark=true\r\n"), written.constData());
        QVERIFY2(written.contains("Width=700\r\n"), written.constData());
        CallBoard again(*rig.caller);
        again.load();
        QVERIFY(again.isDark());
        QCOMPARE(again.size(), QSize(700, 500));

        // A malformed file: the defaults, and no complaint.
        rig.dir.write(boardsettings::FileName, "[Call Board]\nDark=purple\nWidth=-3\n");
        CallBoard third(*rig.caller);
        third.load();
        QVERIFY(!third.isDark());
        QCOMPARE(third.size(), CallBoard::DefaultSize);
    }

    // The simulator keeps the keyboard while the board opens and changes.
    void neverTakesTheFocus()
    {
        Rig rig;
        test::SimulatorWindow simulator;
        QVERIFY(simulator.takeFocus());
        QLineEdit *keys = simulator.keys;

        CallBoard board(*rig.caller);
        board.load();
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        rig.commands().startStop(QStringLiteral("Pilot's Warm-up"), 0);
        rig.commands().tick();
        rig.commands().stepForward();
        board.findChild<QCheckBox *>(QStringLiteral("chkBoardOnTop"))->setChecked(true);
        QTest::qWait(300);
        QCOMPARE(QApplication::activeWindow(), &simulator);
        QCOMPARE(QApplication::focusWidget(), keys);
    }
};

QTEST_MAIN(TestCallBoard)
#include "tst_callboard.moc"
