#include "accessfixture.h"
#include "core/programfolder.h"
#include "exchange/accessconvert.h"
#include "exchange/conversionprocess.h"
#include "jet4writer.h"
#include "tempprogramfolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::exchange;
using vantoro::test::AccessFixture;
using vantoro::test::TempProgramFolder;

namespace {

const QString Db = QStringLiteral("Pattern List.MDB");
const QString Kept = QStringLiteral("Pattern List (Access).MDB");

QList<QVariantList> rows(const QString &path, const QString &sql)
{
    QList<QVariantList> out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("%s", qPrintable(sql));
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            out << row;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return out;
}

QString realFixture(const QString &name)
{
    return QStringLiteral(VANTORO_ACCESS_FIXTURES "/") + name;
}

QStringList files(const TempProgramFolder &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

QByteArray hostile(const QString &name)
{
    return readFile(QStringLiteral(VANTORO_HOSTILE_FIXTURES "/") + name);
}

/// The file filled up to whole pages, so that it gets past the check for a
/// file cut short and reaches the reader.
QByteArray wholePages(QByteArray bytes)
{
    bytes.append((4096 - bytes.size() % 4096) % 4096, '\0');
    return bytes;
}

struct ProgramRun {
    access::Report report;
    access::Recovery recovery;
    qint64 milliseconds = 0;
};

/// A conversion in the conversion program, as the program runs it.
ProgramRun runConversionProgram(const QString &path)
{
    exchange::ConversionProcess process;
    ProgramRun run;
    bool done = false;
    QObject::connect(&process, &exchange::ConversionProcess::finished,
                     [&](const access::Report &report, const access::Recovery &recovery) {
                         run.report = report;
                         run.recovery = recovery;
                         done = true;
                     });
    QElapsedTimer clock;
    clock.start();
    process.start(path);
    if (!QTest::qWaitFor([&] { return done; }, 120000))
        qFatal("the conversion program never reported");
    run.milliseconds = clock.elapsed();
    return run;
}

int stepRows(const QString &path)
{
    return rows(path, QStringLiteral("SELECT count(*) FROM Pattern_List")).first().first().toInt();
}

} // namespace

class TestAccessConversion : public QObject
{
    Q_OBJECT

private slots:
    void recognisedByHeader_data();
    void recognisedByHeader();
    void convertsEveryRow();
    void keptNameTakesANumber();
    void failureAtEachStepKeepsTheOriginal_data();
    void failureAtEachStepKeepsTheOriginal();
    void fileWithoutPatternTablesIsLeftAlone_data();
    void fileWithoutPatternTablesIsLeftAlone();
    void oleWrappingThatHoldsNoImageStays();
    void convertsAFileOfManyPages();
    void hostileFileEndsInOneReport_data();
    void hostileFileEndsInOneReport();
    void conversionProgramConvertsInPlace();
    void killedAtEachStepLeavesThePatternsReadable_data();
    void killedAtEachStepLeavesThePatternsReadable();
    void olderConversionCutBetweenItsRenames_data();
    void olderConversionCutBetweenItsRenames();

    void init() { exchange::ConversionProcess::setProgram(QStringLiteral(VANTORO_CONVERT_PROGRAM)); }
    void cleanup() { exchange::ConversionProcess::setTimeLimit(30000); }
};

void TestAccessConversion::recognisedByHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("format");
    const auto read = [](const QString &path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    QTest::newRow("real Jet 4") << read(realFixture(QStringLiteral("DateTestDatabase.mdb")))
                                << int(access::Format::Jet4);
    QTest::newRow("real ACE") << read(realFixture(QStringLiteral("ASampleDatabase.accdb")))
                              << int(access::Format::Ace);
    QTest::newRow("written Jet 4") << AccessFixture().file << int(access::Format::Jet4);
    QByteArray jet3 = AccessFixture().file.left(4096);
    jet3[0x14] = 0;
    QTest::newRow("Jet 3 header") << jet3 << int(access::Format::Jet3);
    QTest::newRow("SQLite") << QByteArray("SQLite format 3\0", 16) + QByteArray(100, '\0')
                            << int(access::Format::None);
    QTest::newRow("empty") << QByteArray() << int(access::Format::None);
    QTest::newRow("cut short") << AccessFixture().file.left(0x14) << int(access::Format::None);
    QByteArray unknownVersion = AccessFixture().file.left(4096);
    unknownVersion[0x14] = 7;
    QTest::newRow("Jet with an unknown version") << unknownVersion << int(access::Format::None);
}

void TestAccessConversion::recognisedByHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, format);
    TempProgramFolder dir;
    dir.write(Db, bytes);
    QCOMPARE(int(access::detect(dir.file(Db))), format);
}

