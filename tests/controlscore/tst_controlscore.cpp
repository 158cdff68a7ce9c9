/*
 * Checks the bindings file, the switch watcher and the teach-in timing without windows or a real
 * joystick. Binding text goes through parse, format, load and save, and the tests look both at
 * what gets bound and at whether lines that bind nothing survive the round trip. The watcher and
 * the teach runs take their time from a lambda over a local or member "now", so a test moves the
 * clock by hand and never waits. The session tests share a rig that puts a teach session on top of
 * a pattern caller and a fixture database, so that spoken figures and saved durations can be
 * compared.
 */
#include "callerfolder.h"
#include "controlscore/bindings.h"
#include "controlscore/switchwatcher.h"
#include "controlscore/teachrun.h"
#include "controlscore/teachsession.h"
#include "filesizelimit.h"
#include "patterncore/datasource.h"
#include "patterncore/patterncaller.h"
#include "patterncore/patternqueries.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::controls;
using namespace vantoro::test;

namespace {

/// The pattern caller over a fixture database with the warm-up pattern
/// (5, 8, 6, 10 seconds) chosen, a recording voice and a hand-set clock.
struct Rig : CallerFolder {
    // The order of these members matters: the caller is built on the state and the session on the
    // caller, and they are destroyed in reverse.
    AppState state;
    PatternCaller caller{state};
    qint64 now = 100000;
    // The clock lambda captures this rig's address, so a rig must stay where it was built and not
    // be copied or moved.
    TeachSession teach{caller, [this] { return now; }};

    Rig()
    {
        // The second pattern is there so that a test can switch away from the warm-up pattern
        // during a run.
        makeDatabase().addPattern(QStringLiteral("Other"), 2, 4);
        caller.open(db->path(), [](const patternerror::Failure &f) { QFAIL(qPrintable(f.message())); });
        caller.startVoice(voiceFactory());
        caller.choosePattern(QStringLiteral("Pilot's Warm-up"));
    }
};

} // namespace

class TestControlsCore : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first, then runs the slot of the same name once for
    // each row it added.
    void bindingLines_data();
    void bindingLines();
    void bindingsKeepUnknownEntries();
    void bindingsFile();
    void bindingsFileEncodings_data();
    void bindingsFileEncodings();
    void bindingsFileOnAFullDisk();
    void axisAndButtonFireOncePerFlick();
    void teachRunArithmetic();
    void teachSessionSavesChosenFigures();
    void teachSessionDoubleTapAndImplausibleTimes();
    void teachSessionAbandonWritesNothing();
};

