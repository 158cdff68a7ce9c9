#include "core/valueforms.h"

#include <QtTest>

using namespace vantoro;
using namespace vantoro::core;
using namespace vantoro::core::valueforms;

Q_DECLARE_METATYPE(std::optional<double>)

class TestValueForms : public QObject
{
    Q_OBJECT
private slots:
    void displayNumber_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0f << " 0";
        QTest::newRow("positive") << 1200.0f << " 1200";
        QTest::newRow("negative") << -500.0f << "-500";
        QTest::newRow("fraction") << 12.5f << " 12.5";
        QTest::newRow("seven digits") << 1234.5678f << " 1234.568";
        QTest::newRow("large whole") << 123456789.0f << " 123456792";
    }
    void displayNumber()
    {
        QFETCH(float, value);
        QFETCH(QString, text);
        QCOMPARE(valueforms::displayNumber(value), text);
    }

    void writtenForms()
    {
        QCOMPARE(flagWord(true), QStringLiteral("True"));
        QCOMPARE(flagWord(1), QStringLiteral("True"));
        QCOMPARE(flagWord(false), QStringLiteral("False"));
        QCOMPARE(integer(-42), QStringLiteral("-42"));
        QCOMPARE(integer(5), QStringLiteral("5"));
    }

    void leadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "1200" << 1200.0;
        QTest::newRow("display form") << " 1200" << 1200.0;
        QTest::newRow("negative") << "-500" << -500.0;
        QTest::newRow("trailing letters") << "12abc" << 12.0;
        QTest::newRow("word") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("lone minus") << "-" << 0.0;
        QTest::newRow("blanks inside") << " 1 2 " << 12.0;
        QTest::newRow("fraction") << "2.5x" << 2.5;
        QTest::newRow("leading point") << ".5" << 0.5;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("dangling exponent") << "7e" << 7.0;
        QTest::newRow("second point stops") << "1.2.3" << 1.2;
        QTest::newRow("plus sign") << "+8" << 8.0;
    }
    void leadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(valueforms::leadingNumber(text), value);
    }

    void strictNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "50" << true << 50.0;
        QTest::newRow("blanks around") << "  3015 " << true << 3015.0;
        QTest::newRow("negative fraction") << "-1.25" << true << -1.25;
        QTest::newRow("trailing letters") << "12abc" << false << 0.0;
        QTest::newRow("word") << "True" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blank") << "   " << false << 0.0;
        QTest::newRow("lone sign") << "-" << false << 0.0;
    }
    void strictNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        const auto n = valueforms::strictNumber(text);
        QCOMPARE(n.has_value(), ok);
        if (ok)
            QCOMPARE(*n, value);
    }

    void truthValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // 1 true, 0 false, -1 fails
        QTest::newRow("True") << "True" << 1;
        QTest::newRow("lower true") << "true" << 1;
        QTest::newRow("upper FALSE") << "FALSE" << 0;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("number") << "5" << 1;
        QTest::newRow("minus one") << "-1" << 1;
        QTest::newRow("word fails") << "Yes" << -1;
        QTest::newRow("empty fails") << "" << -1;
    }
    void truthValue()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        const auto f = valueforms::truthValue(text);
        if (expected == -1)
            QVERIFY(!f.has_value());
        else
            QCOMPARE(int(*f), expected);
    }

    void rounding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("fits16");
        QTest::addColumn<int>("as16");
        QTest::addColumn<bool>("fits32");
        QTest::addColumn<qint64>("as32");
        QTest::newRow("2.5 to even") << 2.5 << true << 2 << true << qint64(2);
        QTest::newRow("3.5 to even") << 3.5 << true << 4 << true << qint64(4);
        QTest::newRow("-2.5 to even") << -2.5 << true << -2 << true << qint64(-2);
        QTest::newRow("59.4") << 59.4 << true << 59 << true << qint64(59);
        QTest::newRow("int16 max") << 32767.0 << true << 32767 << true << qint64(32767);
        QTest::newRow("int16 overflow") << 32768.0 << false << 0 << true << qint64(32768);
        QTest::newRow("int16 min") << -32768.0 << true << -32768 << true << qint64(-32768);
        QTest::newRow("rounds over int16") << 32767.5 << false << 0 << true << qint64(32768);
        QTest::newRow("int32 max") << 2147483647.0 << false << 0 << true << qint64(2147483647);
        QTest::newRow("int32 overflow") << 2147483648.0 << false << 0 << false << qint64(0);
        QTest::newRow("huge") << 1e300 << false << 0 << false << qint64(0);
    }
    void rounding()
    {
        QFETCH(double, value);
        QFETCH(bool, fits16);
        QFETCH(int, as16);
        QFETCH(bool, fits32);
        QFETCH(qint64, as32);
        const auto a = toInt16(value);
        QCOMPARE(a.has_value(), fits16);
        if (fits16)
            QCOMPARE(int(*a), as16);
        const auto b = toInt32(value);
        QCOMPARE(b.has_value(), fits32);
        if (fits32)
            QCOMPARE(qint64(*b), as32);
    }

    void fieldForms()
    {
        QCOMPARE(*strictInt16(" 300 "), qint16(300));
        QVERIFY(!strictInt16("70000").has_value());
        QVERIFY(!strictInt32("99999999999").has_value());
        QVERIFY(!leadingInt32("99999999999").has_value());
        QCOMPARE(*leadingInt32("xyz"), 0);
        QCOMPARE(*strictSingle("1600"), 1600.0f);
        QVERIFY(!strictSingle("1e40").has_value());
    }
};

QTEST_APPLESS_MAIN(TestValueForms)
#include "tst_valueforms.moc"
