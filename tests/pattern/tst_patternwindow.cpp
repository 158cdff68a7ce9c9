#include "callerrig.h"
#include "core/monotonicticker.h"
#include "core/twips.h"
#include "pattern/elidedlabel.h"
#include "pattern/patternlayout.h"
#include "pattern/patternwindow.h"
#include "pattern/picturebox.h"
#include "pattern/recordgrid.h"
#include "pattern/tabcontrol.h"
#include "patterncore/callerpreferences.h"
#include "patterncore/callingengine.h"
#include "patterncore/datasource.h"
#include "patterncore/patterncaller.h"
#include "patterncore/patternerrors.h"
#include "patterncore/patternqueries.h"
#include "patterncore/patternselection.h"
#include "patternfixture.h"
#include "winsvc/windoweffects.h"
#include "winsvc/windoweffectsupport.h"
#include "winsvc/windowplacement.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::speech;
using namespace vantoro::core;
using namespace vantoro::pattern;
using namespace vantoro::patterncore;
using namespace vantoro::winsvc;
using namespace vantoro::test;

namespace {

const QString Settings = QStringLiteral("RC Pattern Settings.txt");

int px(qint64 t)
{
    return twips::toPixels(int(t));
}

/// One tick of the calling timer, through its own connection.
void fireTimer(MonotonicTicker *ticker)
{
    QVERIFY(QMetaObject::invokeMethod(ticker, "tick"));
}

/// The caller rig; its database, once made, holds the warm-up and "AMA
/// Sportsman" (three steps of 10 seconds, pictures 21-23), and pictures 11-14.
struct Fixture : CallerRig {
    Fixture() { voices = QStringList{"Voice A", "Voice B", "Voice C"}; }

    void makeDatabase()
    {
        CallerRig::makeDatabase().addPattern("AMA Sportsman", 3, 10, 21);
        for (int id = 11; id <= 14; ++id)
            db->addPicture(id, QStringLiteral("figure %1").arg(id), imageBytes("PNG"));
    }

    QStringList comboItems(const char *name) const
    {
        QStringList out;
        auto *c = child<QComboBox>(name);
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }

    QList<int> boxNumbers() const
    {
        QList<int> out;
        for (const auto &b : boxes.boxes)
            out << b.text.section(QLatin1Char(' '), 0, 0).toInt();
        return out;
    }

    /// Types `text` over the selector's text, without choosing anything.
    void type(const QString &text) const
    {
        QLineEdit *edit = child<QComboBox>("Combo1")->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    RecordGrid *grid(const char *name) const { return child<RecordGrid>(name); }

    /// Opens `cell` of the step grid for typing and returns its editor.
    QLineEdit *openCell(const QModelIndex &cell) const
    {
        RecordGrid *steps = grid("TDBGrid1");
        steps->setCurrentIndex(cell);
        steps->edit(cell);
        return qobject_cast<QLineEdit *>(steps->indexWidget(cell));
    }
    TabControl *tabs() const { return child<TabControl>("SSTab1"); }
    PictureBox *picture(const char *name) const { return child<PictureBox>(name); }
};

} // namespace

class TestPatternWindow : public QObject
{
    Q_OBJECT

private slots:
    void load_withoutSettingsFile()
    {
        Fixture f;
        f.makeDatabase();
        PatternWindow *w = f.open();
        QCOMPARE(w->objectName(), QString("frmPattern"));
        QCOMPARE(w->windowTitle(), QString("Pattern Call"));
        QVERIFY(f.boxes.boxes.isEmpty());
        QCOMPARE(f.tabs()->currentIndex(), 0);
        QVERIFY(!f.tabs()->isTabVisible(1));
        for (const char *name :
             {"chkTranslucentPattern", "chkPatternOnTop", "chkShowArestiDiagram", "chkFollowedBy"})
            QVERIFY(!f.child<QCheckBox>(name)->isChecked());
        QCOMPARE(f.child<QScrollBar>("HScroll2")->value(), 50);
        QCOMPARE(f.child<QLabel>("Label1")->text(), QString("0%"));
        QCOMPARE(f.comboItems("Combo1"), QStringList({"All Patterns", "AMA Sportsman", "Pilot's Warm-up"}));
        QCOMPARE(f.child<QComboBox>("Combo1")->currentText(), selection::Prompt);
        QCOMPARE(w->caller().steps().rowCount(), 7);
        QCOMPARE(f.grid("TDBGrid1")->model()->rowCount(), 8); // and the new-record row
        QCOMPARE(w->caller().pictureList().rowCount(), 4);
        QVERIFY(!f.picture("Picture1")->image().isNull());
        QCOMPARE(w->caller().currentDiagram().databaseName(), f.db->path());
        QCOMPARE(w->caller().tickTimer()->periodMs(), 1000);
        // The inner area (below the menu bar) is 8895 x 4170 twips.
        QCOMPARE(w->width() * 15, 8895);
        QCOMPARE((w->height() - w->menuBar()->sizeHint().height()) * 15, 4170);

        // Closing creates the settings file; the opacity is still 0 then.
        f.closeWindow();
        const QStringList fields = QString::fromLatin1(f.dir.read(Settings)).trimmed().split(',');
        QCOMPARE(fields.size(), 10);
        QCOMPARE(fields.mid(4), QStringList({"False", "False", "0", "False", "False", "0"}));
        QVERIFY(f.dir.read(Settings).endsWith("\r\n"));
    }