// One line of the file in its section: what it binds, and how it is written back.
void TestControlsCore::bindingLines_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("bound");   // key or switch text read; empty: nothing bound
    QTest::addColumn<QString>("written"); // the line in the written file

    QTest::newRow("key") << "Keys"
                         << "TimerStartStop=Ctrl+Alt+T"
                         << "Ctrl+Alt+T"
                         << "TimerStartStop=Ctrl+Alt+T";
    // Blanks around the name and the value are not part of either, and they are gone when the line
    // is written back.
    QTest::newRow("key spaced") << "Keys"
                                << "  Announce = Shift+F5 "
                                << "Shift+F5"
                                << "Announce=Shift+F5";
    QTest::newRow("key meta") << "Keys"
                              << "TeachTap=Meta+Space"
                              << "Meta+Space"
                              << "TeachTap=Meta+Space";
    // The key is read without regard to case and written in Qt's portable spelling, so the written
    // line differs from the one read.
    QTest::newRow("key lower case") << "Keys"
                                    << "StepBack=ctrl+alt+left"
                                    << "Ctrl+Alt+Left"
                                    << "StepBack=Ctrl+Alt+Left";
    // A sequence of two chords is valid for QKeySequence but binds nothing here; the line is still
    // kept as it was.
    QTest::newRow("key two chords") << "Keys"
                                    << "CallReset=Ctrl+A, Ctrl+B"
                                    << ""
                                    << "CallReset=Ctrl+A, Ctrl+B";
    QTest::newRow("key unknown") << "Keys"
                                 << "CallReset=Ctrl+Frobnicate"
                                 << ""
                                 << "CallReset=Ctrl+Frobnicate";
    QTest::newRow("key empty") << "Keys"
                               << "CallReset="
                               << ""
                               << "CallReset=";
    QTest::newRow("button") << "Joystick"
                            << "CallStartStop=button 3"
                            << "button 3"
                            << "CallStartStop=button 3";
    QTest::newRow("axis up") << "Joystick"
                             << "StepForward=axis 5 > 0.5"
                             << "axis 5 > 0.5"
                             << "StepForward=axis 5 > 0.5";
    // Case and spacing are free on reading; writing uses the one form with lower case and single
    // spaces.
    QTest::newRow("axis down") << "Joystick"
                               << "StepBack=AXIS 2<-0.5"
                               << "axis 2 < -0.5"
                               << "StepBack=axis 2 < -0.5";
    // The threshold must come back with all its digits: rounded to two places it would be -0.57,
    // another switching point.
    QTest::newRow("axis fine threshold") << "Joystick"
                                         << "StepBack=axis 2 < -0.56666"
                                         << "axis 2 < -0.56666"
                                         << "StepBack=axis 2 < -0.56666";
    // Guards against a small number being written as 0 or with an exponent, such as 1e-05.
    QTest::newRow("axis small threshold") << "Joystick"
                                          << "StepBack=axis 2 > 0.00001"
                                          << "axis 2 > 0.00001"
                                          << "StepBack=axis 2 > 0.00001";
    // With a full deflection of 1.0 a strict "> 1" could never come true, so the entry is taken as
    // unreadable and binds nothing.
    QTest::newRow("axis at end") << "Joystick"
                                 << "StepBack=axis 2 > 1"
                                 << ""
                                 << "StepBack=axis 2 > 1";
    // The value holds a second equals sign, so the line has to be split at the first one only for
    // it to be written back whole.
    QTest::newRow("axis no sense") << "Joystick"
                                   << "StepBack=axis 2 = 0.5"
                                   << ""
                                   << "StepBack=axis 2 = 0.5";
    QTest::newRow("button negative") << "Joystick"
                                     << "Practise=button -1"
                                     << ""
                                     << "Practise=button -1";
    QTest::newRow("unknown command") << "Keys"
                                     << "Launch=Ctrl+L"
                                     << ""
                                     << "Launch=Ctrl+L";
    QTest::newRow("comment") << "Joystick"
                             << "; my Taranis"
                             << ""
                             << "; my Taranis";
}

// Runs one row through parse and format. The list of what was found holds no command names; that
// the binding sits on the right command shows in the written line, which starts with the name.
void TestControlsCore::bindingLines()
{
    QFETCH(QString, section);
    QFETCH(QString, line);
    QFETCH(QString, bound);
    QFETCH(QString, written);

    // The two-argument arg() fills both places in one pass, so a percent sign in a row's line
    // would not be taken for another placeholder.
    const Bindings b = Bindings::parse(QStringLiteral("[%1]\n%2\n").arg(section, line));
    QStringList found;
    // Goes over all commands and both kinds of binding, so a stray extra one shows up as a second
    // part after the bar. With nothing bound the joined text is empty, as the rows expect.
    for (Command c : allCommands()) {
        if (!b.key(c).isEmpty())
            found << b.key(c).toString(QKeySequence::PortableText);
        if (b.switchInput(c).isBound())
            found << b.switchInput(c).text();
    }
    QCOMPARE(found.join(QLatin1Char('|')), bound);

    const QString text = b.format();
    // Splitting at CR LF compares whole lines, so a written line with something extra at its end
    // does not pass.
    QVERIFY2(text.split(QStringLiteral("\r\n")).contains(written), qPrintable(text));
    // What was written reads back to the same bindings and the same text.
    const Bindings again = Bindings::parse(text);
    // Formatting must settle after one pass, or a file would change a little with each load and
    // save.
    QCOMPARE(again.format(), text);
}

