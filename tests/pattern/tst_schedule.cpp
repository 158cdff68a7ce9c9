#include "patterncore/callingschedule.h"
#include "patterncore/datasource.h"
#include "patterncore/patternqueries.h"
#include "patterncore/patternselection.h"
#include "patternfixture.h"
#include "tempprogramfolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::test;

namespace {
QList<double> numbers(const QVariantList &values)
{
    QList<double> out;
    for (const QVariant &v : values)
        out << (v.isNull() ? -1.0 : v.toDouble());
    return out;
}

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
} // namespace

class TestSchedule : public QObject
{
    Q_OBJECT

private slots:
    void speedFactorAndScaling()
    {
        QCOMPARE(schedule::speedFactor(0), 1.0f);
        QCOMPARE(schedule::speedFactor(-100), 2.0f);
        QCOMPARE(schedule::speedFactor(10), 0.9f);
        QVERIFY(double(schedule::speedFactor(10)) < 0.9); // the float nearest 0.9 lies below it
        QVERIFY(double(schedule::speedFactor(20)) > 0.8);
        QVERIFY(double(schedule::speedFactor(95)) > 0.05);
        QCOMPARE(schedule::scaleStartSecond(10, schedule::speedFactor(10)), 8.0f); // not 9
        QCOMPARE(schedule::scaleStartSecond(1, schedule::speedFactor(95)), 1.0f);  // never below 1
        QCOMPARE(schedule::scaleStartSecond(-4, 1.0f), 1.0f);
        QCOMPARE(schedule::speedLabel(-30), QString("-30%"));
        QCOMPARE(schedule::speedLabel(25), QString("25%"));
    }

    // The warm-up pattern and a pattern of fractional durations: Start_Sec and
    // Var_Start_Sec after a start at `slider`, and Var_Start_Sec after the
    // slider is moved away and back (a rescale from the stored Start_Sec).
    void startAndRescale_data()
    {
        QTest::addColumn<QVariantList>("durations");
        QTest::addColumn<int>("slider");
        QTest::addColumn<QList<double>>("startSec");
        QTest::addColumn<QList<double>>("varFromStart");
        QTest::addColumn<QList<double>>("varFromRescale");
        const QVariantList example{5.0, 8.0, 6.0, 10.0};
        const QList<double> starts{1, 6, 14, 20};
        QTest::newRow("slider 0") << example << 0 << starts << QList<double>{1, 6, 14, 20}
                                  << QList<double>{1, 6, 14, 20};
        QTest::newRow("slider 10") << example << 10 << starts << QList<double>{1, 5, 12, 17}
                                   << QList<double>{1, 5, 12, 17};
        QTest::newRow("slider 20") << example << 20 << starts << QList<double>{1, 4, 11, 16}
                                   << QList<double>{1, 4, 11, 16};
        QTest::newRow("slider 50") << example << 50 << starts << QList<double>{1, 3, 7, 10}
                                   << QList<double>{1, 3, 7, 10};
        QTest::newRow("slider -50") << example << -50 << starts << QList<double>{1, 9, 21, 30}
                                    << QList<double>{1, 9, 21, 30};
        QTest::newRow("slider -100") << example << -100 << starts << QList<double>{2, 12, 28, 40}
                                     << QList<double>{2, 12, 28, 40};
        QTest::newRow("slider 95") << example << 95 << starts << QList<double>{1, 1, 1, 1}
                                   << QList<double>{1, 1, 1, 1};
        QTest::newRow("2.5 s steps at -100")
            << QVariantList{2.5, 2.5, 2.5, 2.5} << -100 << QList<double>{1, 3, 6, 8}
            << QList<double>{2, 7, 12, 17} << QList<double>{2, 6, 12, 16};
        QTest::newRow("null duration repeats the second")
            << QVariantList{5.0, QVariant(), 6.0, 10.0} << 0 << QList<double>{1, 6, 6, 12}
            << QList<double>{1, 6, 6, 12} << QList<double>{1, 6, 6, 12};
        QTest::newRow("text duration adds nothing")
            << QVariantList{5.0, QString("long"), 6.0} << 0 << QList<double>{1, 6, 6}
            << QList<double>{1, 6, 6} << QList<double>{1, 6, 6};
    }
    void startAndRescale()
    {
        QFETCH(QVariantList, durations);
        QFETCH(int, slider);
        QFETCH(QList<double>, startSec);
        QFETCH(QList<double>, varFromStart);
        QFETCH(QList<double>, varFromRescale);
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        db.addSteps(rowsWithDurations(durations));
        DataSource ds("Data1");
        ds.setDatabaseName(db.path());
        QVERIFY(selection::selectPattern(ds, "P"));

        QSignalSpy rowSignals(&ds, &DataSource::rowChanged);
        QSignalSpy batchSignals(&ds, &DataSource::rowsChanged);
        ds.moveNext();
        schedule::computeSchedule(ds, slider);
        QCOMPARE(ds.currentRow(), 0);
        QCOMPARE(numbers(db.column("Start_Sec")), startSec);
        QCOMPARE(numbers(db.column("Var_Start_Sec")), varFromStart);
        // One batch for the whole walk.
        QCOMPARE(rowSignals.count(), 0);
        QCOMPARE(batchSignals.count(), 1);

        schedule::rescaleSchedule(ds, 0);
        ds.moveNext();
        schedule::rescaleSchedule(ds, slider);
        QCOMPARE(ds.currentRow(), 0);
        QCOMPARE(numbers(db.column("Start_Sec")), startSec);
        QCOMPARE(numbers(db.column("Var_Start_Sec")), varFromRescale);
    }

