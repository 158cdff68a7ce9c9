// The conversion question as the caller window asks it when it opens: the
// conversion in its own program behind a busy box with Cancel, what a
// damaged file ends in, what the next start makes of a conversion that was
// cut short, and a second program that finds the conversion under way.
#include "accessfixture.h"
#include "exchange/accessconversion.h"
#include "exchange/conversionprocess.h"
#include "exchangeui/accessoffer.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

using namespace vantoro;
using namespace vantoro::exchangeui;
using namespace vantoro::winsvc;
using namespace vantoro::exchange;
using namespace vantoro::test;

namespace {

const QString Db = QStringLiteral("Pattern List.MDB");
// Sorts before Db in files(), since the space after List comes before the dot, so a finished
// conversion is listed as Kept, Db.
const QString Kept = QStringLiteral("Pattern List (Access).MDB");
const QString Question =
    QStringLiteral("This pattern list is an Access database. Convert it for Vantoro? The "
                   "original is kept as \"Pattern List (Access).MDB\".");

QByteArray hostile(const QString &name)
{
    QFile f(QStringLiteral(VANTORO_HOSTILE_FIXTURES "/") + name);
    // qFatal() ends the whole run: QVERIFY cannot be used in a function that returns a value, and
    // empty bytes could pass for a damaged file.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no fixture %s", qPrintable(name));
    return f.readAll();
}

QStringList files(const TempProgramFolder &dir)
{
    // Hidden files count too, so a forgotten temporary or lock file shows whatever its name, and
    // the fixed order lets the tests compare whole lists.
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QProgressDialog *visibleBusyBox()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("AccessConversionBusy") && w->isVisible())
            return qobject_cast<QProgressDialog *>(w);
    return nullptr;
}

/// A field of /proc/<pid>/stat after the command's name: 0 the state, 1 the parent.
QByteArray statField(qint64 pid, int field)
{
    // A process that has gone has no such file any more; the empty result then reads as parent 0
    // in childOf() and as ended in running().
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray stat = f.readAll();
    // The name stands in brackets and may hold spaces and brackets itself, so the fields are
    // counted from the last one: "42 (a b) S 7" leaves "S 7", with S as field 0 and 7 as field 1.
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(field);
}

/// The process `command` started by the process `parent`, 0 while there is none.
qint64 childOf(qint64 parent, const QByteArray &command)
{
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || statField(pid, 1).toLongLong() != parent)
            continue;
        // The kernel ends the name with a line feed and cuts it to 15 characters, so a longer
        // command would never match.
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == command)
            return pid;
    }
    return 0;
}

bool running(qint64 pid)
{
    // A killed process stays in /proc as a zombie, state Z, until its parent collects it; it runs
    // no more, so it counts as ended.
    const QByteArray state = statField(pid, 0);
    return !state.isEmpty() && state != "Z";
}

} // namespace

class TestAccessOffer : public QObject
{
    Q_OBJECT

private slots:
    void init() { ConversionProcess::setProgram(QStringLiteral(VANTORO_CONVERT_PROGRAM)); }
    // Runs after a failed test too, so the short limit of hangEndsAtTheTimeLimit() does not reach
    // the tests after it.
    void cleanup() { ConversionProcess::setTimeLimit(30000); }

    void damagedFileEndsInOneMessage();
    void cancelEndsTheConversionAtOnce();
    void hangEndsAtTheTimeLimit();
    void conversionCutShortIsFoundAtTheNextStart_data();
    void conversionCutShortIsFoundAtTheNextStart();
    void secondProgramLeavesTheConversionAlone();
    void programKilledTakesItsConversionProgramAlong();
    void buildWithoutReaderSaysItCannotConvert();
};