void TestControlsCore::bindingsKeepUnknownEntries()
{
    Bindings b =
        Bindings::parse(QStringLiteral("; written by hand\n[Keys]\nTimerReset=Ctrl+R\nFuture=Ctrl+F\n"
                                       "CallReset=junk\n[Joystick]\nDevice=My Radio\nTimerReset=button 0\n"
                                       "[Extra]\nx=1\n"));
    QCOMPARE(b.device(), QStringLiteral("My Radio"));
    QCOMPARE(b.key(Command::TimerReset), QKeySequence(QStringLiteral("Ctrl+R")));
    QVERIFY(b.key(Command::CallReset).isEmpty());
    // Binding the command whose entry made no sense replaces that entry.
    b.setKey(Command::CallReset, QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    // Setting an unbound switch input removes the entry: "TimerReset=button 0" is missing from the
    // text below, while the key for the same command stays.
    b.setSwitch(Command::TimerReset, SwitchInput());
    // The new CallReset line takes its place after TimerReset and ahead of the unknown Future
    // entry, and the junk line is gone. The comment, the unknown entry and the unknown section
    // stay, and the LF line ends have become CR LF.
    QCOMPARE(b.format(),
             QStringLiteral("; written by hand\r\n[Keys]\r\nTimerReset=Ctrl+R\r\nCallReset=Ctrl+Shift+R\r\n"
                            "Future=Ctrl+F\r\n[Joystick]\r\nDevice=My Radio\r\n[Extra]\r\nx=1\r\n"));
    QVERIFY(Bindings().isEmpty());
    QVERIFY(!b.isEmpty());
}

void TestControlsCore::bindingsFile()
{
    TempProgramFolder dir;
    const QString path = dir.file(Bindings::fileName());
    QVERIFY(Bindings::load(path).isEmpty()); // missing

    // The length is given because the zero byte would otherwise end the string: 7 bytes for the
    // section line, 17 for the entry, then the zero and 0xff make 26. The whole file is refused,
    // although a readable entry stands before the bad bytes.
    dir.write(Bindings::fileName(), QByteArray("[Keys]\nTimerReset=Ctrl+R\0\xff", 26));
    QVERIFY(Bindings::load(path).isEmpty()); // not text

    Bindings b;
    b.setKey(Command::TeachTap, QKeySequence(QStringLiteral("Ctrl+Alt+Space")));
    b.setSwitch(Command::CallStartStop, *SwitchInput::parse(QStringLiteral("axis 4 < -0.5")));
    b.setDevice(QStringLiteral("Radio Master TX16S"));
    QVERIFY(b.save(path));
    const Bindings read = Bindings::load(path);
    QCOMPARE(read.key(Command::TeachTap), b.key(Command::TeachTap));
    QCOMPARE(read.switchInput(Command::CallStartStop), b.switchInput(Command::CallStartStop));
    QCOMPARE(read.device(), b.device());
    QVERIFY(dir.read(Bindings::fileName()).contains("TeachTap=Ctrl+Alt+Space\r\n"));

    // A file that cannot be replaced stays as it was.
    QVERIFY(!b.save(dir.file(QStringLiteral("no such folder/x.ini"))));
}

// A file written by hand in another encoding keeps every binding and every
// line when a new binding is saved.
void TestControlsCore::bindingsFileEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines"); // lines of the text read, kept when written back

    QTest::newRow("Latin-1 comment") << QByteArray("; R\xe9glages\r\n[Keys]\r\nTimerReset=Ctrl+R\r\n")
                                     << QStringList{"; Réglages", "TimerReset=Ctrl+R"};
    QTest::newRow("Latin-1 device") << QByteArray(
                                           "[Keys]\nTimerReset=Ctrl+R\n[Joystick]\nDevice=T\xe9l\xe9\n")
                                    << QStringList{"TimerReset=Ctrl+R", "Device=Télé"};
    // No single encoding fits this whole file: as UTF-8 the second line is broken, as Latin-1 the
    // first one comes out garbled. Both lines are expected to be read right.
    QTest::newRow("UTF-8 and Latin-1 lines")
        << QByteArray("; R\xc3\xa9glages\n; caf\xe9\n[Keys]\nTimerReset=Ctrl+R\n")
        << QStringList{"; Réglages", "; café", "TimerReset=Ctrl+R"};
    QTest::newRow("UTF-8 with mark") << QByteArray(
                                            "\xef\xbb\xbf; \xc3\xa9t\xc3\xa9\n[Keys]\nTimerReset=Ctrl+R\n")
                                     << QStringList{"; été", "TimerReset=Ctrl+R"};
    // The encoder puts the byte order mark in front, which tells the reader that this is UTF-16
    // and in which byte order.
    QStringEncoder toUtf16(QStringConverter::Utf16LE, QStringEncoder::Flag::WriteBom);
    QTest::newRow("UTF-16 with mark")
        << QByteArray(toUtf16(QStringLiteral("; Réglages\r\n[Keys]\r\nTimerReset=Ctrl+R\r\n")))
        << QStringList{"; Réglages", "TimerReset=Ctrl+R"};
}

