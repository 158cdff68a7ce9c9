/*
 * Runs one table of step numbers through the schema's step check and compares the problem kind,
 * the reported words and the fits() shortcut. Each row names the kind of number, a value at or
 * beyond a limit, and the result expected for it.
 */
#include "patterncore/patternschema.h"

#include <QtTest>
#include <limits>

using namespace vantoro::schema;

// addColumn and QFETCH carry row values by metatype, which is why both enums are declared here.
Q_DECLARE_METATYPE(vantoro::schema::StepNumber)
Q_DECLARE_METATYPE(vantoro::schema::StepCheck::Problem)

class TestPatternSchema : public QObject
{
    Q_OBJECT

private slots:
    // The limits every reader of steps holds them to, with the words it reports.
    void checkStep_data()
    {
        QTest::addColumn<StepNumber>("which");
        QTest::addColumn<double>("value");
        QTest::addColumn<StepCheck::Problem>("problem");
        QTest::addColumn<QString>("text");
        const QString notWhole = QStringLiteral("is not a whole number from -32768 to 32767");
        const QString outOfRange = QStringLiteral("is out of range");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("smallest picture") << StepNumber::Picture << -32768.0 << StepCheck::Fits << QString();
        QTest::newRow("largest picture") << StepNumber::Picture << 32767.0 << StepCheck::Fits << QString();
        // One past the largest 16-bit value. The problem kind differs from that of 7.5 below,
        // though both give the same words.
        QTest::newRow("picture past 16 bits")
            << StepNumber::Picture << 32768.0 << StepCheck::OutOfRange << notWhole;
        QTest::newRow("picture below")
            << StepNumber::Picture << -32769.0 << StepCheck::OutOfRange << notWhole;
        QTest::newRow("picture with a fraction")
            << StepNumber::Picture << 7.5 << StepCheck::NotWhole << notWhole;
        QTest::newRow("picture not finite")
            << StepNumber::Picture << inf << StepCheck::OutOfRange << notWhole;
        QTest::newRow("fractional step") << StepNumber::Step << 2.5 << StepCheck::Fits << QString();
        // The limit itself still fits, and negative values are held to the same size.
        QTest::newRow("step at the limit") << StepNumber::Step << -1e15 << StepCheck::Fits << QString();
        QTest::newRow("step past it") << StepNumber::Step << 1.5e15 << StepCheck::OutOfRange << outOfRange;
        QTest::newRow("negative duration") << StepNumber::Duration << -1e9 << StepCheck::Fits << QString();
        QTest::newRow("duration past the limit")
            << StepNumber::Duration << 1e10 << StepCheck::OutOfRange << outOfRange;
        // NaN compares false with every bound, so a plain "below minimum or above maximum" test
        // would let it through.
        QTest::newRow("duration not a number")
            << StepNumber::Duration << std::numeric_limits<double>::quiet_NaN() << StepCheck::OutOfRange
            << outOfRange;
    }
    void checkStep()
    {
        QFETCH(StepNumber, which);
        QFETCH(double, value);
        QFETCH(StepCheck::Problem, problem);
        QFETCH(QString, text);
        // The qualified name is needed: inside the class, plain checkStep finds this slot, which
        // takes no arguments.
        const StepCheck check = vantoro::schema::checkStep(which, value);
        QCOMPARE(check.problem, problem);
        QCOMPARE(check.text, text);
        QCOMPARE(check.fits(), problem == StepCheck::Fits);
    }
};

QTEST_APPLESS_MAIN(TestPatternSchema)
#include "tst_patternschema.moc"
