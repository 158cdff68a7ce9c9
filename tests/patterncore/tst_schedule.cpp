/*
 * Checks the arithmetic that turns step durations into call times, on Step values built in memory.
 * Durations pass through numberOf into the steps; timings adds them up into start seconds and
 * scales those by the speed into due seconds. dueSeconds repeats the scaling later from the start
 * seconds kept in the steps, as after a speed change. The two routes can part when durations are
 * fractional, so the table holds an expected list for each.
 */
#include "patterncore/callingschedule.h"

#include <QtTest>

using namespace vantoro;

namespace {
/// Steps with these durations (a null or text entry has none).
QVector<Step> stepsWithDurations(const QVariantList &durations)
{
    QVector<Step> steps;
    for (const QVariant &d : durations) {
        Step step;
        step.duration = schedule::numberOf(d);
        steps.append(step);
    }
    return steps;
}

QList<double> starts(const QVector<schedule::Timing> &timings)
{
    QList<double> out;
    for (const schedule::Timing &t : timings)
        out << double(t.startSecond);
    return out;
}

QList<double> dues(const QVector<schedule::Timing> &timings)
{
    QList<double> out;
    for (const schedule::Timing &t : timings)
        out << double(t.dueSecond);
    return out;
}

QList<double> doubles(const QVector<float> &seconds)
{
    QList<double> out;
    for (float s : seconds)
        out << double(s);
    return out;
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
        // QCOMPARE on floats allows a small tolerance, so the side of the decimal value on which
        // each factor lies is checked in double. That side decides whether a product that looks
        // whole is cut down to the second below.
        QVERIFY(double(schedule::speedFactor(10)) < 0.9); // the float nearest 0.9 lies below it
        QVERIFY(double(schedule::speedFactor(20)) > 0.8);
        QVERIFY(double(schedule::speedFactor(95)) > 0.05);
        // The fraction is cut off, not rounded: 10 times a factor just under 0.9 is about
        // 8.9999998, which gives 8. A product rounded to float first would be 9, so the precision
        // of the multiplication matters.
        QCOMPARE(schedule::scaleStartSecond(10, schedule::speedFactor(10)), 8.0f); // not 9
        QCOMPARE(schedule::scaleStartSecond(1, schedule::speedFactor(95)), 1.0f);  // never below 1
        QCOMPARE(schedule::scaleStartSecond(-4, 1.0f), 1.0f);
        QCOMPARE(schedule::speedLabel(-30), QString("-30%"));
        QCOMPARE(schedule::speedLabel(25), QString("25%"));
    }