void TestControlsCore::bindingsFileEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    TempProgramFolder dir;
    const QString path = dir.file(Bindings::fileName());
    dir.write(Bindings::fileName(), bytes);

    Bindings b = Bindings::load(path);
    QCOMPARE(b.key(Command::TimerReset), QKeySequence(QStringLiteral("Ctrl+R")));
    // Adding a binding makes the save a real change to the file rather than a plain copy.
    b.setKey(Command::Announce, QKeySequence(QStringLiteral("F5")));
    QVERIFY(b.save(path));

    // Whatever encoding was read, the saved file is decoded as UTF-8 here, so the accented lines
    // match only if saving converted them.
    const QStringList written =
        QString::fromUtf8(dir.read(Bindings::fileName())).split(QStringLiteral("\r\n"));
    for (const QString &line : lines)
        QVERIFY2(written.contains(line), qPrintable(written.join(QLatin1Char('|'))));
    QVERIFY(written.contains(QStringLiteral("Announce=F5")));
    const Bindings again = Bindings::load(path);
    QCOMPARE(again.key(Command::TimerReset), QKeySequence(QStringLiteral("Ctrl+R")));
    QCOMPARE(again.format(), b.format());
}

void TestControlsCore::bindingsFileOnAFullDisk()
{
#ifdef Q_OS_UNIX
    TempProgramFolder dir;
    const QString path = dir.file(Bindings::fileName());
    const QByteArray old = "; mine\r\n[Keys]\r\nTimerStartStop=F7\r\nTimerReset=Ctrl+R\r\n";
    dir.write(Bindings::fileName(), old);
    Bindings b = Bindings::load(path);
    b.setKey(Command::Announce, QKeySequence(QStringLiteral("F5")));
    QString error;
    // Starts as true so that only the result of save can make the check below pass.
    bool saved = true;
    {
        // The limit object lives just for this block, so it surrounds the save alone and is gone
        // before the results are checked. Asking isSet first keeps a limit that did not take hold
        // from looking like a fault in save.
        const FileSizeLimit disk{16};
        QVERIFY(disk.isSet());
        saved = b.save(path, &error);
    }
    QVERIFY(!saved);
    QVERIFY(!error.isEmpty());
    // Byte for byte as it was, and no temporary file left beside it.
    QCOMPARE(dir.read(Bindings::fileName()), old);
    // Hidden files are listed as well, because a leftover temporary file may have a name starting
    // with a dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{Bindings::fileName()});
#else
    QSKIP("needs a file size limit");
#endif
}