void TestAccessConversion::convertsEveryRow()
{
    if (!access::canRead())
        QSKIP("this build has no Access reader");
    const AccessFixture fixture;
    TempProgramFolder dir;
    dir.write(Db, fixture.file);
    const access::Report report = access::convert(dir.file(Db));
    QVERIFY2(report.ok, qPrintable(report.error));
    QCOMPARE(report.patterns, 2);
    QCOMPARE(report.steps, 5);
    QCOMPARE(report.pictures, 4);
    QCOMPARE(report.unwrapped, 1);
    QCOMPARE(report.originalName, Kept);
    QCOMPARE(files(dir), (QStringList{Kept, Db}));
    QCOMPARE(dir.read(Kept), fixture.file);
    QCOMPARE(access::detect(dir.file(Db)), access::Format::None);

    const QList<QVariantList> steps =
        rows(dir.file(Db), QStringLiteral("SELECT * FROM Pattern_List ORDER BY rowid"));
    QCOMPARE(steps.size(), fixture.steps.size());
    for (int i = 0; i < steps.size(); ++i) {
        for (int c = 0; c < 7; ++c) {
            const QVariant got = steps.at(i).at(c);
            const QVariant want = fixture.steps.at(i).at(c);
            QVERIFY2(got.isNull() == want.isNull(),
                     qPrintable(QStringLiteral("row %1 column %2").arg(i).arg(c)));
            if (!want.isNull())
                QCOMPARE(got.toString(), want.toString());
        }
    }
    // Fractions exactly, an empty text apart from a null one.
    QCOMPARE(steps.at(3).at(2).toDouble(), 0.1);
    QCOMPARE(
        rows(dir.file(Db), QStringLiteral("SELECT typeof(Text_Spoken) FROM Pattern_List ORDER BY rowid")),
        (QList<QVariantList>{{"text"}, {"text"}, {"text"}, {"text"}, {"null"}}));

    const QList<QVariantList> pictures =
        rows(dir.file(Db), QStringLiteral("SELECT * FROM Picture_List ORDER BY rowid"));
    QCOMPARE(pictures.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(pictures.at(i).at(0).toInt(), fixture.pictures.at(i).at(0).toInt());
        QCOMPARE(pictures.at(i).at(1).toString(), fixture.pictures.at(i).at(1).toString());
        QCOMPARE(pictures.at(i).at(2).isNull(), fixture.pictures.at(i).at(2).isNull());
        QCOMPARE(pictures.at(i).at(2).toByteArray(), fixture.pictures.at(i).at(2).toByteArray());
    }
    QCOMPARE(rows(dir.file(Db), QStringLiteral("PRAGMA integrity_check")).first().first().toString(),
             QStringLiteral("ok"));
}

void TestAccessConversion::keptNameTakesANumber()
{
    if (!access::canRead())
        QSKIP("this build has no Access reader");
    TempProgramFolder dir;
    dir.write(Db, AccessFixture().file);
    dir.write(Kept, "an older copy");
    dir.write(QStringLiteral("Pattern List (Access 2).MDB"), "another one");
    QCOMPARE(access::keptName(dir.file(Db)), QStringLiteral("Pattern List (Access 3).MDB"));
    const access::Report report = access::convert(dir.file(Db));
    QVERIFY(report.ok);
    QCOMPARE(report.originalName, QStringLiteral("Pattern List (Access 3).MDB"));
    QCOMPARE(dir.read(Kept), QByteArray("an older copy"));
    QCOMPARE(dir.read(QStringLiteral("Pattern List (Access 3).MDB")), AccessFixture().file);
}

void TestAccessConversion::failureAtEachStepKeepsTheOriginal_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("words");
    for (access::Step s : {access::Step::Read, access::Step::Write, access::Step::Check,
                           access::Step::KeepOriginal, access::Step::PutInPlace})
        QTest::newRow(qPrintable(access::stepName(s))) << int(s) << access::stepName(s);
}