    void load_layoutAndPanels()
    {
        Fixture f;
        f.makeDatabase();
        PatternWindow *w = f.open();
        // The load moved the "Aresti Diagrams" panel, which was current then.
        QCOMPARE(f.child<QFrame>("SSPanel3")->pos(), QPoint(5, 22));
        QCOMPARE(f.child<QFrame>("SSPanel1")->pos(), QPoint(8, 24));
        QCOMPARE(f.child<QWidget>("SSTab1")->pos(), QPoint(8, 8));
        QCOMPARE(w->statusBar()->height(), 25);

        // The controls that do not follow the window stay where the table puts them.
        for (const layout::Control &row : patternlayout::Table) {
            const auto *control = w->findChild<QWidget *>(QLatin1String(row.name));
            QVERIFY2(control, row.name);
            if (!row.followsWindow())
                QCOMPARE(control->geometry(), row.pixels());
        }

        // Resizing while tab 1 is current resizes only its panel.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto *panel1 = f.child<QFrame>("SSPanel1");
        auto *panel2 = f.child<QFrame>("SSPanel2");
        f.tabs()->setTabVisible(1, true);
        f.tabs()->setCurrentIndex(1);
        const QSize panel1Before = panel1->size();
        w->resize(w->width() + 100, w->height() + 60);
        // What the table's rule for `name` gives the window as it is now, in pixels.
        const auto ruled = [&](const char *name, layout::Follow layout::Control::*rule) {
            const int h = (w->height() - w->menuBar()->sizeHint().height()) * 15;
            const QWidget *panel = f.child<QWidget>(name)->parentWidget();
            const layout::Control *row = patternlayout::Table.find(name);
            if (!row)
                return -2; // no row: no size matches
            const auto t = layout::follow(row->*rule, {h, placement::outerWidth(w), panel->width() * 15});
            return t ? px(*t) : -1;
        };
        using layout::Control;
        QTRY_COMPARE(panel2->width(), ruled("SSPanel2", &Control::followsWidth));
        QCOMPARE(panel2->width(), px(placement::outerWidth(w) - 500));
        QCOMPARE(panel1->size(), panel1Before);
        f.tabs()->setCurrentIndex(0);
        QCOMPARE(panel1->width(), ruled("SSPanel1", &Control::followsWidth));
        QCOMPARE(panel1->height(), ruled("SSPanel1", &Control::followsHeight));
        QCOMPARE(f.grid("TDBGrid1")->height(), ruled("TDBGrid1", &Control::followsHeight));
        QCOMPARE(f.grid("TDBGrid1")->width(), ruled("TDBGrid1", &Control::followsWidth));
        QCOMPARE(f.child<QWidget>("SSTab1")->height(), ruled("SSTab1", &Control::followsHeight));
        f.tabs()->setCurrentIndex(2);
        QCOMPARE(f.picture("Picture1")->x(), ruled("Picture1", &Control::followsLeft));
        QCOMPARE(f.picture("Picture1")->x(), px(f.child<QFrame>("SSPanel3")->width() * 15 - 4200));
        // A window smaller than its panels skips the negative sizes.
        w->resize(20, 60);
        QCoreApplication::processEvents();
        QVERIFY(f.grid("TDBGrid2")->height() >= 0);
    }