void TestControlsCore::axisAndButtonFireOncePerFlick()
{
    qint64 now = 0;
    SwitchWatcher w([&now] { return now; });
    Bindings b;
    b.setSwitch(Command::TimerStartStop, *SwitchInput::parse(QStringLiteral("button 2")));
    b.setSwitch(Command::StepForward, *SwitchInput::parse(QStringLiteral("axis 1 > 0.5")));
    b.setSwitch(Command::StepBack, *SwitchInput::parse(QStringLiteral("axis 1 < -0.5")));
    w.setInputs(b);

    // A switch found in its "on" place when the device opens gives nothing.
    QVERIFY(w.axis(1, 1.0, true).isEmpty());
    // The switch counts as on although it gave no command; the third argument marks the value as
    // the position found at opening, not as a movement.
    QVERIFY(w.isActive(Command::StepForward));
    QVERIFY(w.axis(1, 0.0).isEmpty());
    now += 1000;
    // Down through the middle: one command; trembling near the threshold: none more.
    QCOMPARE(w.axis(1, -0.55), QList<Command>{Command::StepBack});
    // The clock stands still through these steps. -0.48 is only just back over the -0.5 threshold,
    // so going on to -0.7 must not count as a second flick.
    QVERIFY(w.axis(1, -0.48).isEmpty());
    QVERIFY(w.axis(1, -0.7).isEmpty());
    QVERIFY(w.axis(1, 0.0).isEmpty());
    QVERIFY(!w.isActive(Command::StepBack));
    now += 1000;
    QCOMPARE(w.axis(1, 1.0), QList<Command>{Command::StepForward});

    // A bouncing button contact: one command.
    now += 1000;
    QCOMPARE(w.button(2, true), QList<Command>{Command::TimerStartStop});
    now += 20;
    QVERIFY(w.button(2, false).isEmpty());
    now += 20;
    QVERIFY(w.button(2, true).isEmpty());
    QVERIFY(w.button(2, false).isEmpty());
    // The full debounce time has now passed since the last contact change, so the next press
    // counts as a new flick.
    now += SwitchWatcher::DebounceMs;
    QCOMPARE(w.button(2, true), QList<Command>{Command::TimerStartStop});
    // Button 3 is bound to nothing, so pressing it gives no command.
    QVERIFY(w.button(3, true).isEmpty());
}

// Covers the run without any pattern: a tap ends the current figure and returns the index of the
// next one, or Finished or Ignored.
void TestControlsCore::teachRunArithmetic()
{
    qint64 now = 5000;
    TeachRun run([&now] { return now; });
    // A run with no figures is refused.
    QVERIFY(!run.start(0));
    QVERIFY(run.start(3));
    QCOMPARE(run.currentFigure(), 0);
    now += 4499;
    // Together with the next tap this pins the rounding: 4499 ms becomes 4 seconds and 4500 ms
    // becomes 5.
    QCOMPARE(run.tap(), 1);
    now += 4500;
    QCOMPARE(run.tap(), 2);
    now += 12000;
    QCOMPARE(run.tap(), TeachRun::Finished);
    QVERIFY(run.isComplete());
    QCOMPARE(run.measuredMs(), (QVector<qint64>{4499, 4500, 12000}));
    QCOMPARE(run.measuredSeconds(), (QVector<int>{4, 5, 12}));
    QCOMPARE(run.tap(), TeachRun::Finished); // a tap after the end changes nothing
    QCOMPARE(run.measuredMs().size(), 3);

    // A double tap: the second tap, 0.25 s after the first, is no figure's end.
    QVERIFY(run.start(2));
    now += 3000;
    QCOMPARE(run.tap(), 1);
    now += 250;
    QCOMPARE(run.tap(), TeachRun::Ignored);
    QCOMPARE(run.lastIgnoredGapMs(), 250);
    // An ignored tap does not restart the measuring: 250 and 2750 ms add up to the full 3000 ms of
    // the second figure.
    now += 2750;
    QCOMPARE(run.tap(), TeachRun::Finished);
    QCOMPARE(run.measuredMs(), (QVector<qint64>{3000, 3000}));
    // Nor is a tap right after the start; a figure of just a second counts.
    QVERIFY(run.start(2));
    now += 999;
    QCOMPARE(run.tap(), TeachRun::Ignored);
    // One more millisecond makes exactly 1000 since the start, the shortest gap that counts; the
    // ignored tap at 999 left the start time alone.
    now += 1;
    QCOMPARE(run.tap(), 1);
    // The results can be read while the run is still going and then hold just the figures finished
    // so far.
    QCOMPARE(run.measuredSeconds(), (QVector<int>{1}));

    QVERIFY(run.start(2));
    now += 3000;
    run.tap();
    // Abandoning drops the figure already measured too, not only the one under way.
    run.abandon();
    QVERIFY(!run.isRunning());
    QVERIFY(!run.isComplete());
    QVERIFY(run.measuredSeconds().isEmpty());
}