void TestAccessConversion::failureAtEachStepKeepsTheOriginal()
{
    if (!access::canRead())
        QSKIP("this build has no Access reader");
    QFETCH(int, step);
    QFETCH(QString, words);
    const QByteArray original = AccessFixture().file;
    TempProgramFolder dir;
    dir.write(Db, original);
    QList<access::Step> reached;
    const access::Report report = access::convert(dir.file(Db), [&](access::Step s) {
        reached << s;
        return int(s) == step;
    });
    QVERIFY(!report.ok);
    QCOMPARE(int(report.failedStep), step);
    QVERIFY(!words.isEmpty());
    QCOMPARE(int(reached.last()), step);
    QCOMPARE(files(dir), QStringList{Db});
    QCOMPARE(dir.read(Db), original);
}

void TestAccessConversion::fileWithoutPatternTablesIsLeftAlone_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("Jet 4") << QStringLiteral("DateTestDatabase.mdb");
    QTest::newRow("ACE") << QStringLiteral("ASampleDatabase.accdb");
}

void TestAccessConversion::fileWithoutPatternTablesIsLeftAlone()
{
    if (!access::canRead())
        QSKIP("this build has no Access reader");
    QFETCH(QString, fixture);
    QFile f(realFixture(fixture));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray original = f.readAll();
    TempProgramFolder dir;
    dir.write(Db, original);
    const access::Report report = access::convert(dir.file(Db));
    QVERIFY(!report.ok);
    QVERIFY(report.noPatternTables);
    QVERIFY2(report.error.contains(QStringLiteral("no tables Pattern_List and Picture_List")),
             qPrintable(report.error));
    QCOMPARE(files(dir), QStringList{Db});
    QCOMPARE(dir.read(Db), original);
}

void TestAccessConversion::oleWrappingThatHoldsNoImageStays()
{
    bool unwrapped = true;
    const QByteArray notOle = "BM not really";
    QCOMPARE(access::unwrapPicture(notOle, &unwrapped), notOle);
    QVERIFY(!unwrapped);
    // A package of some other kind: the bytes stay as they were.
    QByteArray ole = QByteArray::fromHex("151c1400020000000100010014001500ffffffff0000");
    ole += QByteArray::fromHex("01050000020000000800000050616b6167650000000000000000000004000000") + "abcd";
    QCOMPARE(access::unwrapPicture(ole, &unwrapped), ole);
    QVERIFY(!unwrapped);
}

void TestAccessConversion::convertsAFileOfManyPages()
{
    if (!access::canRead())
        QSKIP("this build has no Access reader");
    // Far more than the 512 pages one usage map of the first kind covers:
    // a long value of 3 MB, then the table's own pages after it.
    QByteArray big(3 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(QRandomGenerator::global()->bounded(256));
    QList<QVariantList> steps;
    for (int i = 1; i <= 3000; ++i)
        steps << QVariantList{QStringLiteral("Long"), i, 1.5, QStringLiteral("figure %1").arg(i), 1};
    using test::jet4::Column;
    using test::jet4::Type;
    const QByteArray file =
        test::jet4::write({{QStringLiteral("Pattern_List"),
                            {{QStringLiteral("Pattern"), Type::Text, 50},
                             {QStringLiteral("Step"), Type::Integer},
                             {QStringLiteral("Duration"), Type::Double},
                             {QStringLiteral("Text_Spoken"), Type::Text, 255},
                             {QStringLiteral("Picture_Num"), Type::Integer}},
                            steps},
                           {QStringLiteral("Picture_List"),
                            {{QStringLiteral("ID"), Type::Long}, {QStringLiteral("Picture"), Type::Ole}},
                            {{1, big}}}});
    QVERIFY(file.size() / 4096 > 800);
    TempProgramFolder dir;
    dir.write(Db, file);
    const access::Report report = access::convert(dir.file(Db));
    QVERIFY2(report.ok, qPrintable(report.error));
    QCOMPARE(report.steps, 3000);
    QCOMPARE(rows(dir.file(Db), QStringLiteral("SELECT max(Step), count(*) FROM Pattern_List")),
             (QList<QVariantList>{{3000, 3000}}));
    QCOMPARE(
        rows(dir.file(Db), QStringLiteral("SELECT Picture FROM Picture_List")).first().first().toByteArray(),
        big);
}

void TestAccessConversion::hostileFileEndsInOneReport_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("words");
    QTest::addColumn<int>("timeLimit");
    const QByteArray written = AccessFixture().file;
    QTest::newRow("crash in the table list, cut short")
        << hostile(QStringLiteral("access_segv.mdb")) << QStringLiteral("cut short") << 30000;
    QTest::newRow("crash in the table list") << wholePages(hostile(QStringLiteral("access_segv.mdb")))
                                             << QStringLiteral("the reader crashed on it") << 30000;
    QTest::newRow("columns that cannot be read")
        << hostile(QStringLiteral("access_null_columns.mdb")) << QStringLiteral("the columns of") << 30000;
    QTest::newRow("memory without end, cut short")
        << hostile(QStringLiteral("access_oom.mdb")) << QStringLiteral("cut short") << 30000;
    QTest::newRow("memory without end") << wholePages(hostile(QStringLiteral("access_oom.mdb")))
                                        << QStringLiteral("needed more than 512 MB of memory") << 30000;
    QTest::newRow("a loop without end") << hostile(QStringLiteral("access_hang.accdb"))
                                        << QStringLiteral("took longer than 2 seconds") << 2000;
    QTest::newRow("written, cut inside its last page")
        << written.left(written.size() - 100) << QStringLiteral("cut short") << 30000;
    QTest::newRow("written, its last page lost")
        << written.left(written.size() - 4096) << QStringLiteral("list of tables is incomplete") << 30000;
    QTest::newRow("written, the header page alone")
        << written.left(4096) << QStringLiteral("cut short") << 30000;
    const QByteArray real = readFile(realFixture(QStringLiteral("DateTestDatabase.mdb")));
    QTest::newRow("real Jet 4, cut inside a page")
        << real.left(real.size() / 2 + 100) << QStringLiteral("cut short") << 30000;
}

