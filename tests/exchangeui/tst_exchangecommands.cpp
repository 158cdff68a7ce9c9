/*
 * Runs the pattern exchange commands end to end: a test puts a database into a temporary program
 * folder, opens a pattern window on it and triggers menu actions by object name. File choosers and
 * message boxes are answered from lists filled beforehand, and what they were asked is recorded. A
 * command may go on after its menu action returns, so tests wait for the commandEnded signal
 * before they look at the boxes, the combo box entries or the database. Where nothing may change,
 * the whole database file is compared byte for byte with a copy read before the command.
 */
#include "accessfixture.h"
#include "core/monotonicticker.h"
#include "core/programfolder.h"
#include "exchange/accessconversion.h"
#include "exchange/conversionprocess.h"
#include "exchangeui/accessoffer.h"
#include "exchangeui/busywork.h"
#include "exchangeui/exchangecommands.h"
#include "exchangeui/filedialogs.h"
#include "fakewindows.h"
#include "pattern/patternwindow.h"
#include "patterncore/callingengine.h"
#include "patterncore/patterncaller.h"
#include "patterncore/patternqueries.h"
#include "patternfixture.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::core;
using namespace vantoro::exchangeui;
using namespace vantoro::pattern;
using namespace vantoro::patterncore;
using namespace vantoro::winsvc;
using namespace vantoro::test;

namespace {

/// The caller window over a fixture database, with the exchange commands
/// wired as the program wires them; dialogs and boxes are answered here.
struct Fixture {
    // Declared first and so destroyed last: the database object and the other members that may use
    // files in this folder are gone before it.
    TempProgramFolder dir;
    MessageBoxRecorder boxes;
    AppState state;
    FakeWindows windows;
    // Stays null when the fixture is built from an Access file, so tests that pass one must not
    // use it.
    std::unique_ptr<PatternDb> db;
    QPointer<PatternWindow> w;
    ExchangeCommands *commands = nullptr;
    QList<exchangedialogs::Request> dialogs;
    // Paths for the file chooser, taken from the front, one per dialog. When the list is empty the
    // chooser returns an empty string, which stands for a cancelled dialog.
    QStringList chosenFiles;

    /// `accessFile`: the program folder holds an Access pattern list instead of a database.
    explicit Fixture(const QByteArray &accessFile = QByteArray(), QList<msgbox::Answer> answers = {})
    {
        // Must be set before the window loads, because loading an Access file raises the
        // conversion question while this constructor is still running.
        boxes.answers = answers;
        exchange::ConversionProcess::setProgram(QStringLiteral(VANTORO_CONVERT_PROGRAM));
        // Either the given bytes are stored under the database's name, or a real database is made
        // with the warm-up steps and pictures 11 to 14, the numbers that the export test later
        // expects in the copied pattern.
        if (!accessFile.isEmpty()) {
            dir.write(queries::DatabaseFileName, accessFile);
        } else {
            db = std::make_unique<PatternDb>(dir.file(queries::DatabaseFileName));
            db->addSteps(warmUpSteps());
            for (int id = 11; id <= 14; ++id)
                db->addPicture(id, QStringLiteral("figure %1").arg(id),
                               diagramBytes(QString::number(id), id % 3));
        }
        // The handler is global and captures this fixture, so the destructor has to take it out
        // again. Requests are recorded even when no path is left to return.
        exchangedialogs::setHandler([this](const exchangedialogs::Request &r) {
            dialogs << r;
            return chosenFiles.isEmpty() ? QString() : chosenFiles.takeFirst();
        });
        w = new PatternWindow(state, windows, [] { return std::make_unique<FakeVoice>(); });
        // Waiting for a command runs the event loop. With the timer stopped, no tick can reach the
        // caller in the meantime.
        w->caller().tickTimer()->stop();
        windows.pattern = w;
        // The commands reach the window through these callbacks alone for the choice, the calling
        // state and the reload. They are evaluated when a command needs them, so they see the
        // state at that moment and not the one at construction.
        ExchangeCommands::Parts parts;
        parts.window = w;
        parts.databasePath = ProgramFolder::file(queries::DatabaseFileName);
        parts.chosenPattern = [this] { return w->caller().loadedChoice(); };
        parts.isCalling = [this] { return w->caller().engine().isCalling(); };
        parts.reload = [this] { w->reloadDatabase(); };
        commands = new ExchangeCommands(parts, w);
        QObject::connect(w, &PatternWindow::exportPatternRequested, commands,
                         &ExchangeCommands::exportPattern);
        QObject::connect(w, &PatternWindow::importPatternRequested, commands,
                         &ExchangeCommands::importPattern);
        QObject::connect(w, &PatternWindow::exportStepsRequested, commands, &ExchangeCommands::exportSteps);
        QObject::connect(w, &PatternWindow::importStepsRequested, commands, &ExchangeCommands::importSteps);
        // Has to be connected before load(). Sender and receiver live in the same thread, so the
        // slot runs inside the signal: a conversion is complete, and the new file in place, before
        // the window goes on to open the path.
        QObject::connect(w, &PatternWindow::databaseAboutToOpen, w,
                         [this](const QString &path) { offerAccessConversion(w, path); });
        w->load();
        // Boxes from an ordinary start would upset the counts in the tests. With an Access file
        // they are kept, since they are what those tests examine.
        if (accessFile.isEmpty())
            boxes.boxes.clear();
    }
    ~Fixture()
    {
        // The window goes first, while the members and the handler that its callbacks refer to
        // still exist. The pointer is a QPointer, so a window that has already been destroyed
        // makes this a delete of null.
        delete w;
        exchangedialogs::setHandler({});
    }

