#include "aresti/arestirenderer.h"
#include "aresti/figurescript.h"
#include "boardtesting.h"
#include "callboard/boardfigures.h"
#include "callboard/boardlayout.h"
#include "callboard/boardsettings.h"
#include "callboard/callboard.h"
#include "core/monotonicticker.h"
#include "filesizelimit.h"
#include "patterncore/callingcommands.h"
#include "patterncore/callingengine.h"
#include "patterncore/datasource.h"
#include "patterncore/patterncaller.h"
#include "patterncore/patternqueries.h"
#include "patternfixture.h"
#include "simulatorwindow.h"
#include "tempprogramfolder.h"
#include "testsupport.h"
#include "winsvc/windoweffectsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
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
    void addScript(int id, const QString &script) const { test::addScript(*db, id, script); }
};

/// The pixels fully inked, and those partly covered (the soft edge of a line).
struct Ink {
    qint64 full = 0, edge = 0;
    double edgeShare() const { return full ? double(edge) / full : 1e9; }
};
Ink inkOf(const QImage &image)
{
    qint64 edge = 0, full = 0;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int a = qAlpha(line[x]);
            if (a >= 240)
                ++full;
            else if (a >= 16)
                ++edge;
        }
    }
    return {full, edge};
}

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

    // On a full-HD board the figure is drawn at the size shown: its lines are
    // as crisp as in the caller's boxes, not a small drawing enlarged.
    void sharpOnALargeBoard()
    {
        Rig rig;
        const QString script = QStringLiteral("L1 P45 L1 R1/2 L1 P225 L2 P90 L1");
        rig.addScript(11, script);
        CallBoard board(*rig.caller);
        board.resize(1920, 1080);
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        const QSize card =
            BoardLayout::layout(board.findChild<QWidget *>(QStringLiteral("boardView"))->size())
                .figureCard.size() -
            QSize(12, 12);
        QVERIFY(card.height() > 500);
        const QImage shown = readyImage(board.figures(), 11, card);
        QCOMPARE(shown.size(), card);

        aresti::FigureScript::Figure figure;
        QVERIFY(aresti::FigureScript::read(script, &figure));
        const double weight = card.height() / BoardFigures::PlainHeight;
        const QImage enlarged = aresti::ArestiRenderer::render(figure, (QSizeF(card) / weight).toSize())
                                    .scaled(card, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const Ink sharp = inkOf(shown), blurred = inkOf(enlarged);
        QVERIFY2(sharp.edgeShare() < blurred.edgeShare() / 2,
                 qPrintable(QStringLiteral("%1 against %2").arg(sharp.edgeShare()).arg(blurred.edgeShare())));
        // Lines and marks as heavy, in proportion, as the enlarged drawing's.
        const qint64 sharpInk = sharp.full + sharp.edge, blurredInk = blurred.full + blurred.edge;
        QVERIFY2(sharpInk > blurredInk * 6 / 10 && sharpInk < blurredInk * 14 / 10,
                 qPrintable(QStringLiteral("%1 against %2").arg(sharpInk).arg(blurredInk)));
    }

    // Mirrored, every figure is flipped left to right; the stored one exactly.
    void mirrorDiagrams()
    {
        Rig rig;
        rig.addScript(11, QStringLiteral("L2 P90 L1 H L2 P90 L1"));
        // Not shown: the board's own drawing would ask for its figures at other sizes.
        CallBoard board(*rig.caller);
        board.load();
        board.figures().setDatabase(rig.db->path());
        const QSize size(600, 400);
        const QImage plainScript = readyImage(board.figures(), 11, size);
        const QImage plainPicture = readyImage(board.figures(), 12, size);

        QSignalSpy changed(&board, &CallBoard::mirrorDiagramsChanged);
        auto *option = board.findChild<QCheckBox *>(QStringLiteral("chkBoardMirror"));
        QVERIFY(option);
        QCOMPARE(option->text(), QStringLiteral("Mirror Diagrams"));
        option->click();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toBool(), true);
        QVERIFY(board.mirrorsDiagrams());
        // Until the mirrored one is ready the figure is not shown the wrong way round.
        QVERIFY(board.figures().image(11, size).isNull());
        QCOMPARE(readyImage(board.figures(), 12, size), plainPicture.mirrored(true, false));
        const QImage mirroredScript = readyImage(board.figures(), 11, size);
        QVERIFY(mirroredScript != plainScript);
        // Drawn anew, not flipped: the labels stay readable; the ink is where the flip puts it.
        const QImage flipped = plainScript.mirrored(true, false);
        int differing = 0, inked = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const bool a = qAlpha(mirroredScript.pixel(x, y)) > 128,
                           b = qAlpha(flipped.pixel(x, y)) > 128;
                inked += a;
                differing += a != b;
            }
        }
        QVERIFY2(differing < inked / 10, qPrintable(QStringLiteral("%1 of %2").arg(differing).arg(inked)));

        // Set from the caller's window: no echo back.
        board.setMirrorDiagrams(false);
        QCOMPARE(changed.size(), 2);
        board.setMirrorDiagrams(false);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(readyImage(board.figures(), 12, size), plainPicture);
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

    // A stored place is fitted to its screen: never larger, never partly off it.
    void storedPlaceFitsTheScreen_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("fitted");
        const QRect screen(0, 0, 1280, 1000);
        QTest::newRow("inside") << QRect(100, 50, 800, 600) << QRect(100, 50, 800, 600);
        QTest::newRow("100000 square") << QRect(-49000, -49000, 100000, 100000) << QRect(0, 0, 1280, 1000);
        QTest::newRow("hanging off the right") << QRect(1000, 900, 800, 600) << QRect(480, 400, 800, 600);
        QTest::newRow("off the top left") << QRect(-300, -20, 800, 600) << QRect(0, 0, 800, 600);
        QTest::newRow("tiny") << QRect(10, 10, 1, 1) << QRect(10, 10, 320, 240);
    }
    void storedPlaceFitsTheScreen()
    {
        QFETCH(QRect, stored);
        QFETCH(QRect, fitted);
        QCOMPARE(boardsettings::fitInto(stored, QRect(0, 0, 1280, 1000), QSize(320, 240)), fitted);
    }

    // The audit's file: Width and Height 100000 open a board no larger than the screen.
    void hugeStoredSizeOpensOnTheScreen()
    {
        Rig rig;
        QFile file(QStringLiteral(VANTORO_CALLBOARD_DATA "/callboard_huge_geometry.ini"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        rig.dir.write(boardsettings::FileName, file.readAll());
        CallBoard board(*rig.caller);
        board.load();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.contains(board.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(board.x())
                                                                   .arg(board.y())
                                                                   .arg(board.width())
                                                                   .arg(board.height())));
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        QVERIFY(board.width() <= screen.width() && board.height() <= screen.height());
    }

    // Settings that cannot be written (a full disk) are told, and the file keeps what it had.
    void settingsLostOnAFullDiskAreTold()
    {
        Rig rig;
        const QByteArray old = "[Call Board]\r\nDark=false\r\n";
        rig.dir.write(boardsettings::FileName, old);
        MessageBoxRecorder boxes;
        auto *caller = new QWidget;
        auto *board = new CallBoard(*rig.caller, caller);
        board->load();
        board->show();
        QVERIFY(QTest::qWaitForWindowExposed(board));
        board->findChild<QCheckBox *>(QStringLiteral("chkBoardDark"))->setChecked(true);
        {
            const FileSizeLimit disk{0};
            QVERIFY(disk.isSet());
            // Closed with the caller's window, as the program does.
            caller->close();
            delete caller;
        }
        QCOMPARE(rig.dir.read(boardsettings::FileName), old);
        QCOMPARE(boxes.boxes.size(), 1);
        const QString text = boxes.boxes.first().text;
        QVERIFY2(text.contains(QDir::toNativeSeparators(rig.dir.file(boardsettings::FileName))) &&
                     text.contains(QStringLiteral("could not be saved")),
                 qPrintable(text));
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