void TestAccessConversion::hostileFileEndsInOneReport()
{
    if (!access::canRead())
        QSKIP("this build has no Access reader");
    QFETCH(QByteArray, bytes);
    QFETCH(QString, words);
    QFETCH(int, timeLimit);
    exchange::ConversionProcess::setTimeLimit(timeLimit);
    TempProgramFolder dir;
    dir.write(Db, bytes);
    const ProgramRun run = runConversionProgram(dir.file(Db));
    QVERIFY(!run.report.ok);
    QVERIFY2(run.report.damaged, qPrintable(run.report.error));
    QVERIFY(!run.report.noPatternTables);
    QVERIFY2(run.report.error.contains(words), qPrintable(run.report.error));
    QVERIFY2(run.milliseconds < timeLimit + 10000, qPrintable(QString::number(run.milliseconds)));
    QCOMPARE(files(dir), QStringList{Db});
    QCOMPARE(dir.read(Db), bytes);
}

void TestAccessConversion::conversionProgramConvertsInPlace()
{
    if (!access::canRead())
        QSKIP("this build has no Access reader");
    const AccessFixture fixture;
    TempProgramFolder dir;
    dir.write(Db, fixture.file);
    const ProgramRun run = runConversionProgram(dir.file(Db));
    QVERIFY2(run.report.ok, qPrintable(run.report.error));
    QCOMPARE(run.report.patterns, 2);
    QCOMPARE(run.report.steps, 5);
    QCOMPARE(run.report.pictures, 4);
    QCOMPARE(run.report.unwrapped, 1);
    QCOMPARE(run.report.originalName, Kept);
    QCOMPARE(files(dir), (QStringList{Kept, Db}));
    QCOMPARE(dir.read(Kept), fixture.file);
    QCOMPARE(stepRows(dir.file(Db)), 5);

    // Without its program the conversion says so and changes nothing.
    dir.write(Db, fixture.file);
    QFile::remove(dir.file(Kept));
    exchange::ConversionProcess::setProgram(dir.file(QStringLiteral("no-such-program")));
    const ProgramRun missing = runConversionProgram(dir.file(Db));
    QVERIFY(!missing.report.ok);
    QVERIFY2(missing.report.error.startsWith(QStringLiteral("the conversion program could not be started")),
             qPrintable(missing.report.error));
    QCOMPARE(files(dir), QStringList{Db});
}