void TestAccessOffer::damagedFileEndsInOneMessage()
{
    if (!access::canRead())
        QSKIP("this build has no Access reader");
    // The file reaches the reader whole-paged, and the reader crashes on it.
    QByteArray bytes = hostile(QStringLiteral("access_segv.mdb"));
    // Fills up to the next multiple of 4096: 5000 bytes get 3192 more and make 8192. The outer
    // remainder keeps a size that already fits from getting a whole extra page.
    bytes.append((4096 - bytes.size() % 4096) % 4096, '\0');
    TempProgramFolder dir;
    dir.write(Db, bytes);
    MessageBoxRecorder boxes;
    boxes.answers = {msgbox::Answer::Yes};
    QWidget window;
    QVERIFY(!offerAccessConversion(&window, dir.file(Db)));
    QCOMPARE(boxes.texts(),
             (QStringList{Question, QStringLiteral("The Access file could not be read: it looks damaged (the "
                                                   "reader crashed on it). \"Pattern List.MDB\" is where and "
                                                   "as it was.")}));
    QCOMPARE(boxes.boxes.last().icon, msgbox::Icon::Exclamation);
    QCOMPARE(files(dir), QStringList{Db});
    QCOMPARE(dir.read(Db), bytes);
}

// offerAccessConversion() returns only when the conversion has ended, so everything that is to
// happen meanwhile is set up as timers beforehand and runs from the event loop inside that call.
void TestAccessOffer::cancelEndsTheConversionAtOnce()
{
    if (!access::canRead())
        QSKIP("this build has no Access reader");
    const QByteArray bytes = hostile(QStringLiteral("access_hang.accdb"));
    TempProgramFolder dir;
    dir.write(Db, bytes);
    MessageBoxRecorder boxes;
    boxes.answers = {msgbox::Answer::Yes};
    QWidget window;

    // While the reader loops, the program goes on: a timer keeps firing,
    // and the busy box's Cancel is clicked as soon as it shows.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    bool clicked = false;
    int ticksWhenShown = -1;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QProgressDialog *busy = visibleBusyBox();
        // The watcher fires every 50 ms and may find the box again before it closes; clicked keeps
        // the click to one.
        if (!busy || clicked)
            return;
        QCOMPARE(busy->windowTitle(), QStringLiteral("Convert Pattern List"));
        auto *cancel = busy->findChild<QPushButton *>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        ticksWhenShown = ticks;
        QTest::mouseClick(cancel, Qt::LeftButton);
        clicked = true;
    });
    watcher.start(50);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!offerAccessConversion(&window, dir.file(Db)));
    QVERIFY(clicked);
    // Well under the 30 seconds that cleanup() sets as the time limit, so it was the click that
    // ended the conversion.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    // Five ticks of 20 ms: the event loop had been running for about 100 ms at least when the box
    // was found. The -1 set at first would fail too.
    QVERIFY2(ticksWhenShown >= 5, qPrintable(QString::number(ticksWhenShown)));
    QVERIFY(!visibleBusyBox());
    QCOMPARE(boxes.texts(), QStringList{Question}); // cancelled: nothing more to say
    QCOMPARE(files(dir), QStringList{Db});
    QCOMPARE(dir.read(Db), bytes);
}

void TestAccessOffer::hangEndsAtTheTimeLimit()
{
    if (!access::canRead())
        QSKIP("this build has no Access reader");
    // In milliseconds; the message gives whole seconds, so 1500 appears there as 2.
    ConversionProcess::setTimeLimit(1500);
    const QByteArray bytes = hostile(QStringLiteral("access_hang.accdb"));
    TempProgramFolder dir;
    dir.write(Db, bytes);
    MessageBoxRecorder boxes;
    boxes.answers = {msgbox::Answer::Yes};
    QWidget window;
    QVERIFY(!offerAccessConversion(&window, dir.file(Db)));
    QCOMPARE(boxes.texts(),
             (QStringList{Question, QStringLiteral("The Access file could not be read: it looks damaged "
                                                   "(reading it took longer than 2 seconds). \"Pattern "
                                                   "List.MDB\" is where and as it was.")}));
    QCOMPARE(files(dir), QStringList{Db});
    QCOMPARE(dir.read(Db), bytes);
}