void TestControlsCore::teachSessionSavesChosenFigures()
{
    Rig rig;
    QSignalSpy finished(&rig.teach, &TeachSession::finished);
    QVERIFY(rig.teach.start());
    // Starting speaks the first figure at once; each later tap ends one figure and speaks the
    // next.
    QCOMPARE(rig.voiceLog->spoken, QStringList{"Loop"});
    // Gaps between taps, not times of day. They round to 7, 3, 6 and 12 seconds.
    const qint64 taps[] = {7200, 3400, 6000, 11900};
    for (qint64 t : taps) {
        rig.now += t;
        rig.teach.tap();
    }
    QCOMPARE(rig.voiceLog->spoken, (QStringList{"Loop", "Roll", "Stall turn", "Landing"}));
    QCOMPARE(finished.count(), 1);
    const QVector<TaughtFigure> figures = rig.teach.figures();
    QCOMPARE(figures.size(), 4);
    QCOMPARE(figures[1].text, QStringLiteral("Roll"));
    QCOMPARE(figures[1].stored, std::optional<double>(8));
    QCOMPARE(figures[0].measured, 7);
    QCOMPARE(figures[3].measured, 12);

    QString error;
    // One flag for each figure, in flying order. The second is false, so Roll keeps its stored 8
    // seconds instead of the 3 measured.
    QVERIFY2(rig.teach.save({true, false, true, true}, &error), qPrintable(error));
    QCOMPARE(rig.durations(), (QVariantList{7.0, 8.0, 6.0, 12.0}));
    // The pattern's own rows show the new durations too.
    rig.caller.steps().moveTo(3);
    QCOMPARE(rig.caller.steps().field(QStringLiteral("Duration")).toDouble(), 12.0);
}

// A double tap with the injected clock: the figure after it is not skipped,
// and the times that cannot be right are not offered for saving.
void TestControlsCore::teachSessionDoubleTapAndImplausibleTimes()
{
    Rig rig;
    QVERIFY(rig.teach.start());
    // Five taps for four figures: the second comes 250 ms after the first and is ignored. Its time
    // still belongs to Roll, which measures 17250 ms and rounds to 17.
    const qint64 taps[] = {6000, 250, 17000, 5000, 2000};
    for (qint64 t : taps) {
        rig.now += t;
        rig.teach.tap();
    }
    QCOMPARE(rig.voiceLog->spoken, (QStringList{"Loop", "Roll", "Stall turn", "Landing"}));
    const QVector<TaughtFigure> figures = rig.teach.figures();
    QCOMPARE(figures.size(), 4);
    QCOMPARE(figures[0].measured, 6);
    QCOMPARE(figures[1].measured, 17); // 17 s for 8 stored: over twice
    QCOMPARE(figures[3].measured, 2);  // 2 s for 10 stored: under half
    QCOMPARE(figures[0].isPlausible(), true);
    QCOMPARE(figures[1].isPlausible(), false);
    // Stall turn took 5 seconds with 6 stored, well between half and twice the stored time.
    QCOMPARE(figures[2].isPlausible(), true);
    QCOMPARE(figures[3].isPlausible(), false);
}

void TestControlsCore::teachSessionAbandonWritesNothing()
{
    Rig rig;
    QSignalSpy abandoned(&rig.teach, &TeachSession::abandoned);
    QVERIFY(rig.teach.start());
    rig.now += 3000;
    rig.teach.tap();
    rig.teach.abandon();
    QCOMPARE(abandoned.count(), 1);
    QVERIFY(!rig.teach.isRunning());
    QVERIFY(rig.teach.figures().isEmpty());
    // With no figures left save returns false, even with every flag set.
    QVERIFY(!rig.teach.save({true, true, true, true}));
    rig.teach.tap();
    // Still just Loop and Roll: the tap after abandoning speaks nothing.
    QCOMPARE(rig.voiceLog->spoken.size(), 2);

    // Choosing another pattern during a run abandons it.
    QVERIFY(rig.teach.start());
    rig.caller.choosePattern(QStringLiteral("Other"));
    // The count goes from one to two: the signal comes from the change of pattern, with no call to
    // abandon.
    QCOMPARE(abandoned.count(), 2);
    QCOMPARE(rig.durations(), (QVariantList{5.0, 8.0, 6.0, 10.0}));
}

// This main creates a QCoreApplication only, so a test added here must not open widgets or
// windows.
QTEST_GUILESS_MAIN(TestControlsCore)
#include "tst_controlscore.moc"
