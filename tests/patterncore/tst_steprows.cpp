/*
 * Runs the schedule against database files: PatternDb writes the rows, a DataSource selects them,
 * steprows::load reads them as steps, the schedule functions time them and the result is stored
 * back. The helpers start and rescale are this round trip for a start and for a speed change. A
 * speed change works on the start seconds that an earlier start left in the rows, so a start comes
 * first. Results are checked in the file through PatternDb and in the rows through the DataSource,
 * because the two differ when the file cannot be written.
 */
#include "patterncore/callingschedule.h"
#include "patterncore/datasource.h"
#include "patterncore/patternqueries.h"
#include "patterncore/patternselection.h"
#include "patterncore/steprows.h"
#include "patternfixture.h"
#include "tempprogramfolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::test;

namespace {
// Null becomes -1, so a column that was never filled cannot pass for one that holds 0.
QList<double> numbers(const QVariantList &values)
{
    QList<double> out;
    for (const QVariant &v : values)
        out << (v.isNull() ? -1.0 : v.toDouble());
    return out;
}

// Steps are numbered from 1 and the picture number equals the step number. "P" is the pattern name
// that the tests select.
QList<StepRow> rowsWithDurations(const QVariantList &durations)
{
    QList<StepRow> rows;
    int step = 1;
    for (const QVariant &d : durations) {
        rows.append({"P", step, d, QStringLiteral("step %1").arg(step), step});
        ++step;
    }
    return rows;
}

/// A start of calling at `speed` over the rows, as the engine makes it.
patternerror::Failure start(DataSource &rows, int speed)
{
    // The steps are loaded anew for each start, so the durations now in the rows count, not those
    // of an earlier start.
    return steprows::storeTimings(rows, schedule::timings(steprows::load(rows), speed));
}

/// A speed change to `speed` over the rows, as the engine makes it.
patternerror::Failure rescale(DataSource &rows, int speed)
{
    // Durations play no part here: the due seconds come from the stored start seconds, and
    // Start_Sec stays as it was.
    return steprows::storeDueSeconds(rows, schedule::dueSeconds(steprows::load(rows), speed));
}
} // namespace

class TestStepRows : public QObject
{
    Q_OBJECT

private slots:
    // What a row holds, as the step calling sees.
    void load_data()
    {
        QTest::addColumn<StepRow>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("picture");
        QTest::addColumn<bool>("hasDuration");
        QTest::newRow("plain") << StepRow{"P", 1, 5.0, "Loop", 11} << "Loop" << 11 << true;
        QTest::newRow("empty text, no duration")
            << StepRow{"P", 1, QVariant(), QVariant(), 11} << "" << 11 << false;
        // A duration that is not a number leaves the step without one, as null does; the row still
        // counts as a step.
        QTest::newRow("text duration") << StepRow{"P", 1, "long", "A", 11} << "A" << 11 << false;
        QTest::newRow("null picture") << StepRow{"P", 1, 5.0, "A", QVariant()} << "A" << 0 << true;
        QTest::newRow("text picture") << StepRow{"P", 1, 5.0, "A", "seven"} << "A" << 0 << true;
        // The picture number has to fit a signed 16-bit value, at most 32767, so 40000 falls back
        // to 0, while the -3 of the next row fits and is kept.
        QTest::newRow("picture past 16 bits") << StepRow{"P", 1, 5.0, "A", 40000} << "A" << 0 << true;
        QTest::newRow("negative picture") << StepRow{"P", 1, 5.0, "A", -3} << "A" << -3 << true;
        QTest::newRow("number as text") << StepRow{"P", 1, 5.0, 42, 11} << "42" << 11 << true;
    }
    void load()
    {
        QFETCH(StepRow, row);
        QFETCH(QString, text);
        QFETCH(int, picture);
        QFETCH(bool, hasDuration);
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        db.addSteps({row});
        DataSource ds("steps");
        ds.setDatabaseName(db.path());
        QVERIFY(selection::selectPattern(ds, "P"));
        const QVector<Step> steps = steprows::load(ds);
        QCOMPARE(steps.size(), 1);
        QCOMPARE(steps.first().text, text);
        QCOMPARE(int(steps.first().pictureNumber), picture);
        QCOMPARE(steps.first().duration.has_value(), hasDuration);
        QCOMPARE(steps.first().number, std::optional<double>(1));
        // Never scheduled: no seconds, and the due second is empty rather than missing.
        QVERIFY(!steps.first().startSecond && !steps.first().dueSecond);
        QVERIFY(steps.first().dueSecondEmpty);
    }