void TestAccessOffer::conversionCutShortIsFoundAtTheNextStart_data()
{
    // dieAt is handed to the program that gets killed; texts are the boxes expected at the next
    // start, and their number also tells the test which way the recovery went: two for undone, one
    // for finished.
    QTest::addColumn<int>("dieAt");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("before the original was kept")
        << 4
        << QStringList{
               QStringLiteral("A conversion of the Access pattern list was cut short; it has been undone, "
                              "and \"Pattern List.MDB\" is the Access original as it was."),
               Question};
    const QStringList finished{
        QStringLiteral("A conversion of the Access pattern list was cut short; it has been "
                       "finished now. The original is kept as \"Pattern List (Access).MDB\".")};
    QTest::newRow("while clearing up") << 7 << finished;
    QTest::newRow("before the new database was put in place")
        << 6
        << QStringList{
               QStringLiteral("A conversion of the Access pattern list was cut short; it has been "
                              "finished now. The original is kept as \"Pattern List (Access).MDB\".")};
}

void TestAccessOffer::conversionCutShortIsFoundAtTheNextStart()
{
    if (!access::canRead())
        QSKIP("this build has no Access reader");
    QFETCH(int, dieAt);
    QFETCH(QStringList, texts);
    const AccessFixture fixture;
    TempProgramFolder dir;
    dir.write(Db, fixture.file);
    QProcess killed;
    killed.start(QStringLiteral(VANTORO_CONVERT_KILLED), {dir.file(Db), QString::number(dieAt)});
    QVERIFY(killed.waitForFinished(60000));
    // Proves that the conversion really was cut short; after a normal end the checks below would
    // say nothing about recovery.
    QCOMPARE(killed.exitStatus(), QProcess::CrashExit);

    MessageBoxRecorder boxes;
    // Ok is for the report and No for the question, which keeps the undone file an Access
    // original. After a finished conversion only the first is used.
    boxes.answers = {msgbox::Answer::Ok, msgbox::Answer::No};
    QWidget window;
    offerAccessConversion(&window, dir.file(Db));
    QCOMPARE(boxes.texts(), texts);
    if (texts.size() == 1) {
        QCOMPARE(files(dir), (QStringList{Kept, Db}));
        QVERIFY(access::looksConverted(dir.file(Db)));
        QCOMPARE(dir.read(Kept), fixture.file);
    } else {
        QCOMPARE(files(dir), QStringList{Db});
        QCOMPARE(dir.read(Db), fixture.file);
    }
}

void TestAccessOffer::secondProgramLeavesTheConversionAlone()
{
    if (!access::canRead())
        QSKIP("this build has no Access reader");
    const AccessFixture fixture;
    TempProgramFolder dir;
    dir.write(Db, fixture.file);
    // Another program holds the lock (a lock of its own in this process
    // counts the same): it is converting the file, its temporary database
    // beside it.
    QLockFile lock(access::WorkFiles(dir.file(Db)).lock);
    QVERIFY(lock.tryLock(0));
    dir.write(Db + QStringLiteral(".converting"), "the other program's work");

    MessageBoxRecorder boxes;
    QWidget window;
    QVERIFY(!offerAccessConversion(&window, dir.file(Db)));
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral(
                                "Another Vantoro is converting the Access pattern list \"Pattern List.MDB\" "
                                "just now. Open Pattern Calling again when it has finished.")});
    QCOMPARE(dir.read(Db + QStringLiteral(".converting")), QByteArray("the other program's work"));
    QCOMPARE(dir.read(Db), fixture.file);

    // The other program has gone without finishing: this one clears up and converts.
    lock.unlock();
    boxes.boxes.clear();
    boxes.answers = {msgbox::Answer::Ok, msgbox::Answer::Yes};
    QVERIFY(offerAccessConversion(&window, dir.file(Db)));
    // The report that the leftover was undone, the question, and the result. The size is checked
    // first because at() needs these indexes to exist.
    QCOMPARE(boxes.texts().size(), 3);
    QVERIFY2(boxes.texts().at(0).contains(QStringLiteral("undone")), qPrintable(boxes.texts().at(0)));
    QCOMPARE(boxes.texts().at(1), Question);
    QVERIFY2(boxes.texts().at(2).endsWith(
                 QStringLiteral("The original is kept as \"Pattern List (Access).MDB\".")),
             qPrintable(boxes.texts().at(2)));
    QCOMPARE(files(dir), (QStringList{Kept, Db}));
    QCOMPARE(dir.read(Kept), fixture.file);
}