    void trigger(const char *name)
    {
        // The action is found by object name, not by caption. A wrong name aborts the whole test
        // program through qFatal, as no later check would mean anything.
        QAction *a = w->findChild<QAction *>(QString::fromLatin1(name));
        if (!a)
            qFatal("no action %s", name);
        a->trigger();
    }

    /// Triggers the command and waits until it has ended, every box answered.
    bool run(const char *name, int timeoutMs = 30000)
    {
        // The spy is set up before the trigger, so a command that ends at once, such as one whose
        // dialog is cancelled, is counted too. Made afterwards, it would miss that signal and the
        // wait would run into its timeout.
        QSignalSpy ended(commands, &ExchangeCommands::commandEnded);
        trigger(name);
        return QTest::qWaitFor([&] { return !ended.isEmpty(); }, timeoutMs);
    }

    QStringList patternChoices() const
    {
        // Without the combo box the result is an empty list, which then fails in the comparison of
        // the calling test instead of crashing here.
        auto *c = w->findChild<QComboBox *>(QStringLiteral("Combo1"));
        QStringList out;
        for (int i = 0; c && i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
};

} // namespace

// Qt Test runs the private slots in this order, and a slot once per row of the slot with the same
// name and the ending _data. The tests share no state, as those that need a window build their own
// fixture.
class TestExchangeCommands : public QObject
{
    Q_OBJECT

private slots:
    void menuItemsBeforeControls();
    void exportAndImportAPattern_data();
    void exportAndImportAPattern();
    void badFileChangesNothing();
    void badCsvLinesAreListed();
    void cancelledDialogsDoNothing();
    void lockedDatabaseIsReported();
    void cancelledImportStoresNothing();
    void reportListsTwentyNames_data();
    void reportListsTwentyNames();
    void manyBadLinesListedUpToTwenty();
    void manyClashesAskedOnceForAll_data();
    void manyClashesAskedOnceForAll();
    void importedNamesShownAsPlainText();
    void listedNames_data();
    void listedNames();
    void accessPatternListConvertedOnYes();
    void accessPatternListUntouchedOnNo();
};

void TestExchangeCommands::menuItemsBeforeControls()
{
    Fixture f;
    QMenu *file = f.w->findChild<QMenu *>(QStringLiteral("mnuFile"));
    QVERIFY(file);
    QStringList captions;
    for (QAction *a : file->actions())
        captions << a->text();
    const qsizetype controls = captions.indexOf(QStringLiteral("Controls..."));
    // Also catches a missing entry, for which indexOf gives -1. The six captions directly before
    // it are then cut out with mid, so an item put between them or in another order fails the
    // test. Ampersands belong to the text.
    QVERIFY(controls >= 6);
    QCOMPARE(captions.mid(controls - 6, 6),
             (QStringList{"Export Pattern...", "Import Pattern...", "Export Steps as CSV...",
                          "Import Steps from CSV...", "Import Se&quence...", "Import Sequence &Link..."}));
}

void TestExchangeCommands::exportAndImportAPattern_data()
{
    QTest::addColumn<bool>("asCsv");
    QTest::newRow("exchange file") << false;
    QTest::newRow("csv") << true;
}

// Exports a pattern, then imports the same file into the same database, so that the name is sure
// to clash. Answering "Keep both" must give a second pattern with a number added, using the same
// pictures as the first.
void TestExchangeCommands::exportAndImportAPattern()
{
    QFETCH(bool, asCsv);
    Fixture f;
    const QString name = QStringLiteral("Pilot's Warm-up");
    QVERIFY(f.w->caller().choosePattern(name));
    const QString path =
        f.dir.file(asCsv ? QStringLiteral("warm-up.csv") : QStringLiteral("warm-up.vantoro-pattern"));
    f.chosenFiles << path;
    QVERIFY(f.run(asCsv ? "mnuExportSteps" : "mnuExportPattern"));
    QCOMPARE(f.dialogs.size(), 1);
    QVERIFY(f.dialogs.first().save);
    // Just the end is compared, so the suggestion may carry a folder in front of the name.
    QVERIFY(f.dialogs.first().fileName.endsWith(
        name + (asCsv ? QStringLiteral(".csv") : QStringLiteral(".vantoro-pattern"))));
    // A CSV file carries the steps without the diagrams, so its report lacks the part about them:
    // "with 4 steps exported" against "with 4 steps and 4 diagrams exported".
    QCOMPARE(f.boxes.texts(),
             QStringList{QStringLiteral("Pattern \"%1\" with 4 steps%2 exported to \"%3\".")
                             .arg(name, asCsv ? QString() : QStringLiteral(" and 4 diagrams"), path)});
    QVERIFY(QFileInfo::exists(path));

    // The same file back in: the name is taken, the user keeps both.
    f.boxes.boxes.clear();
    // The box relabels its standard buttons as Replace, Keep both and Cancel, so No is the answer
    // for "Keep both".
    f.boxes.answers << msgbox::Answer::No;
    f.chosenFiles << path;
    QVERIFY(f.run(asCsv ? "mnuImportSteps" : "mnuImportPattern"));
    // One question about the taken name, then one report.
    QCOMPARE(f.boxes.boxes.size(), 2);
    const msgbox::Request &question = f.boxes.boxes.first();
    QCOMPARE(question.buttons, msgbox::Buttons::YesNoCancel);
    QCOMPARE(question.buttonTexts, (QStringList{"Replace", "Keep both", "Cancel"}));
    QVERIFY(question.text.contains(QStringLiteral("\"%1\" exists already").arg(name)));
    // The four diagrams in the exchange file are in the database already, so they are recognised
    // and none is added: 0 added, 4 already there.
    QCOMPARE(f.boxes.boxes.at(1).text,
             QStringLiteral("Imported 1 pattern with 4 steps: \"%1 (2)\".%2")
                 .arg(name, asCsv ? QString() : QStringLiteral("\nDiagrams: 0 added, 4 already there.")));
    QVERIFY(f.patternChoices().contains(name + QStringLiteral(" (2)")));
    // The apostrophe is doubled because the filter is SQL text, where '' inside a literal stands
    // for a single one.
    QCOMPARE(f.db->column(QStringLiteral("Picture_Num"), QStringLiteral("Pattern = 'Pilot''s Warm-up (2)'")),
             (QVariantList{11, 12, 13, 14}));
}

// A file with an error must be refused as a whole, with the place named by line, column and path
// inside the JSON.
void TestExchangeCommands::badFileChangesNothing()
{
    Fixture f;
    f.dir.write(
        QStringLiteral("bad.vantoro-pattern"),
        R"({"format":"vantoro-pattern","version":1,"patterns":[{"name":"A","steps":[{"duration":"x"}]}]})");
    // Read after the fixture has settled, as opening the window may itself write to the file.
    const QByteArray before = f.dir.read(queries::DatabaseFileName);
    f.chosenFiles << f.dir.file(QStringLiteral("bad.vantoro-pattern"));
    QVERIFY(f.run("mnuImportPattern"));
    QCOMPARE(f.boxes.boxes.size(), 1);
    QCOMPARE(f.boxes.boxes.first().icon, msgbox::Icon::Exclamation);
    // Columns count from 1: the text up to and including "duration": is 85 characters long, so the
    // faulty value begins at column 86, with its opening quote.
    QVERIFY2(f.boxes.texts().first().contains(
                 QStringLiteral("line 1, column 86 (patterns[0].steps[0].duration): a number or null is "
                                "expected.\nNothing was changed.")),
             qPrintable(f.boxes.texts().first()));
    QCOMPARE(f.dir.read(queries::DatabaseFileName), before);
}

void TestExchangeCommands::badCsvLinesAreListed()
{
    Fixture f;
    f.dir.write(
        QStringLiteral("bad.csv"),
        "\xEF\xBB\xBFPattern,Step,Duration,Text_Spoken,Picture_Num\r\nA,1,x,Loop,1\r\nA,2,3,Roll\r\n");
    f.chosenFiles << f.dir.file(QStringLiteral("bad.csv"));
    QVERIFY(f.run("mnuImportSteps"));
    QCOMPARE(f.boxes.boxes.size(), 1);
    const QString text = f.boxes.texts().first();
    // Both faults are expected in a single box, so the check has to carry on after the first bad
    // line.
    QVERIFY2(text.contains(QStringLiteral("line 2, column 3 (Duration): \"x\" is not a number\n"
                                          "line 3, column 5 (Picture_Num): 4 fields, where 5 are expected\n"
                                          "Nothing was changed.")),
             qPrintable(text));
}

void TestExchangeCommands::cancelledDialogsDoNothing()
{
    Fixture f;
    // No path is queued, so the chooser returns an empty string four times. That run() succeeds
    // shows that a cancelled command signals its end as well; waiting code depends on that.
    QVERIFY(f.run("mnuExportPattern"));
    QVERIFY(f.run("mnuImportPattern"));
    QVERIFY(f.run("mnuExportSteps"));
    QVERIFY(f.run("mnuImportSteps"));
    QCOMPARE(f.dialogs.size(), 4);
    QVERIFY(f.boxes.boxes.isEmpty());
}

void TestExchangeCommands::lockedDatabaseIsReported()
{
    Fixture f;
    f.dir.write(QStringLiteral("new.csv"),
                "Pattern,Step,Duration,Text_Spoken,Picture_Num\r\nNew,1,2,Loop,11\r\n");
    const QByteArray before = f.dir.read(queries::DatabaseFileName);
    f.chosenFiles << f.dir.file(QStringLiteral("new.csv"));
    {
        // The lock is taken after the window has opened the database and given back at the end of
        // the block, before the file is read for the comparison.
        OtherProgramLock lock(f.dir.file(queries::DatabaseFileName), OtherProgramLock::Exclusive);
        QVERIFY(f.run("mnuImportSteps"));
    }
    QCOMPARE(f.boxes.texts(),
             QStringList{
                 QStringLiteral("The pattern database is in use by another program. Nothing was changed.")});
    QCOMPARE(f.dir.read(queries::DatabaseFileName), before);
}

// Cancels while rows are being written and checks that nothing of the import remains, neither in
// the file nor in the list of patterns.
void TestExchangeCommands::cancelledImportStoresNothing()
{
    Fixture f;
    // A million steps: storing them takes long enough to cancel in the middle.
    QByteArray csv = "Pattern,Step,Duration,Text_Spoken,Picture_Num\r\n";
    // 1000 patterns of 1000 steps each, with an empty picture number.
    for (int p = 0; p < 1000; ++p)
        for (int step = 1; step <= 1000; ++step)
            csv += "P" + QByteArray::number(p) + ',' + QByteArray::number(step) + ",1,x,\r\n";
    f.dir.write(QStringLiteral("big.csv"), csv);
    // Frees the large text before the import needs memory of its own.
    csv.clear();
    const QByteArray before = f.dir.read(queries::DatabaseFileName);
    const QStringList choices = f.patternChoices();
    QSignalSpy ended(f.commands, &ExchangeCommands::commandEnded);
    f.chosenFiles << f.dir.file(QStringLiteral("big.csv"));
    // Uses trigger() and not run(), as the test has to act while the command is still going. The
    // command must report itself busy as soon as the action returns.
    f.trigger("mnuImportSteps");
    QVERIFY(f.commands->isBusy());
    // The label tells the stages apart: just the one that starts with "Importing" is the storing.
    // Clicking in an earlier stage would pass without testing that written rows are undone. The
    // work object may not exist yet, so it is checked first.
    const auto storing = [&] {
        BusyWork *work = f.commands->work();
        return work && work->box()->isVisible() &&
               work->box()->labelText().startsWith(QStringLiteral("Importing"));
    };
    QTRY_VERIFY_WITH_TIMEOUT(storing(), 60000);
    // Searched without a name, so this relies on Cancel being the first push button in the
    // progress box.
    auto *cancel = f.commands->work()->box()->findChild<QPushButton *>();
    QVERIFY(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 30000);
    QVERIFY(!f.commands->isBusy());
    // The user asked for the cancel, so no box reports it.
    QCOMPARE(f.boxes.texts(), QStringList());
    QCOMPARE(f.dir.read(queries::DatabaseFileName), before);
    QCOMPARE(f.patternChoices(), choices);
}

// The rows lie on both sides of the limit of 20 names. With 21 patterns the list ends at "P19" and
// 1 is left over; with 1000 it is 1000 - 20 = 980.
void TestExchangeCommands::reportListsTwentyNames_data()
{
    QTest::addColumn<int>("patterns");
    QTest::addColumn<QString>("tail");
    QTest::newRow("one") << 1 << "\"P0\".";
    QTest::newRow("twenty") << 20 << "\"P18\", \"P19\".";
    QTest::newRow("twenty-one") << 21 << "\"P18\", \"P19\" and 1 more.";
    QTest::newRow("a thousand") << 1000 << "\"P18\", \"P19\" and 980 more.";
}

void TestExchangeCommands::reportListsTwentyNames()
{
    QFETCH(int, patterns);
    QFETCH(QString, tail);
    Fixture f;
    QByteArray csv = "Pattern,Step,Duration,Text_Spoken,Picture_Num\r\n";
    for (int p = 0; p < patterns; ++p)
        csv += "P" + QByteArray::number(p) + ",1,5,x,\r\n";
    f.dir.write(QStringLiteral("many.csv"), csv);
    f.chosenFiles << f.dir.file(QStringLiteral("many.csv"));
    QVERIFY(f.run("mnuImportSteps"));
    QCOMPARE(f.boxes.boxes.size(), 1);
    const QString text = f.boxes.texts().first();
    // The text stops at "pattern", so it fits both the singular and the plural.
    QVERIFY2(text.startsWith(QStringLiteral("Imported %1 pattern").arg(patterns)), qPrintable(text));
    QVERIFY2(text.endsWith(tail), qPrintable(text));
    // Each listed name has two quotes around it, so counting them counts the names: 1 pattern
    // gives 2 quotes, 21 patterns give 2 * 20 = 40. The cast gives qMin two arguments of the same
    // type.
    QCOMPARE(text.count(QLatin1Char('"')), 2 * qMin(patterns, int(ExchangeCommands::ListedNames)));
}

// A row holds the check box states and the answers in the order of the questions, then the check
// box texts expected and the patterns stored at the end.
void TestExchangeCommands::manyClashesAskedOnceForAll_data()
{
    QTest::addColumn<QList<bool>>("ticks");
    QTest::addColumn<QList<msgbox::Answer>>("answers");
    QTest::addColumn<QStringList>("checkBoxes");
    QTest::addColumn<QStringList>("patterns");
    const QString two = QStringLiteral("Do the same for the 2 other patterns that exist already");
    const QString one = QStringLiteral("Do the same for the other pattern that exists already");
    QTest::newRow("keep all") << QList<bool>{true} << QList<msgbox::Answer>{msgbox::Answer::No}
                              << QStringList{two}
                              << QStringList{"P0", "P0 (2)", "P1", "P1 (2)", "P2", "P2 (2)"};
    // Three questions but two ticks: when the last clash is asked about, no others remain, so its
    // box has no check box and its text is empty. P1 is answered with Replace and so gets no
    // "(2)".
    QTest::newRow("each asked") << QList<bool>{false, false}
                                << QList<msgbox::Answer>{msgbox::Answer::No, msgbox::Answer::Yes,
                                                         msgbox::Answer::No}
                                << QStringList{two, one, QString()}
                                << QStringList{"P0", "P0 (2)", "P1", "P2", "P2 (2)"};
    // The first answer keeps both for P0 alone. The second is Replace with the box ticked, so it
    // covers P1 and P2 and no third question comes.
    QTest::newRow("replace the rest")
        << QList<bool>{false, true} << QList<msgbox::Answer>{msgbox::Answer::No, msgbox::Answer::Yes}
        << QStringList{two, one} << QStringList{"P0", "P0 (2)", "P1", "P2"};
}

void TestExchangeCommands::manyClashesAskedOnceForAll()
{
    QFETCH(QList<bool>, ticks);
    QFETCH(QList<msgbox::Answer>, answers);
    QFETCH(QStringList, checkBoxes);
    QFETCH(QStringList, patterns);
    Fixture f;
    QByteArray csv = "Pattern,Step,Duration,Text_Spoken,Picture_Num\r\n";
    for (int p = 0; p < 3; ++p)
        csv += "P" + QByteArray::number(p) + ",1,5,x,\r\n";
    f.dir.write(QStringLiteral("three.csv"), csv);
    // The same file twice: the first import finds the names free and stores them, the second meets
    // a clash for all three.
    f.chosenFiles << f.dir.file(QStringLiteral("three.csv")) << f.dir.file(QStringLiteral("three.csv"));
    QVERIFY(f.run("mnuImportSteps"));
    f.boxes.boxes.clear();
    f.boxes.ticks = ticks;
    f.boxes.answers = answers;
    QVERIFY(f.run("mnuImportSteps"));
    // The questions, then the report.
    QCOMPARE(f.boxes.boxes.size(), checkBoxes.size() + 1);
    QStringList shown;
    for (qsizetype i = 0; i < checkBoxes.size(); ++i)
        shown << f.boxes.boxes.at(i).checkBoxText;
    QCOMPARE(shown, checkBoxes);
    // Leaves out the window's own entry and the fixture's patterns. "Pilot's Warm-up" also begins
    // with P, but no digit follows. Sorting makes the comparison independent of the order in the
    // combo box.
    QStringList stored = f.patternChoices().filter(QRegularExpression(QStringLiteral("^P\\d")));
    stored.sort();
    QCOMPARE(stored, patterns);
}

void TestExchangeCommands::manyBadLinesListedUpToTwenty()
{
    Fixture f;
    QByteArray csv = "Pattern,Step,Duration,Text_Spoken,Picture_Num\r\n";
    for (int i = 0; i < 150; ++i)
        csv += "A,1,x,y,\r\n";
    f.dir.write(QStringLiteral("bad.csv"), csv);
    f.chosenFiles << f.dir.file(QStringLiteral("bad.csv"));
    QVERIFY(f.run("mnuImportSteps"));
    const QString text = f.boxes.texts().first();
    QCOMPARE(text.count(QStringLiteral("is not a number")), 20);
    QVERIFY2(text.contains(
                 QStringLiteral("line 21, column 3 (Duration): \"x\" is not a number\nand 80 more; the file "
                                "was not checked further\nNothing was changed.")),
             qPrintable(text));
}

// A pattern name may contain markup. In a real message box it has to appear as typed, which needs
// the plain text format: with Qt::AutoText, a name that looks like HTML would be rendered.
void TestExchangeCommands::importedNamesShownAsPlainText()
{
    Fixture f;
    f.chosenFiles << QStringLiteral(VANTORO_HOSTILE_FIXTURES "/p21_richtext_name.vantoro-pattern");
    msgbox::setHandler({}); // the real box this time
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    QTimer poll;
    poll.setInterval(20);
    // A modal box runs its own event loop, so code after run() could not close it, but a timer
    // still fires inside that loop. The cast skips other modal widgets, such as a progress dialog.
    connect(&poll, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            format = box->textFormat();
            shown = box->text();
            box->accept();
        }
    });
    poll.start();
    QVERIFY(f.run("mnuImportPattern"));
    // The variable starts as AutoText, so the test also fails if no box ever came up.
    QCOMPARE(format, Qt::PlainText);
    QVERIFY2(shown.startsWith(QStringLiteral("Imported 1 pattern with 1 step: \"<img src=")),
             qPrintable(shown));
}