    // Rows of a query without the schedule's fields read as steps that do
    // not wait: no field is no empty second.
    void load_missingFields()
    {
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        db.addSteps(warmUpSteps());
        DataSource ds("steps");
        ds.setDatabaseName(db.path());
        // One column is selected, so picture, duration and both seconds are absent. dueSecondEmpty
        // must then be false, whereas a row that has the field with null in it, as in load(),
        // gives true.
        ds.setRecordSource(QStringLiteral("SELECT [Text_Spoken] FROM [Pattern_List]"));
        QVERIFY(ds.refresh());
        const QVector<Step> steps = steprows::load(ds);
        QCOMPARE(steps.size(), 4);
        QCOMPARE(steps.at(1).text, QString("Roll"));
        QCOMPARE(int(steps.at(1).pictureNumber), 0);
        QVERIFY(!steps.at(1).dueSecond && !steps.at(1).dueSecondEmpty && !steps.at(1).duration);
        // A source with no record set gives an empty list, so callers can load before a pattern is
        // chosen.
        QVERIFY(steprows::load(DataSource("none")).isEmpty());
    }

    // The cache reads the rows again after a change of them, and only then.
    void cache_followsTheRows()
    {
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        db.addSteps(warmUpSteps());
        DataSource ds("steps");
        ds.setDatabaseName(db.path());
        // The cache is made before the source has any rows and follows its later changes, so the
        // source must outlive it.
        steprows::Cache cache(ds);
        QVERIFY(cache.steps().isEmpty());
        QVERIFY(selection::selectPattern(ds, "Pilot's Warm-up"));
        QCOMPARE(cache.steps().size(), 4);
        QVERIFY(ds.updateRow(1, {{"Text_Spoken", "Barrel roll"}}));
        QCOMPARE(cache.steps().at(1).text, QString("Barrel roll"));
        // A start stores its seconds as a batch, and the cache has to notice that just as it
        // notices updateRow. The last step starts at second 20, so at factor 2 it is due at 40.
        QVERIFY(start(ds, -100).number == 0);
        QCOMPARE(cache.steps().at(3).dueSecond, std::optional<double>(40));
        QVERIFY(ds.deleteRow(0));
        QCOMPARE(cache.steps().size(), 3);
        QVERIFY(selection::selectPattern(ds, "nothing"));
        QVERIFY(cache.steps().isEmpty());
    }

    // The stored Start_Sec and Var_Start_Sec after a start and after a speed
    // change, in one batch, the first row current after each.
    void storesTheSchedule_data()
    {
        QTest::addColumn<QVariantList>("durations");
        QTest::addColumn<int>("speed");
        QTest::addColumn<QList<double>>("startSec");
        QTest::addColumn<QList<double>>("dueFromStart");
        QTest::addColumn<QList<double>>("dueFromRescale");
        QTest::newRow("warm-up at 20")
            << QVariantList{5.0, 8.0, 6.0, 10.0} << 20 << QList<double>{1, 6, 14, 20}
            << QList<double>{1, 4, 11, 16} << QList<double>{1, 4, 11, 16};
        // The file keeps 3 and 8 for the starts 3.5 and 8.5, which is why the rescaled list has 6
        // and 16 where the start gave 7 and 17.
        QTest::newRow("2.5 s steps at -100")
            << QVariantList{2.5, 2.5, 2.5, 2.5} << -100 << QList<double>{1, 3, 6, 8}
            << QList<double>{2, 7, 12, 17} << QList<double>{2, 6, 12, 16};
        QTest::newRow("null duration") << QVariantList{5.0, QVariant(), 6.0} << 0 << QList<double>{1, 6, 6}
                                       << QList<double>{1, 6, 6} << QList<double>{1, 6, 6};
    }
    void storesTheSchedule()
    {
        QFETCH(QVariantList, durations);
        QFETCH(int, speed);
        QFETCH(QList<double>, startSec);
        QFETCH(QList<double>, dueFromStart);
        QFETCH(QList<double>, dueFromRescale);
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        db.addSteps(rowsWithDurations(durations));
        DataSource ds("steps");
        ds.setDatabaseName(db.path());
        QVERIFY(selection::selectPattern(ds, "P"));

        // The spies are attached after the selection, so the signals of loading the pattern are
        // not counted.
        QSignalSpy rowSignals(&ds, &DataSource::rowChanged);
        QSignalSpy batchSignals(&ds, &DataSource::rowsChanged);
        // Leaves the first row, so that the check for row 0 below proves that the store went back
        // to it.
        ds.moveNext();
        QVERIFY(!start(ds, speed).isFailure());
        QCOMPARE(ds.currentRow(), 0);
        QCOMPARE(numbers(db.column("Start_Sec")), startSec);
        QCOMPARE(numbers(db.column("Var_Start_Sec")), dueFromStart);
        // The change of all rows is reported by a single rowsChanged; a rowChanged for each step
        // would make listeners read the rows again and again.
        QCOMPARE(rowSignals.count(), 0);
        QCOMPARE(batchSignals.count(), 1);

        // Speed 0 comes first so that the next speed change has to rebuild the due seconds from
        // Start_Sec. For the 2.5 s steps they go from 2, 7, 12, 17 to 1, 3, 6, 8 and then to 2, 6,
        // 12, 16.
        QVERIFY(!rescale(ds, 0).isFailure());
        ds.moveNext();
        QVERIFY(!rescale(ds, speed).isFailure());
        QCOMPARE(ds.currentRow(), 0);
        QCOMPARE(numbers(db.column("Start_Sec")), startSec);
        QCOMPARE(numbers(db.column("Var_Start_Sec")), dueFromRescale);
        // One batch for the start and one for each of the two speed changes.
        QCOMPARE(batchSignals.count(), 3);
    }