void TestAccessConversion::killedAtEachStepLeavesThePatternsReadable_data()
{
    QTest::addColumn<int>("dieAt");
    QTest::addColumn<int>("outcome");
    using Outcome = access::Recovery::Outcome;
    QTest::newRow("reading") << 1 << int(Outcome::Nothing);
    QTest::newRow("writing, before the commit") << 2 << int(Outcome::Undone);
    QTest::newRow("checking") << 3 << int(Outcome::Undone);
    QTest::newRow("keeping the original") << 4 << int(Outcome::Undone);
    QTest::newRow("keeping the original, its name recorded") << 5 << int(Outcome::Undone);
    QTest::newRow("putting the new database in place") << 6 << int(Outcome::Finished);
    QTest::newRow("clearing up") << 7 << int(Outcome::Finished);
}

void TestAccessConversion::killedAtEachStepLeavesThePatternsReadable()
{
    if (!access::canRead())
        QSKIP("this build has no Access reader");
    QFETCH(int, dieAt);
    QFETCH(int, outcome);
    const AccessFixture fixture;
    TempProgramFolder dir;
    dir.write(Db, fixture.file);
    QProcess killed;
    killed.start(QStringLiteral(VANTORO_CONVERT_KILLED), {dir.file(Db), QString::number(dieAt)});
    QVERIFY(killed.waitForFinished(60000));
    QCOMPARE(killed.exitStatus(), QProcess::CrashExit);

    // The next start: the lock of the killed program does not hold, and
    // no starter database takes the pattern list's name.
    QLockFile lock(access::WorkFiles(dir.file(Db)).lock);
    lock.setStaleLockTime(0);
    QVERIFY(lock.tryLock(0));
    TempProgramFolder shipped;
    shipped.write(Db, "a starter database");
    ProgramFolder::seed(shipped.path(), dir.path());
    const access::Recovery recovery = access::recover(dir.file(Db));
    QCOMPARE(int(recovery.outcome), outcome);
    lock.unlock();

    if (recovery.outcome == access::Recovery::Outcome::Finished) {
        QCOMPARE(recovery.originalName, Kept);
        QCOMPARE(files(dir), (QStringList{Kept, Db}));
        QCOMPARE(dir.read(Kept), fixture.file);
        QCOMPARE(stepRows(dir.file(Db)), 5);
    } else {
        QCOMPARE(files(dir), QStringList{Db});
        QCOMPARE(dir.read(Db), fixture.file);
        // and it converts as if nothing had happened
        const access::Report again = access::convert(dir.file(Db));
        QVERIFY2(again.ok, qPrintable(again.error));
        QCOMPARE(again.originalName, Kept);
    }
    QCOMPARE(int(access::recover(dir.file(Db)).outcome), int(access::Recovery::Outcome::Nothing));
}

void TestAccessConversion::olderConversionCutBetweenItsRenames_data()
{
    QTest::addColumn<bool>("newFileComplete");
    QTest::newRow("the new database was complete") << true;
    QTest::newRow("the new database is not one") << false;
}

void TestAccessConversion::olderConversionCutBetweenItsRenames()
{
    if (!access::canRead())
        QSKIP("this build has no Access reader");
    QFETCH(bool, newFileComplete);
    // What an earlier version left when it was killed between renaming the
    // original and renaming the new database: no "Pattern List.MDB" at all.
    const AccessFixture fixture;
    TempProgramFolder dir;
    dir.write(Db, fixture.file);
    QVERIFY(access::convert(dir.file(Db)).ok);
    const QByteArray converted = dir.read(Db);
    QVERIFY(QFile::rename(dir.file(Db), dir.file(Db + QStringLiteral(".converting"))));
    if (!newFileComplete)
        dir.write(Db + QStringLiteral(".converting"), "SQLite format 3");

    TempProgramFolder shipped;
    shipped.write(Db, "a starter database");
    ProgramFolder::seed(shipped.path(), dir.path());
    QVERIFY(!QFile::exists(dir.file(Db)));

    const access::Recovery recovery = access::recover(dir.file(Db));
    if (newFileComplete) {
        QCOMPARE(int(recovery.outcome), int(access::Recovery::Outcome::Finished));
        QCOMPARE(recovery.originalName, Kept);
        QCOMPARE(files(dir), (QStringList{Kept, Db}));
        QCOMPARE(dir.read(Db), converted);
        QCOMPARE(dir.read(Kept), fixture.file);
    } else {
        QCOMPARE(int(recovery.outcome), int(access::Recovery::Outcome::Undone));
        QCOMPARE(files(dir), QStringList{Db});
        QCOMPARE(dir.read(Db), fixture.file);
    }
}

QTEST_GUILESS_MAIN(TestAccessConversion)
#include "tst_accessconversion.moc"