void TestExchangeCommands::listedNames_data()
{
    QTest::addColumn<int>("names");
    QTest::addColumn<QString>("listed");
    QTest::newRow("none") << 0 << "";
    QTest::newRow("two") << 2 << "\"n0\", \"n1\"";
    QTest::newRow("three, two listed") << 3 << "\"n0\", \"n1\" and 1 more";
}

void TestExchangeCommands::listedNames()
{
    QFETCH(int, names);
    QFETCH(QString, listed);
    QStringList all;
    for (int i = 0; i < names; ++i)
        all << QStringLiteral("n%1").arg(i);
    // The full qualification is needed, because the test method of the same name hides the
    // function here.
    QCOMPARE(vantoro::exchangeui::listedNames(all, 2), listed);
    // A long name is cut, so that the box fits on the screen.
    const QString shown = vantoro::exchangeui::listedNames({QString(300, QLatin1Char('x'))});
    // Called without a limit, so the default applies. The 300 letters must shrink to under 100
    // characters, with the dots inside the closing quote.
    QVERIFY(shown.size() < 100);
    QVERIFY(shown.endsWith(QStringLiteral("...\"")));
}

void TestExchangeCommands::accessPatternListConvertedOnYes()
{
    if (!exchange::access::canRead())
        QSKIP("this build has no Access reader");
    const AccessFixture access;
    // The question, the conversion and the opening of the new database all happen inside this
    // constructor, so the boxes are there to be checked right after it.
    Fixture f(access.file, {msgbox::Answer::Yes});
    QVERIFY(f.boxes.boxes.size() >= 2);
    const msgbox::Request &question = f.boxes.boxes.at(0);
    QCOMPARE(question.text,
             QStringLiteral("This pattern list is an Access database. Convert it for Vantoro? The "
                            "original is kept as \"Pattern List (Access).MDB\"."));
    QCOMPARE(question.buttons, msgbox::Buttons::YesNo);
    QCOMPARE(
        f.boxes.boxes.at(1).text,
        QStringLiteral("The Access pattern list was converted: 2 patterns with 5 steps, and 4 pictures.\n"
                       "1 picture was taken out of its OLE wrapping.\nNothing was skipped.\n"
                       "The original is kept as \"Pattern List (Access).MDB\"."));
    QCOMPARE(f.boxes.boxes.size(), 2); // the window opened the new database without a complaint
    // Two converted patterns and the window's own "All Patterns" entry, which is there even when
    // no database can be read.
    QCOMPARE(f.patternChoices(), (QStringList{"All Patterns", "Club Pattern", "Sunday's Warm-up"}));
    QCOMPARE(f.dir.read(QStringLiteral("Pattern List (Access).MDB")), access.file);
}

// Runs in builds without an Access reader too. There the question is not expected, so the first
// box may be a different one, but the file must be left alone in both cases.
void TestExchangeCommands::accessPatternListUntouchedOnNo()
{
    const AccessFixture access;
    Fixture f(access.file, {msgbox::Answer::No});
    QVERIFY(!f.boxes.boxes.isEmpty());
    QVERIFY(
        f.boxes.boxes.first().text.startsWith(QStringLiteral("This pattern list is an Access database.")) ||
        !exchange::access::canRead());
    // The window goes on as without the question: it cannot read the file and says so.
    QVERIFY(f.boxes.boxes.size() >= 2);
    QCOMPARE(f.dir.read(queries::DatabaseFileName), access.file);
    QVERIFY(!QFileInfo::exists(f.dir.file(QStringLiteral("Pattern List (Access).MDB"))));
    QCOMPARE(f.patternChoices(), QStringList{"All Patterns"});
}

// Creates the application object that the widgets need. As the test class is declared in this
// source file, its moc output has to be included after it.
QTEST_MAIN(TestExchangeCommands)
#include "tst_exchangecommands.moc"