    // Another program holds the file, or it has gone: the store waits for the
    // lock once at most, returns why nothing was saved, and the rows hold the
    // new schedule while the file keeps the old one.
    void unwritableFile_rowsHoldTheNewSchedule_data()
    {
        QTest::addColumn<QByteArray>("problem");
        QTest::addColumn<bool>("speedChange");
        QTest::addColumn<int>("failure");
        using namespace patternerror;
        QTest::newRow("locked, start") << QByteArray("locked") << false << int(DatabaseBusy);
        QTest::newRow("locked, speed change") << QByteArray("locked") << true << int(DatabaseBusy);
        QTest::newRow("read left open, start") << QByteArray("read open") << false << int(DatabaseBusy);
        QTest::newRow("read left open, speed change") << QByteArray("read open") << true << int(DatabaseBusy);
        QTest::newRow("deleted, start") << QByteArray("deleted") << false << int(DatabaseGone);
        QTest::newRow("deleted, speed change") << QByteArray("deleted") << true << int(DatabaseGone);
    }
    void unwritableFile_rowsHoldTheNewSchedule()
    {
        QFETCH(QByteArray, problem);
        QFETCH(bool, speedChange);
        QFETCH(int, failure);
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        // Enough rows to expose a wait for each of them: even at half a second a row, 40 waits
        // take 20 s against the limit of 5 s below.
        const int rows = 40;
        db.addSteps(rowsWithDurations(QVariantList(rows, 5.0)));
        DataSource ds("steps");
        ds.setDatabaseName(db.path());
        QVERIFY(selection::selectPattern(ds, "P"));
        // This start succeeds and gives the file its old schedule, due at 1, 6, 11 and so on up to
        // 196. The failed store at -100 must leave these values in place.
        QVERIFY(!start(ds, 0).isFailure());
        const QVariantList stored = db.column("Var_Start_Sec");

        // Stays null in the deleted case, where the reset() below does nothing.
        std::unique_ptr<OtherProgramLock> lock;
        // An exclusive lock shuts out reading and writing, while a read left open still lets
        // others read but holds up the write. Both have to come out as busy.
        if (problem == "locked")
            lock = std::make_unique<OtherProgramLock>(db.path(), OtherProgramLock::Exclusive);
        else if (problem == "read open")
            lock = std::make_unique<OtherProgramLock>(db.path(), OtherProgramLock::ReadOpen);
        else
            QVERIFY(QFile::remove(db.path()));
        // Started once the lock is in place, so that the store alone is timed.
        QElapsedTimer clock;
        clock.start();
        const patternerror::Failure unsaved = speedChange ? rescale(ds, -100) : start(ds, -100);
        // One wait of half a second at most; a wait per row took 80 s here.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(unsaved.number, failure);
        QCOMPARE(ds.currentRow(), 0);
        // Step i starts at 1 + 5 * i and factor 2 doubles it: 2, 12, 22 and so on up to 392. The
        // durations are whole, so a start and a speed change give the same list.
        QList<double> expected;
        for (int i = 0; i < rows; ++i)
            expected << 2.0 * (1 + 5 * i);
        QList<double> held;
        for (int i = 0; i < rows; ++i)
            held << ds.value(i, ds.fieldIndex("Var_Start_Sec")).toDouble();
        QCOMPARE(held, expected);
        // The lock has to go before the file is read again, since an exclusive one would turn away
        // the fixture's read too.
        lock.reset();
        QCOMPARE(db.column("Var_Start_Sec"), stored);
    }

    // Having nothing to store counts as success, both without a record set and with an empty one,
    // so a start or speed change needs no check for rows beforehand.
    void noRows_orNoRecordSet_doNothing()
    {
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        DataSource ds("steps");
        QVERIFY(!start(ds, 0).isFailure()); // no record set at all
        QVERIFY(!rescale(ds, 0).isFailure());
        ds.setDatabaseName(db.path());
        QVERIFY(selection::selectPattern(ds, "nothing"));
        QVERIFY(!start(ds, 0).isFailure());
        QVERIFY(!rescale(ds, 20).isFailure());
        QVERIFY(ds.atEnd());
    }
};

QTEST_MAIN(TestStepRows)
#include "tst_steprows.moc"