    // The warm-up pattern and a pattern of fractional durations: the start
    // and due seconds of a start at `speed`, and the due seconds of a speed
    // change back to it (scaled from the whole start seconds).
    void startAndRescale_data()
    {
        QTest::addColumn<QVariantList>("durations");
        QTest::addColumn<int>("speed");
        QTest::addColumn<QList<double>>("startSec");
        QTest::addColumn<QList<double>>("dueFromStart");
        QTest::addColumn<QList<double>>("dueFromRescale");
        const QVariantList example{5.0, 8.0, 6.0, 10.0};
        // The start seconds do not depend on the speed: 1, 1 + 5 = 6, 6 + 8 = 14 and 14 + 6 = 20,
        // with the last duration unused. This list hides the helper function of the same name
        // inside this method.
        const QList<double> starts{1, 6, 14, 20};
        QTest::newRow("speed 0") << example << 0 << starts << QList<double>{1, 6, 14, 20}
                                 << QList<double>{1, 6, 14, 20};
        // With a factor just below 0.9, 6 gives 5.4 and so 5, 14 gives 12.6 and so 12, and 20
        // falls just short of 18 and gives 17.
        QTest::newRow("speed 10") << example << 10 << starts << QList<double>{1, 5, 12, 17}
                                  << QList<double>{1, 5, 12, 17};
        QTest::newRow("speed 20") << example << 20 << starts << QList<double>{1, 4, 11, 16}
                                  << QList<double>{1, 4, 11, 16};
        QTest::newRow("speed 50") << example << 50 << starts << QList<double>{1, 3, 7, 10}
                                  << QList<double>{1, 3, 7, 10};
        QTest::newRow("speed -50") << example << -50 << starts << QList<double>{1, 9, 21, 30}
                                   << QList<double>{1, 9, 21, 30};
        QTest::newRow("speed -100") << example << -100 << starts << QList<double>{2, 12, 28, 40}
                                    << QList<double>{2, 12, 28, 40};
        // 20 times 0.05 just reaches 1 and the earlier products are below it, so the lower limit
        // of 1 puts all four steps on the same second.
        QTest::newRow("speed 95") << example << 95 << starts << QList<double>{1, 1, 1, 1}
                                  << QList<double>{1, 1, 1, 1};
        // The uncut starts are 1, 3.5, 6 and 8.5. A start doubles these to 2, 7, 12 and 17, while
        // a speed change doubles the whole seconds 1, 3, 6 and 8 and so gives 6 and 16 for the
        // second and fourth step.
        QTest::newRow("2.5 s steps at -100")
            << QVariantList{2.5, 2.5, 2.5, 2.5} << -100 << QList<double>{1, 3, 6, 8}
            << QList<double>{2, 7, 12, 17} << QList<double>{2, 6, 12, 16};
        QTest::newRow("null duration repeats the second")
            << QVariantList{5.0, QVariant(), 6.0, 10.0} << 0 << QList<double>{1, 6, 6, 12}
            << QList<double>{1, 6, 6, 12} << QList<double>{1, 6, 6, 12};
        QTest::newRow("text duration adds nothing")
            << QVariantList{5.0, QString("long"), 6.0} << 0 << QList<double>{1, 6, 6}
            << QList<double>{1, 6, 6} << QList<double>{1, 6, 6};
        // The start second may fall below 1, here 11 - 20 = -9, and is kept so; the limit of 1
        // applies to the due second.
        QTest::newRow("negative duration goes back")
            << QVariantList{10.0, -20.0, 30.0} << 0 << QList<double>{1, 11, -9} << QList<double>{1, 11, 1}
            << QList<double>{1, 11, 1};
        // 1 + 1e39 does not fit a float, whose limit is about 3.4e38, so the sum stays at 1 and
        // the 2.0 of the next step takes it to 3.
        QTest::newRow("a sum past the float range adds nothing")
            << QVariantList{1e39, 2.0, 3.0} << 0 << QList<double>{1, 1, 3} << QList<double>{1, 1, 3}
            << QList<double>{1, 1, 3};
        QTest::newRow("no steps") << QVariantList{} << 0 << QList<double>{} << QList<double>{}
                                  << QList<double>{};
    }
    void startAndRescale()
    {
        QFETCH(QVariantList, durations);
        QFETCH(int, speed);
        QFETCH(QList<double>, startSec);
        QFETCH(QList<double>, dueFromStart);
        QFETCH(QList<double>, dueFromRescale);
        QVector<Step> steps = stepsWithDurations(durations);
        const QVector<schedule::Timing> timings = schedule::timings(steps, speed);
        QCOMPARE(starts(timings), startSec);
        QCOMPARE(dues(timings), dueFromStart);

        // dueSeconds reads the start seconds from the steps; without this copy they would all be
        // missing and each due second would come out as 1.
        for (int i = 0; i < steps.size(); ++i)
            steps[i].startSecond = timings.at(i).startSecond;
        QCOMPARE(doubles(schedule::dueSeconds(steps, speed)), dueFromRescale);
    }

    // A speed change scales the stored start seconds: one that is missing
    // takes the one before it, 0 (and so second 1) at first.
    void dueSeconds_missingStartTakesThePreviousOne()
    {
        // The first step counts as 0, which the limit lifts to 1. The third and fourth take the 10
        // of the second, so all three give 20 at factor 2 and 5 at factor 0.5.
        QVector<Step> steps(4);
        steps[1].startSecond = 10;
        steps[3].startSecond = 1e40; // past the float range: as if missing
        QCOMPARE(doubles(schedule::dueSeconds(steps, -100)), (QList<double>{1, 20, 20, 20}));
        QCOMPARE(doubles(schedule::dueSeconds(steps, 50)), (QList<double>{1, 5, 5, 5}));
    }

    void numberOf_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("number");
        QTest::newRow("null") << QVariant() << false << 0.0;
        QTest::newRow("int") << QVariant(7) << true << 7.0;
        QTest::newRow("double") << QVariant(2.5) << true << 2.5;
        QTest::newRow("text number, blanks around") << QVariant(QString(" 4.5 ")) << true << 4.5;
        QTest::newRow("text") << QVariant(QString("long")) << false << 0.0;
        // Qt's own text conversion accepts "inf" as a double, so numberOf has to refuse values
        // that are not finite.
        QTest::newRow("text infinity") << QVariant(QString("inf")) << false << 0.0;
        QTest::newRow("bytes") << QVariant(QByteArray("5")) << false << 0.0;
    }
    void numberOf()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, isNumber);
        QFETCH(double, number);
        const std::optional<double> n = schedule::numberOf(value);
        QCOMPARE(n.has_value(), isNumber);
        if (isNumber)
            QCOMPARE(*n, number);
    }
};

QTEST_MAIN(TestSchedule)
#include "tst_schedule.moc"