    void settingsLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QList<int>>("failures");
        QTest::addColumn<bool>("translucent");
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<int>("speed");
        QTest::addColumn<bool>("showAresti");
        QTest::addColumn<bool>("followedBy");
        QTest::addColumn<int>("alpha");
        using namespace patternerror;
        QTest::newRow("example") << QByteArray(" 855, 165, 9000, 5000,True,False,-20,True,False,180\r\n")
                                 << QList<int>{} << true << false << -20 << true << false << 180;
        QTest::newRow("only place and size")
            << QByteArray(" 855, 165, 9000, 5000\r\n") << QList<int>(6, SettingsFieldMissing) << false
            << false << 0 << false << false << 0;
        QTest::newRow("empty file") << QByteArray() << QList<int>{SettingsFileEmpty} << false << false << 0
                                    << false << false << 0;
        QTest::newRow("empty first line")
            << QByteArray("\r\nrest") << QList<int>{} << false << false << 0 << false << false << 0;
        QTest::newRow("opacity 20 is raised to 50")
            << QByteArray(" 0, 0, 9000, 5000,False,False,0,False,False,20") << QList<int>{} << false << false
            << 0 << false << false << 50;
        QTest::newRow("bad fields keep their values")
            << QByteArray(" 0, 0, wide, 5000,maybe,1,fast,yes,TRUE,12x")
            << QList<int>{SettingsFieldNotNumber, SettingsFieldNotTruthValue, SettingsFieldNotNumber,
                          SettingsFieldNotTruthValue, SettingsFieldNotNumber}
            << false << true << 0 << false << true << 0;
        QTest::newRow("values the sliders refuse")
            << QByteArray(" 0, 0, 9000, 5000,False,False,120,False,False,300")
            << QList<int>{SettingsValueOutOfRange, SpeedOutOfRange} << false << false << 120 << false << false
            << 300;
        QTest::newRow("speed out of 16 bits")
            << QByteArray(" 0, 0, 9000, 5000,False,False,99999,False,False,60")
            << QList<int>{SettingsValueOutOfRange} << false << false << 0 << false << false << 60;
        QTest::newRow("negative size")
            << QByteArray(" 0, 0, -9000, 5000,False,False,0,False,False,60")
            << QList<int>{SettingsValueOutOfRange} << false << false << 0 << false << false << 60;
        QTest::newRow("extra fields ignored")
            << QByteArray(" 0, 0, 9000, 5000,False,True,5,False,True,90,junk,more") << QList<int>{} << false
            << true << 5 << false << true << 90;
    }
    void settingsLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(QList<int>, failures);
        QFETCH(bool, translucent);
        QFETCH(bool, onTop);
        QFETCH(int, speed);
        QFETCH(bool, showAresti);
        QFETCH(bool, followedBy);
        QFETCH(int, alpha);
        Fixture f;
        f.makeDatabase();
        f.dir.write(Settings, line);
        PatternWindow *w = f.open();
        QCOMPARE(f.boxNumbers(), failures);
        for (const auto &b : f.boxes.boxes) {
            QCOMPARE(b.icon, msgbox::Icon::None);
            QCOMPARE(b.title, msgbox::programTitle());
        }
        QCOMPARE(bool(f.state.patternTranslucent), translucent);
        QCOMPARE(f.child<QCheckBox>("chkTranslucentPattern")->isChecked(), translucent);
        QCOMPARE(bool(f.state.patternOnTop), onTop);
        QCOMPARE(f.child<QCheckBox>("chkPatternOnTop")->isChecked(), onTop);
        QCOMPARE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        QCOMPARE(int(f.state.speedPercent), speed);
        QCOMPARE(bool(f.state.showDiagrams), showAresti);
        QCOMPARE(f.child<QCheckBox>("chkShowArestiDiagram")->isChecked(), showAresti);
        QCOMPARE(bool(f.state.followedBy), followedBy);
        QCOMPARE(f.child<QCheckBox>("chkFollowedBy")->isChecked(), followedBy);
        QCOMPARE(int(f.state.patternAlpha), alpha);
        if (alpha >= 50 && alpha <= 255)
            QCOMPARE(f.child<QScrollBar>("HScroll2")->value(), alpha);
        if (speed >= -100 && speed <= 95)
            QCOMPARE(f.child<QScrollBar>("HScroll1")->value(), speed);
        if (translucent)
            QCOMPARE(windowAlpha(w), alpha);
        // What was read, or kept, is written back.
        f.closeWindow();
        const QStringList fields = QString::fromLatin1(f.dir.read(Settings)).trimmed().split(',');
        QCOMPARE(fields.at(6), QString::number(speed));
        QCOMPARE(fields.at(9), QString::number(alpha));
    }

    void settingsLine_placesTheWindow()
    {
        Fixture f;
        f.makeDatabase();
        const QSize screen = placement::screenSize();
        // A top edge far below the screen is pulled up; a negative left edge comes onto the screen.
        f.dir.write(Settings, QStringLiteral(" %1,-500, 9300, 5100,False,False,0,False,False,60\r\n")
                                  .arg(screen.height() + 3000)
                                  .toLatin1());
        PatternWindow *w = f.open();
        QVERIFY(f.boxes.boxes.isEmpty());
        QCOMPARE(placement::outerLeft(w), 0);
        QVERIFY(placement::outerTop(w) <= screen.height() - 10);
        QVERIFY(placement::outerTop(w) > screen.height() - 10 - 6000);
        QCOMPARE(placement::outerWidth(w), 9300);
        QCOMPARE(placement::outerHeight(w), 5100);
        f.closeWindow();
        QCOMPARE(QString::fromLatin1(f.dir.read(Settings)).split(',').mid(1, 3),
                 QStringList({" 0", " 9300", " 5100"}));
    }

    // However small a stored size, the menu bar and the status bar stay in view.
    void tinyStoredSize_data()
    {
        QTest::addColumn<QByteArray>("size");
        QTest::newRow("zero") << QByteArray("0, 0");
        QTest::newRow("30 twips") << QByteArray("30, 30");
    }
    void tinyStoredSize()
    {
        QFETCH(QByteArray, size);
        Fixture f;
        f.makeDatabase();
        f.dir.write(Settings, " 600, 600, " + size + ",False,False,0,False,False,60\r\n");
        PatternWindow *w = f.open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(f.boxes.boxes.isEmpty());
        QVERIFY(w->width() >= w->menuBar()->sizeHint().width());
        QVERIFY(w->statusBar()->isVisible());
        QVERIFY(w->statusBar()->geometry().bottom() < w->height());
        QVERIFY(w->statusBar()->y() > w->menuBar()->height());
    }

    void databaseProblems_leaveAUsableWindow_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QList<int>>("failures");
        using namespace patternerror;
        QTest::addColumn<int>("choiceFailure");
        // A failed step is reported alone, without the failures that follow from it.
        QTest::newRow("missing") << QByteArray("missing")
                                 << QList<int>{DatabaseNotFound, DatabaseNotFound, DatabaseNotFound}
                                 << int(DatabaseNotFound);
        QTest::newRow("access file") << QByteArray("jet")
                                     << QList<int>{NotADatabase, NotADatabase, NotADatabase}
                                     << int(NotADatabase);
        QTest::newRow("no tables") << QByteArray("no tables")
                                   << QList<int>{TableMissing, TableMissing, TableMissing}
                                   << int(TableMissing);
        QTest::newRow("empty pattern list") << QByteArray("empty") << QList<int>{} << 0;
        QTest::newRow("null pattern names") << QByteArray("nulls") << QList<int>{NullPatternName} << 0;
    }
    void databaseProblems_leaveAUsableWindow()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QList<int>, failures);
        QFETCH(int, choiceFailure);
        Fixture f;
        const QString path = f.dir.file(queries::DatabaseFileName);
        if (kind == "jet") {
            f.dir.write(queries::DatabaseFileName,
                        QByteArray("\0\1\0\0Standard Jet DB", 19) + QByteArray(4000, 'x'));
        } else if (kind == "no tables") {
            PatternDb db(path);
            db.exec("DROP TABLE Pattern_List");
            db.exec("DROP TABLE Picture_List");
        } else if (kind == "empty") {
            PatternDb db(path);
        } else if (kind == "nulls") {
            PatternDb db(path);
            db.addSteps({{QVariant(), 1, 5.0, "nameless", 1}, {"Named", 1, 5.0, "x", 1}});
        }
        PatternWindow *w = f.open();
        QCOMPARE(f.boxNumbers(), failures);
        for (const auto &b : f.boxes.boxes)
            QVERIFY2(b.text.contains(" - "), qPrintable(b.text));
        QCOMPARE(QFileInfo::exists(path), kind != "missing");
        const QStringList expected =
            kind == "nulls" ? QStringList{"All Patterns", "Named"} : QStringList{"All Patterns"};
        QCOMPARE(f.comboItems("Combo1"), expected);
        QCOMPARE(w->caller().steps().rowCount(), kind == "nulls" ? 2 : 0);
        // Everything still answers: choosing, starting, ticking, the options.
        f.boxes.boxes.clear();
        f.choosePattern("All Patterns", choiceFailure == 0);
        if (choiceFailure) {
            // A choice that fails says so once and puts the box back.
            QCOMPARE(f.boxNumbers(), QList<int>{choiceFailure});
            QCOMPARE(f.child<QComboBox>("Combo1")->currentText(), QString("Select Pattern or All Patterns"));
        } else {
            QVERIFY(f.boxes.boxes.isEmpty());
        }
        f.boxes.boxes.clear();
        f.type("Named");
        f.triggerMenu("mnuStartStop");
        if (kind == "nulls") {
            QVERIFY(f.boxes.boxes.isEmpty());
            QVERIFY(w->caller().engine().isCalling());
            QCOMPARE(w->caller().steps().rowCount(), 1);
        } else {
            // No pattern of that name: the box says to choose one.
            QCOMPARE(f.boxes.boxes.size(), 1);
            QCOMPARE(f.boxes.boxes.first().text,
                     QString("You Must Select a pattern in the Drop Down Box First."));
            QVERIFY(!w->caller().engine().isCalling());
        }
        w->caller().engine().tick();
        f.child<QCheckBox>("chkFollowedBy")->setChecked(true);
        f.triggerMenu("mnuReset");
        f.closeWindow();
        QVERIFY(!f.dir.read(Settings).isEmpty());
    }

    void selection_showsExactlyThatPattern()
    {
        Fixture f;
        f.makeDatabase();
        f.db->addPattern("Pilot's", 2, 5); // a name that is a prefix of another
        PatternWindow *w = f.open();
        f.choosePattern("Pilot's Warm-up");
        QCOMPARE(w->caller().steps().rowCount(), 4);
        QCOMPARE(f.grid("TDBGrid1")->model()->index(3, 3).data().toString(), QString("Landing"));
        // Choosing it again puts the current row back on the first step.
        w->caller().steps().moveNext();
        f.choosePattern("Pilot's Warm-up");
        QCOMPARE(w->caller().steps().currentRow(), 0);
        // Typing only changes the text.
        f.type("AMA Sportsman");
        QCOMPARE(w->caller().steps().rowCount(), 4);
        f.choosePattern("All Patterns");
        QCOMPARE(w->caller().steps().rowCount(), 9);
    }

    // Start/Stop with a typed (or completed) name that was not chosen: the
    // pattern named is chosen first, so the steps called are those named.
    void startStop_choosesTheTypedPatternFirst_data()
    {
        QTest::addColumn<QString>("chosenBefore");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("rows"); // -1: refused
        QTest::addColumn<QString>("firstCall");
        QTest::newRow("right after the load") << ""
                                              << "AMA Sportsman"
                                              << "AMA Sportsman" << 3 << "AMA Sportsman step 1";
        QTest::newRow("over another choice") << "Pilot's Warm-up"
                                             << "AMA Sportsman"
                                             << "AMA Sportsman" << 3 << "AMA Sportsman step 1";
        QTest::newRow("completed inline") << "Pilot's Warm-up"
                                          << "AMA"
                                          << "AMA Sportsman" << 3 << "AMA Sportsman step 1";
        QTest::newRow("the loaded pattern") << "Pilot's Warm-up"
                                            << "Pilot's Warm-up"
                                            << "Pilot's Warm-up" << 4 << "Loop";
        QTest::newRow("no such pattern") << "Pilot's Warm-up"
                                         << "Nobody's"
                                         << "Nobody's" << -1 << "";
    }
    void startStop_choosesTheTypedPatternFirst()
    {
        QFETCH(QString, chosenBefore);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, rows);
        QFETCH(QString, firstCall);
        Fixture f;
        f.makeDatabase();
        PatternWindow *w = f.open();
        if (!chosenBefore.isEmpty())
            f.choosePattern(chosenBefore);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
        f.child<QComboBox>("Combo1")->lineEdit()->setFocus();
        f.type(typed);
        auto *combo = f.child<QComboBox>("Combo1");
        QCOMPARE(combo->currentText(), shown);
        f.triggerMenu("mnuStartStop");
        if (rows < 0) {
            QCOMPARE(f.boxes.boxes.size(), 1);
            QCOMPARE(f.boxes.boxes.first().text,
                     QString("You Must Select a pattern in the Drop Down Box First."));
            QVERIFY(!w->caller().engine().isCalling());
            return;
        }
        QVERIFY(f.boxes.boxes.isEmpty());
        QVERIFY(w->caller().engine().isCalling());
        QCOMPARE(w->caller().steps().rowCount(), rows);
        QCOMPARE(f.grid("TDBGrid1")->model()->index(rows - 1, 0).data().toString(), shown);
        QCOMPARE(combo->currentText(), shown);
        QCOMPARE(combo->currentIndex(), combo->findText(shown));
        fireTimer(w->caller().tickTimer());
        QCOMPARE(f.voiceLog->spoken, QStringList{firstCall});
    }

    // Another program locks the file: every action waits for the lock once at
    // most, says once what failed, and calling follows the new schedule.
    void lockedDatabase_windowStaysUsable()
    {
        Fixture f;
        f.makeDatabase();
        PatternWindow *w = f.open();
        f.choosePattern("Pilot's Warm-up");
        auto *combo = f.child<QComboBox>("Combo1");
        auto *status = f.child<QLabel>("StatusBar1Panel1");
        QElapsedTimer clock;
        {
            OtherProgramLock lock(f.db->path(), OtherProgramLock::Exclusive);
            clock.start();
            // A choice that cannot be read is reported and the box goes back.
            f.choosePattern("AMA Sportsman", false);
            QCOMPARE(f.boxNumbers(), QList<int>{patternerror::DatabaseBusy});
            QCOMPARE(combo->currentText(), QString("Pilot's Warm-up"));
            QCOMPARE(w->caller().steps().rowCount(), 4);
            f.boxes.boxes.clear();

            // The slider's new speed is followed although it cannot be saved;
            // the bar's right part says so.
            auto *notice = f.child<ElidedLabel>("StatusBar1Notice");
            QVERIFY(notice->isHidden());
            f.child<QScrollBar>("HScroll1")->setValue(-100);
            QCOMPARE(f.child<QLabel>("Label1")->text(), QString("-100%"));
            QVERIFY(!notice->isHidden());
            QVERIFY2(notice->text().startsWith("Schedule not saved, calling follows it: "),
                     qPrintable(notice->text()));
            QVERIFY(notice->text().contains("locked by another program"));
            QVERIFY(notice->toolTip().contains(QString::number(patternerror::DatabaseBusy) + " - "));
            notice->clear();
            f.triggerMenu("mnuStartStop");
            QVERIFY(w->caller().engine().isCalling());
            QVERIFY(notice->text().startsWith("Schedule not saved, calling follows it: "));
            QVERIFY(f.boxes.boxes.isEmpty());
            fireTimer(w->caller().tickTimer());
            QVERIFY(f.voiceLog->spoken.isEmpty()); // due at second 2, not 1
            fireTimer(w->caller().tickTimer());
            QCOMPARE(f.voiceLog->spoken, QStringList{"Loop"});
            // The call takes the bar's left part; the notice stays beside it.
            QCOMPARE(status->text(), QString("Loop"));
            QVERIFY(status->toolTip().isEmpty());
            QVERIFY(!notice->isHidden());
            QVERIFY(notice->text().startsWith("Schedule not saved, calling follows it: "));
            QTRY_VERIFY2(notice->width() > 100 && status->width() > 100,
                         qPrintable(QString("%1 %2").arg(notice->width()).arg(status->width())));
            // Each of the four actions waited once; a wait per row took over 20 s.
            QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
        }
        // The next schedule that is saved takes the notice away.
        f.triggerMenu("mnuStartStop");
        f.triggerMenu("mnuStartStop");
        QVERIFY(w->caller().engine().isCalling());
        QVERIFY(f.child<ElidedLabel>("StatusBar1Notice")->isHidden());
        f.closeWindow();

        // Opening the window on a locked file waits once, and says what failed at each step.
        OtherProgramLock lock(f.db->path(), OtherProgramLock::Exclusive);
        f.boxes.boxes.clear();
        clock.restart();
        f.open();
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        using namespace patternerror;
        QCOMPARE(f.boxNumbers(), (QList<int>{DatabaseBusy, DatabaseBusy, DatabaseBusy}));
        QCOMPARE(f.comboItems("Combo1"), QStringList{"All Patterns"});
        QCOMPARE(f.child<QLabel>("Label1")->text(), QString("-100%")); // the speed saved at the close
        for (DataSource *source : {&f.w->caller().steps(), &f.w->caller().pictureList()})
            QCOMPARE(source->lockWait(), DataSource::LockWaitMs);
    }

    // A call longer than the window is cut with "…" at the window's width, not
    // in the middle of a word without a sign.
    void statusText_longCallEndsInEllipsis()
    {
        Fixture f;
        f.makeDatabase();
        PatternWindow *w = f.open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto *status = f.child<ElidedLabel>("StatusBar1Panel1");
        const QString call = QStringList(20, QStringLiteral("Humpty, two half rolls opposite up")).join(' ');
        status->setText(call);
        QCOMPARE(status->text(), call);
        QVERIFY2(status->shownText().endsWith(QChar(0x2026)), qPrintable(status->shownText()));
        QVERIFY(status->fontMetrics().horizontalAdvance(status->shownText()) <=
                status->contentsRect().width());
        status->setText("Loop");
        QCOMPARE(status->shownText(), QString("Loop"));
    }

    void calling_throughTheWindow()
    {
        Fixture f;
        f.makeDatabase();
        PatternWindow *w = f.open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        f.triggerMenu("mnuStartStop"); // prompt still shown
        QCOMPARE(f.boxes.boxes.size(), 1);
        QCOMPARE(f.boxes.boxes.first().title, QString("Select Pattern"));
        QVERIFY(!w->caller().engine().isCalling());

        f.child<QCheckBox>("chkShowArestiDiagram")->setChecked(true);
        f.child<QCheckBox>("chkFollowedBy")->setChecked(true);
        QCOMPARE(f.state.showDiagrams, true);
        QCOMPARE(f.state.followedBy, true);
        f.tabs()->setCurrentIndex(3);
        f.choosePattern("Pilot's Warm-up");
        f.triggerMenu("mnuStartStop");
        QVERIFY(w->caller().engine().isCalling());
        fireTimer(w->caller().tickTimer());
        // A pause before "Followed by" in what is said; the status bar has none.
        QCOMPARE(f.voiceLog->spoken, QStringList({"Loop<silence msec=\"300\"/> Followed by Roll"}));
        QCOMPARE(f.child<QLabel>("StatusBar1Panel1")->text(), QString("Loop Followed by Roll"));
        QVERIFY(f.tabs()->isTabVisible(1));
        QCOMPARE(f.tabs()->currentIndex(), 1);
        QVERIFY(!f.picture("Picture2")->image().isNull());
        QVERIFY(!f.picture("Picture3")->image().isNull());
        QCOMPARE(f.picture("Picture2")->size(), f.picture("Picture2")->image().size());
        // The grid follows the row due next.
        QCOMPARE(f.grid("TDBGrid1")->currentIndex().row(), 1);

        // The announce button says the step due next and stops; the
        // diagrams follow what was said.
        QTest::mouseClick(f.child<QWidget>("cmdStartTalk"), Qt::LeftButton);
        QCOMPARE(f.voiceLog->spoken.last(), QString("Roll"));
        QVERIFY(!w->caller().engine().isCalling());
        QCOMPARE(f.grid("TDBGrid1")->currentIndex().row(), 1);
        QCOMPARE(w->caller().currentDiagram().recordSource(), queries::onePicture(12));
        QCOMPARE(w->caller().nextDiagram().recordSource(), queries::onePicture(13));

        // Start again, then Start/Stop stops and hides the diagrams tab.
        f.triggerMenu("mnuStartStop");
        fireTimer(w->caller().tickTimer());
        f.triggerMenu("mnuStartStop");
        QVERIFY(!w->caller().engine().isCalling());
        QVERIFY(!f.tabs()->isTabVisible(1));
        QCOMPARE(f.tabs()->currentIndex(), 0);

        // A click into the grid chooses the row waited for.
        f.triggerMenu("mnuStartStop");
        RecordGrid *steps = f.grid("TDBGrid1");
        const QRect cell = steps->visualRect(steps->model()->index(2, 1));
        QTest::mouseClick(steps->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(w->caller().steps().currentRow(), 2);
    }

    void endOfPattern_restoresAMaximisedWindow()
    {
        Fixture f;
        f.makeDatabase();
        PatternWindow *w = f.open();
        w->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        f.child<QCheckBox>("chkShowArestiDiagram")->setChecked(true);
        f.choosePattern("Pilot's Warm-up");
        f.triggerMenu("mnuStartStop");
        fireTimer(w->caller().tickTimer()); // Loop
        QCOMPARE(f.tabs()->currentIndex(), 1);
        // Each call of the schedule brings the diagrams back to the front.
        f.tabs()->setCurrentIndex(3);
        for (int i = 1; i < 6; ++i)
            fireTimer(w->caller().tickTimer());
        QCOMPARE(f.tabs()->currentIndex(), 1); // Roll
        for (int i = 6; i < 19; ++i)
            fireTimer(w->caller().tickTimer());
        QVERIFY(w->windowState() & Qt::WindowMaximized);
        fireTimer(w->caller().tickTimer()); // Landing, the last step
        QVERIFY(!w->caller().engine().isCalling());
        QVERIFY(!(w->windowState() & Qt::WindowMaximized));
        QVERIFY(!f.tabs()->isTabVisible(1));
        QCOMPARE(w->caller().steps().currentRow(), 0);
    }

    void speedSlider()
    {
        Fixture f;
        f.makeDatabase();
        PatternWindow *w = f.open();
        auto *slider = f.child<QScrollBar>("HScroll1");
        f.choosePattern("Pilot's Warm-up");
        f.triggerMenu("mnuStartStop");
        f.triggerMenu("mnuStartStop");
        // Dragging shows the value; the rows are rescaled when the thumb is released.
        slider->setSliderDown(true);
        slider->setSliderPosition(20);
        QCOMPARE(f.child<QLabel>("Label1")->text(), QString("20%"));
        QCOMPARE(f.state.speedPercent, qint16(0));
        QCOMPARE(f.db->column("Var_Start_Sec", "Pattern='Pilot''s Warm-up'").at(1).toDouble(), 6.0);
        slider->setSliderDown(false);
        QCOMPARE(slider->value(), 20);
        QCOMPARE(f.state.speedPercent, qint16(20));
        QCOMPARE(f.db->column("Var_Start_Sec", "Pattern='Pilot''s Warm-up'").at(1).toDouble(), 4.0);
        slider->triggerAction(QAbstractSlider::SliderPageStepSub);
        QCOMPARE(f.child<QLabel>("Label1")->text(), QString("10%"));
        QCOMPARE(f.db->column("Var_Start_Sec", "Pattern='Pilot''s Warm-up'").at(3).toDouble(), 17.0);
        Q_UNUSED(w);
    }

    void translucencyAndOnTop()
    {
        Fixture f;
        f.makeDatabase();
        PatternWindow *w = f.open();
        auto *check = f.child<QCheckBox>("chkTranslucentPattern");
        auto *slider = f.child<QScrollBar>("HScroll2");
        // The slider does nothing while translucency is off.
        slider->setValue(200);
        QCOMPARE(f.state.patternAlpha, qint16(0));
        QCOMPARE(windowAlpha(w), 255);
        // Ticking it with an opacity below 50 starts at 100.
        check->setChecked(true);
        QCOMPARE(slider->value(), 100);
        QCOMPARE(f.state.patternAlpha, qint16(100));
        QCOMPARE(windowAlpha(w), 100);
        slider->setValue(180);
        QCOMPARE(windowAlpha(w), 180);
        QCOMPARE(f.state.patternAlpha, qint16(180));
        // Clearing makes the window opaque and keeps the opacity for later.
        check->setChecked(false);
        QCOMPARE(windowAlpha(w), 255);
        QCOMPARE(f.state.patternAlpha, qint16(180));
        slider->setValue(60);
        check->setChecked(true);
        QCOMPARE(windowAlpha(w), 180);

        auto *top = f.child<QCheckBox>("chkPatternOnTop");
        top->setChecked(true);
        QCOMPARE(f.state.patternOnTop, true);
        QVERIFY(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        top->setChecked(false);
        QVERIFY(!w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        f.closeWindow();
        QVERIFY(f.dir.read(Settings).trimmed().endsWith(",True,False,0,False,False,180"));
    }

    // Where the desktop keeps no window on top and draws none translucent, the
    // Form Settings tab shows both options unticked and greyed with a line
    // that says why, and the file keeps the stored choices.
    void effectsTheDesktopLacks_greyedWithWhy()
    {
        setWindowEffectSupportForTesting(WindowEffectSupport{false, false, QStringLiteral("Not here.")});
        const auto restore = qScopeGuard([] { setWindowEffectSupportForTesting(std::nullopt); });
        Fixture f;
        f.makeDatabase();
        f.dir.write(Settings, " 600, 600, 9300, 5100,True,True,0,False,False,120\r\n");
        f.open();
        for (const char *name : {"chkTranslucentPattern", "chkPatternOnTop"}) {
            QVERIFY2(!f.child<QCheckBox>(name)->isChecked(), name);
            QVERIFY2(!f.child<QCheckBox>(name)->isEnabled(), name);
        }
        QVERIFY(!f.child<QScrollBar>("HScroll2")->isEnabled());
        auto *note = f.child<QLabel>("lblWindowEffects");
        QVERIFY(!note->isHidden());
        QCOMPARE(note->text(), QStringLiteral("Not here."));
        QVERIFY(note->parentWidget()->rect().contains(note->geometry()));
        QVERIFY(f.state.patternOnTop);
        f.closeWindow();
        QVERIFY(f.dir.read(Settings).trimmed().endsWith(",True,True,0,False,False,120"));
    }

    void exitAndClose_patternFormOpen()
    {
        for (bool viaExit : {true, false}) {
            Fixture f;
            f.makeDatabase();
            f.state.patternWindowOpen = true;
            QWidget timer;
            f.windows.timer = &timer;
            PatternWindow *w = f.open();
            QSignalSpy destroyed(w, &QObject::destroyed);
            if (viaExit)
                f.triggerMenu("mnuExit");
            else
                w->close();
            QTRY_VERIFY(!f.w);
            QCOMPARE(f.state.patternWindowOpen, !viaExit);
            QVERIFY(!f.dir.read(Settings).isEmpty());
        }
    }

    // The window opens with the pattern chosen last, and asks for the board
    // when it was open; what it remembers is written when it closes.
    void callerPreferences_keptAcrossOpenings()
    {
        Fixture f;
        f.makeDatabase();
        f.dir.write(callerpreferences::FileName,
                    "[Caller]\r\nLastPattern=AMA Sportsman\r\nBoardOpen=true\r\n");
        int boardAsked = 0;
        f.open([&boardAsked](PatternWindow &w) {
            QObject::connect(&w, &PatternWindow::callBoardRequested, [&boardAsked] { ++boardAsked; });
        });
        QCOMPARE(boardAsked, 1);
        QCOMPARE(f.w->patternChoice(), QStringLiteral("AMA Sportsman"));
        QCOMPARE(f.w->caller().loadedChoice(), QStringLiteral("AMA Sportsman"));
        QCOMPARE(f.w->caller().steps().rowCount(), 3);

        f.choosePattern(QStringLiteral("Pilot's Warm-up"));
        f.w->preferences().boardOpen = false; // the board closed
        f.closeWindow();
        const QByteArray written = f.dir.read(callerpreferences::FileName);
        QVERIFY2(written.contains("LastPattern=Pilot's Warm-up"), written.constData());
        QVERIFY2(written.contains("BoardOpen=false"), written.constData());

        // A pattern no longer listed is not chosen.
        f.dir.write(callerpreferences::FileName, "[Caller]\r\nLastPattern=Gone\r\n");
        boardAsked = 0;
        f.open([&boardAsked](PatternWindow &w) {
            QObject::connect(&w, &PatternWindow::callBoardRequested, [&boardAsked] { ++boardAsked; });
        });
        QCOMPARE(boardAsked, 0);
        QCOMPARE(f.w->patternChoice(), selection::Prompt);
        QVERIFY(f.w->caller().loadedChoice().isEmpty());
        QVERIFY(f.boxes.boxes.isEmpty());
    }

    void signalsForAboutAndHelp()
    {
        Fixture f;
        f.makeDatabase();
        PatternWindow *w = f.open();
        QSignalSpy about(w, &PatternWindow::aboutRequested);
        QSignalSpy help(w, &PatternWindow::helpRequested);
        f.triggerMenu("mnuAbout");
        f.triggerMenu("mnuHelp");
        QCOMPARE(about.count(), 1);
        QCOMPARE(help.count(), 1);
        QCOMPARE(f.child<QAction>("mnuExit")->text(), QString("E&xit"));
    }

    // "Draw Diagram..." sits before "Controls..." and asks for the diagram
    // the window shows: the selected step's, or the picture list's row.
    void drawDiagramMenu()
    {
        Fixture f;
        f.makeDatabase();
        PatternWindow *w = f.open();
        QStringList items;
        for (QAction *a : f.child<QMenu>("mnuFile")->actions())
            items << a->text();
        QCOMPARE(items,
                 QStringList({"About", "Call Board...", "Draw Diagram...", "Export Pattern...",
                              "Import Pattern...", "Export Steps as CSV...", "Import Steps from CSV...",
                              "Import Se&quence...", "Import Sequence &Link...", "Controls...", "E&xit"}));
        QSignalSpy asked(w, &PatternWindow::drawDiagramRequested);
        f.child<QAction>("mnuDrawDiagram")->trigger();
        w->caller().pictureList().moveTo(2);
        f.child<TabControl>("SSTab1")->setCurrentIndex(2);
        f.child<QAction>("mnuDrawDiagram")->trigger();
        QCOMPARE(asked.count(), 2);
        QCOMPARE(asked.at(0).at(0).toInt(), 21); // the first step, AMA Sportsman's
        QCOMPARE(asked.at(1).at(0).toInt(), 13);
    }

    void initializeSpeech_data()
    {
        QTest::addColumn<QStringList>("voices");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QList<int>>("voiceCalls");
        QTest::newRow("three voices")
            << QStringList{"A", "B", "C"} << true << QStringList{"A", "B"} << 0 << QList<int>{0};
        QTest::newRow("LH Michael first") << QStringList{"LH Michael", "B", "C"} << true
                                          << QStringList{"LH Michael", "B"} << 1 << QList<int>{0, 1};
        QTest::newRow("LH Michael alone")
            << QStringList{"LH Michael", "B"} << true << QStringList{"LH Michael"} << 0 << QList<int>{0};
        QTest::newRow("English (US) preferred")
            << QStringList{"English", "German", "English (America)", "Zulu"} << true
            << QStringList{"English", "German", "English (America)"} << 2 << QList<int>{0, 2};
        QTest::newRow("one voice") << QStringList{"Only"} << true << QStringList{} << -1 << QList<int>{};
        QTest::newRow("no speech engine")
            << QStringList{"A", "B"} << false << QStringList{} << -1 << QList<int>{};
    }
    void initializeSpeech()
    {
        QFETCH(QStringList, voices);
        QFETCH(bool, available);
        QFETCH(QStringList, listed);
        QFETCH(int, selected);
        QFETCH(QList<int>, voiceCalls);
        Fixture f;
        f.makeDatabase();
        f.voices = voices;
        f.voiceAvailable = available;
        PatternWindow *w = f.open();
        QCOMPARE(f.comboItems("cmbVC"), listed);
        QCOMPARE(f.child<QComboBox>("cmbVC")->currentIndex(), selected);
        QCOMPARE(f.comboItems("cmbFC"),
                 QStringList({"16kHz16BitMono", "16kHz16BitStereo", "22kHz16BitMono", "22kHz16BitStereo"}));
        auto *formats = f.child<QComboBox>("cmbFC");
        QCOMPARE(formats->currentIndex(), 3);
        QCOMPARE(formats->itemData(0).toInt(), int(speechformats::Mono16kHz));
        QCOMPARE(formats->itemData(2).toInt(), int(speechformats::Mono22kHz));
        QCOMPARE(w->caller().voice() != nullptr, available);
        if (!available)
            return;
        QCOMPARE(f.voiceLog->selectedVoices, voiceCalls);
        QCOMPARE(f.voiceLog->formats, QList<int>{speechformats::Stereo22kHz});
        formats->setCurrentIndex(0);
        QCOMPARE(f.voiceLog->formats, (QList<int>{speechformats::Stereo22kHz, speechformats::Mono16kHz}));
        if (listed.size() > 1) {
            f.child<QComboBox>("cmbVC")->setCurrentIndex(listed.size() - 1 == selected ? 0
                                                                                       : listed.size() - 1);
            QCOMPARE(f.voiceLog->selectedVoices.size(), voiceCalls.size() + 1);
        }
    }

    // The speaker the user chose and both volumes are kept across openings;
    // the program's own starting choice is not written down as the user's.
    void speakerAndVolumesAreRemembered()
    {
        Fixture f;
        f.makeDatabase();
        f.voices = {QStringLiteral("English"), QStringLiteral("English (America)"), QStringLiteral("German"),
                    QStringLiteral("Last")};
        PatternWindow *w = f.open();
        QSignalSpy beep(w, &PatternWindow::beepVolumeChanged);
        auto *speakers = f.child<QComboBox>("cmbVC");
        QCOMPARE(speakers->currentIndex(), 1);
        QVERIFY(w->preferences().speaker.isEmpty());
        speakers->setCurrentIndex(2);
        emit speakers->activated(2); // as a click does
        f.child<QScrollBar>("sldVoiceVolume")->setValue(60);
        f.child<QScrollBar>("sldBeepVolume")->setValue(35);
        QCOMPARE(f.voiceLog->volumes.last(), 60);
        QCOMPARE(beep.last().at(0).toInt(), 35);
        f.closeWindow();
        QTRY_VERIFY(!f.w);

        w = f.open();
        QCOMPARE(f.child<QComboBox>("cmbVC")->currentText(), QStringLiteral("German"));
        QCOMPARE(f.voiceLog->selectedVoices.last(), 2);
        QCOMPARE(f.child<QScrollBar>("sldVoiceVolume")->value(), 60);
        QCOMPARE(f.voiceLog->volumes.last(), 60);
        QCOMPARE(f.child<QScrollBar>("sldBeepVolume")->value(), 35);
        QCOMPARE(w->preferences().beepVolume, 35);
    }

    void noVoiceFactory_windowStillWorks()
    {
        Fixture f;
        f.makeDatabase();
        f.noVoiceFactory = true;
        PatternWindow *w = f.open();
        QVERIFY(!w->caller().voice());
        QCOMPARE(f.child<QComboBox>("cmbFC")->count(), 4);
        w->caller().engine().startStopCalling(0);
        fireTimer(w->caller().tickTimer());
        QVERIFY(!f.child<QLabel>("StatusBar1Panel1")->text().isEmpty());
    }

    void longStatusText_doesNotWidenTheWindow()
    {
        Fixture f;
        f.makeDatabase();
        f.db->addSteps({{"Long", 1, 5.0, QString("Rolling circle <emph>with</emph> ").repeated(300), 1}});
        PatternWindow *w = f.open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const int width = w->width();
        f.choosePattern("Long");
        f.triggerMenu("mnuStartStop");
        fireTimer(w->caller().tickTimer());
        QCoreApplication::processEvents();
        QCOMPARE(w->width(), width);
        QCOMPARE(f.child<QLabel>("StatusBar1Panel1")->textFormat(), Qt::PlainText);
    }

    // A duration below 0 is refused with a message saying why; 0, a fraction
    // and an empty cell are taken.
    void gridDuration_refusesBelowZero_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("refused");
        QTest::newRow("-10") << "-10" << QVariant(10.0) << true;
        QTest::newRow("-0.5") << "-0.5" << QVariant(10.0) << true;
        QTest::newRow("0") << "0" << QVariant(0.0) << false;
        QTest::newRow("2.5") << "2.5" << QVariant(2.5) << false;
        QTest::newRow("empty") << "" << QVariant() << false;
    }
    void gridDuration_refusesBelowZero()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QFETCH(bool, refused);
        Fixture f;
        f.makeDatabase();
        PatternWindow *w = f.open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        RecordGrid *grid = f.grid("TDBGrid1");
        // The first row is "AMA Sportsman" step 1, of 10 seconds.
        const QModelIndex cell = grid->model()->index(0, 2);
        QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QString("Duration Seconds"));
        QLineEdit *editor = f.openCell(cell);
        QVERIFY(editor);
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!grid->indexWidget(cell)); // the grid saves the cell when the editor closes
        const QVariant inFile = f.db->column("Duration", "Pattern='AMA Sportsman' AND Step=1").value(0);
        QCOMPARE(inFile.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(inFile.toDouble(), stored.toDouble());
        QCOMPARE(f.boxes.boxes.size(), refused ? 1 : 0);
        if (refused) {
            QVERIFY2(f.boxes.boxes.first().text.contains("cannot be below 0 seconds"),
                     qPrintable(f.boxes.boxes.first().text));
            QVERIFY(f.boxes.boxes.first().text.contains(typed));
            QCOMPARE(cell.data().toString(), QString("10"));
        }
    }

    // A spoken text of a megabyte is kept whole, but the grid, the status bar
    // and its tool tip lay out only its beginning (laying out all of it held
    // the window for seconds at every call).
    void megabyteText_isLaidOutOnlyInPart()
    {
        Fixture f;
        f.makeDatabase();
        const QString text = QString("Loop with a half roll on top, ").repeated(35000);
        f.db->addSteps({{"Long", 1, 5.0, text, 11}});
        PatternWindow *w = f.open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        f.choosePattern("Long");
        RecordGrid *grid = f.grid("TDBGrid1");
        const QModelIndex cell = grid->model()->index(0, 3);
        QCOMPARE(cell.data().toString(), text);
        QStyleOptionViewItem option;
        option.initFrom(grid);
        const int shortWidth = grid->fontMetrics().horizontalAdvance(text.left(1001));
        QVERIFY2(grid->itemDelegate()->sizeHint(option, cell).width() < 2 * shortWidth,
                 qPrintable(QString::number(grid->itemDelegate()->sizeHint(option, cell).width())));

        f.triggerMenu("mnuStartStop");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is spoken only up to character"));
        fireTimer(w->caller().tickTimer());
        auto *status = f.child<ElidedLabel>("StatusBar1Panel1");
        QCOMPARE(status->text(), text);
        QVERIFY(status->shownText().endsWith(QChar(0x2026)));
        const int measured =
            status->fontMetrics().horizontalAdvance(text.left(ElidedLabel::MeasuredChars + 1));
        QVERIFY2(status->sizeHint().width() < measured + 50,
                 qPrintable(QString::number(status->sizeHint().width())));
        QVERIFY(status->minimumSizeHint().width() < 100);
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), status->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(status, &help);
        QVERIFY(QToolTip::text().size() <= ElidedLabel::MeasuredChars + 1);
        QVERIFY(text.startsWith(QToolTip::text().chopped(1)));
        QToolTip::hideText();
    }

    // "Mirror Diagrams" on the "Aresti Diagrams" tab mirrors every picture
    // box as it paints, leaves the pictures as stored, and is remembered.
    void mirrorDiagrams_keptInTheCallerFile()
    {
        Fixture f;
        PatternDb &db = f.CallerRig::makeDatabase();
        const QByteArray stored = diagramBytes(QStringLiteral("Loop"), 11, QSize(200, 150));
        db.addPicture(11, QStringLiteral("Loop"), stored);
        PatternWindow *w = f.open();
        f.show();
        f.tabs()->setCurrentIndex(patternlayout::DiagramsPage);
        PictureBox *library = f.picture("Picture1");
        QTRY_VERIFY(!library->image().isNull());
        const QSize fit = library->image().size().boundedTo(library->size());
        const QImage plain = library->grab().toImage().copy(QRect(QPoint(0, 0), fit));

        auto *option = f.child<QCheckBox>("chkMirrorDiagrams");
        QCOMPARE(option->text(), QStringLiteral("Mirror Diagrams"));
        QSignalSpy changed(w, &PatternWindow::mirrorDiagramsChanged);
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
        QCOMPARE(changed.size(), 1);
        QVERIFY(w->preferences().mirrorDiagrams);
        for (const char *box : {"Picture1", "Picture2", "Picture3"})
            QVERIFY2(f.picture(box)->isMirrored(), box);
        const QImage shown = library->grab().toImage().copy(QRect(QPoint(0, 0), fit));
        QVERIFY(shown != plain);
        QCOMPARE(shown, plain.mirrored(true, false));
        QCOMPARE(library->image(), QImage::fromData(stored).convertToFormat(library->image().format()));

        f.closeWindow();
        QVERIFY(f.dir.read(callerpreferences::FileName).contains("MirrorDiagrams=true"));
        // The next opening draws them mirrored again; the board is told through the window.
        w = f.open();
        QVERIFY(f.child<QCheckBox>("chkMirrorDiagrams")->isChecked());
        QVERIFY(f.picture("Picture2")->isMirrored());
        w->setMirrorDiagrams(false);
        QVERIFY(!f.picture("Picture1")->isMirrored());
        QVERIFY(!w->preferences().mirrorDiagrams);
    }

    void gridEdits_areSavedAtOnce_andOnClose()
    {
        Fixture f;
        f.makeDatabase();
        PatternWindow *w = f.open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The first row is "AMA Sportsman" step 1.
        QLineEdit *editor = f.openCell(f.grid("TDBGrid1")->model()->index(0, 3));
        QVERIFY(editor);
        editor->setText("Takeoff");
        // Closing the window while the cell is open still saves it.
        f.closeWindow();
        QCOMPARE(f.db->column("Text_Spoken", "Pattern='AMA Sportsman' AND Step=1"),
                 QVariantList({"Takeoff"}));

        // Deleting rows asks first; No keeps them.
        PatternWindow *again = f.open();
        RecordGrid *grid2 = f.grid("TDBGrid1");
        grid2->selectRow(0);
        f.boxes.answers = {msgbox::Answer::No};
        QTest::keyClick(grid2, Qt::Key_Delete);
        QCOMPARE(f.boxes.boxes.size(), 1);
        QCOMPARE(f.db->column("Pattern").size(), 7);
        f.boxes.answers = {msgbox::Answer::Yes};
        QTest::keyClick(grid2, Qt::Key_Delete);
        QCOMPARE(f.db->column("Pattern").size(), 6);
        // The picture grid cannot delete rows.
        f.grid("TDBGrid2")->selectRow(0);
        QTest::keyClick(f.grid("TDBGrid2"), Qt::Key_Delete);
        QCOMPARE(again->caller().pictureList().rowCount(), 4);
        QVERIFY(!f.grid("TDBGrid2")->horizontalHeader()->sectionsMovable());
        QVERIFY(f.grid("TDBGrid1")->horizontalHeader()->sectionsMovable());
        QCOMPARE(again->loadPictureButton()->toolTip(), QString(" Load Picture From File "));
    }
};

QTEST_MAIN(TestPatternWindow)
#include "tst_patternwindow.moc"