    void rescale_nullStartSecTakesThePreviousValue()
    {
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        db.addSteps(rowsWithDurations({5.0, 8.0, 6.0}));
        db.exec("UPDATE Pattern_List SET Start_Sec = NULL WHERE Step = 1");
        db.exec("UPDATE Pattern_List SET Start_Sec = 10 WHERE Step = 2");
        db.exec("UPDATE Pattern_List SET Start_Sec = NULL WHERE Step = 3");
        DataSource ds("Data1");
        ds.setDatabaseName(db.path());
        QVERIFY(selection::selectPattern(ds, "P"));
        schedule::rescaleSchedule(ds, -100);
        QCOMPARE(numbers(db.column("Var_Start_Sec")), (QList<double>{1, 20, 20}));
        QCOMPARE(numbers(db.column("Start_Sec")), (QList<double>{-1, 10, -1}));
    }

    // Another program holds the file, or it has gone: the walk waits for the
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
        const int rows = 40;
        db.addSteps(rowsWithDurations(QVariantList(rows, 5.0)));
        DataSource ds("Data1");
        ds.setDatabaseName(db.path());
        QVERIFY(selection::selectPattern(ds, "P"));
        QVERIFY(!schedule::computeSchedule(ds, 0).isFailure());
        const QVariantList stored = db.column("Var_Start_Sec");

        std::unique_ptr<OtherProgramLock> lock;
        if (problem == "locked")
            lock = std::make_unique<OtherProgramLock>(db.path(), OtherProgramLock::Exclusive);
        else if (problem == "read open")
            lock = std::make_unique<OtherProgramLock>(db.path(), OtherProgramLock::ReadOpen);
        else
            QVERIFY(QFile::remove(db.path()));
        QElapsedTimer clock;
        clock.start();
        const patternerror::Failure unsaved =
            speedChange ? schedule::rescaleSchedule(ds, -100) : schedule::computeSchedule(ds, -100);
        // One wait of half a second at most; a wait per row took 80 s here.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(unsaved.number, failure);
        QCOMPARE(ds.currentRow(), 0);
        QList<double> expected;
        for (int i = 0; i < rows; ++i)
            expected << 2.0 * (1 + 5 * i);
        QList<double> held;
        for (int i = 0; i < rows; ++i)
            held << ds.value(i, ds.fieldIndex("Var_Start_Sec")).toDouble();
        QCOMPARE(held, expected);
        lock.reset();
        QCOMPARE(db.column("Var_Start_Sec"), stored);
    }

    void noRows_orNoRecordSet_doNothing()
    {
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        DataSource ds("Data1");
        schedule::computeSchedule(ds, 0); // no record set at all
        schedule::rescaleSchedule(ds, 0);
        ds.setDatabaseName(db.path());
        QVERIFY(selection::selectPattern(ds, "nothing"));
        schedule::computeSchedule(ds, 0);
        schedule::rescaleSchedule(ds, 20);
        QVERIFY(ds.atEnd());
    }
};

QTEST_MAIN(TestSchedule)
#include "tst_schedule.moc"