void TestAccessOffer::programKilledTakesItsConversionProgramAlong()
{
    if (!access::canRead())
        QSKIP("this build has no Access reader");
    // A conversion program that hangs without a word (one that writes dies
    // of the closed pipe anyway when the program goes).
    const AccessFixture fixture;
    TempProgramFolder dir;
    dir.write(Db, fixture.file);
    // exec puts sleep in the place of the shell, so it is a direct child of the program under the
    // name sleep, which is what childOf() looks for.
    dir.write(QStringLiteral("silent-hang"), "#!/bin/sh\nexec sleep 600\n");
    QFile::setPermissions(dir.file(QStringLiteral("silent-hang")),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // A separate process, because it is to be killed. It answers Yes by itself, and it gets its
    // conversion program as an argument, apart from the one init() sets here.
    QProcess program;
    program.start(QStringLiteral(VANTORO_OFFER_HOST),
                  {dir.file(QStringLiteral("silent-hang")), dir.file(Db)});
    QVERIFY(program.waitForStarted());
    qint64 converter = 0;
    // Asks again until the child is there: it starts only after the question is answered, and
    // until exec has run it has another name, so childOf() goes on giving 0.
    QTRY_VERIFY_WITH_TIMEOUT((converter = childOf(program.processId(), "sleep")) != 0, 20000);
    ::kill(pid_t(program.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the program has no chance to stop its child at this point; the
    // child's end has to be arranged beforehand.
    QVERIFY(program.waitForFinished());
    // Far less than the 600 seconds of the sleep, so an end within this time is not the sleep
    // running out.
    QTRY_VERIFY_WITH_TIMEOUT(!running(converter), 5000);
    QFile::remove(dir.file(QStringLiteral("silent-hang")));

    // The next start: the killed program's lock does not hold, nothing was
    // left half done, and the question comes as before.
    MessageBoxRecorder boxes;
    boxes.answers = {msgbox::Answer::No};
    QWidget window;
    QVERIFY(!offerAccessConversion(&window, dir.file(Db)));
    QCOMPARE(boxes.texts(), QStringList{Question});
    QCOMPARE(files(dir), QStringList{Db});
    QCOMPARE(dir.read(Db), fixture.file);
}

// The counterpart of the tests above: it runs only where they are skipped.
void TestAccessOffer::buildWithoutReaderSaysItCannotConvert()
{
    if (access::canRead())
        QSKIP("this build has an Access reader (configure with -DVANTORO_WITH_LIBMDB=OFF for this test)");
    const AccessFixture fixture;
    TempProgramFolder dir;
    dir.write(Db, fixture.file);
    MessageBoxRecorder boxes;
    QWidget window;
    QVERIFY(!offerAccessConversion(&window, dir.file(Db)));
    // The format is still named, so recognising the file does not depend on the reader.
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral(
                                "This pattern list is an Access database (Access 2000-2003 (Jet 4)), and "
                                "this build of Vantoro cannot convert it. \"Pattern List.MDB\" was left "
                                "as it is.")});
    QCOMPARE(files(dir), QStringList{Db});
    QCOMPARE(dir.read(Db), fixture.file);
}

QTEST_MAIN(TestAccessOffer)
#include "tst_accessoffer.moc"
