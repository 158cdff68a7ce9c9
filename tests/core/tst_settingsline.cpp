#include "core/settingsline.h"

#include <QtTest>

using namespace vantoro;
using namespace vantoro::core;
using namespace vantoro::core::settingsline;

namespace {

QString faultName(Fault fault)
{
    switch (fault) {
    case Fault::Missing:
        return QStringLiteral("missing");
    case Fault::NotTruthValue:
        return QStringLiteral("not truth");
    case Fault::NotNumber:
        return QStringLiteral("not number");
    case Fault::OutOfRange:
        return QStringLiteral("out of range");
    }
    return {};
}

/// What reading `text` by `form` gives: the value, or the fault's name.
template <typename Form> QString outcome(const QString &text)
{
    typename Form::Value value{};
    const auto fault = readField(Form{}, text, value);
    return fault ? faultName(*fault) : QString::number(double(value));
}

QString outcome(const QString &form, const QString &text)
{
    if (form == "leading")
        return outcome<form::Leading>(text);
    if (form == "int32")
        return outcome<form::Int32>(text);
    if (form == "int16")
        return outcome<form::Int16>(text);
    if (form == "single")
        return outcome<form::Single>(text);
    if (form == "size")
        return outcome<form::Size>(text);
    if (form == "truth")
        return outcome<form::Truth>(text);
    qFatal("unknown form");
}

struct Sample {
    std::optional<qint32> place;
    std::optional<bool> shown;
    std::optional<qint16> level = qint16(7);
};
constexpr auto SampleColumns =
    std::make_tuple(column<form::Leading>(&Sample::place), column<form::Truth>(&Sample::shown),
                    column<form::Int16>(&Sample::level));

} // namespace

class TestSettingsLine : public QObject
{
    Q_OBJECT
private slots:
    // Each form: a good value, text that is no value of its kind, and a value too large to hold.
    void readField_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("leading number") << "leading"
                                        << " 1200"
                                        << "1200";
        QTest::newRow("leading number before letters") << "leading"
                                                       << "12abc"
                                                       << "12";
        QTest::newRow("leading: a word is 0") << "leading"
                                              << "abc"
                                              << "0";
        QTest::newRow("leading beyond 32 bits") << "leading"
                                                << "99999999999"
                                                << "out of range";
        QTest::newRow("int32 rounds halves to even") << "int32"
                                                     << "12.5"
                                                     << "12";
        QTest::newRow("int32: letters after the number") << "int32"
                                                         << "12abc"
                                                         << "not number";
        QTest::newRow("int32 beyond 32 bits") << "int32"
                                              << "-3000000000"
                                              << "out of range";
        QTest::newRow("int16 negative") << "int16"
                                        << "-20"
                                        << "-20";
        QTest::newRow("int16 beyond 16 bits") << "int16"
                                              << "40000"
                                              << "out of range";
        QTest::newRow("int16 empty") << "int16"
                                     << ""
                                     << "not number";
        QTest::newRow("single fraction") << "single"
                                         << " 3015.5"
                                         << "3015.5";
        QTest::newRow("single beyond float") << "single"
                                             << "1e300"
                                             << "out of range";
        QTest::newRow("single word") << "single"
                                     << "wide"
                                     << "not number";
        QTest::newRow("size rounds") << "size"
                                     << "9000.4"
                                     << "9000";
        QTest::newRow("size negative") << "size"
                                       << "-100"
                                       << "out of range";
        QTest::newRow("size beyond 32 bits") << "size"
                                             << "1e30"
                                             << "out of range";
        QTest::newRow("size word") << "size"
                                   << "wide"
                                   << "not number";
        QTest::newRow("truth word any case") << "truth"
                                             << "tRUE"
                                             << "1";
        QTest::newRow("truth number") << "truth"
                                      << "5"
                                      << "1";
        QTest::newRow("truth zero") << "truth"
                                    << " 0 "
                                    << "0";
        QTest::newRow("truth other word") << "truth"
                                          << "yes"
                                          << "not truth";
    }
    void readField()
    {
        QFETCH(QString, form);
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(outcome(form, text), result);
    }

    // Fields are read by their column; the ones that give no value keep theirs
    // and come back as problems in field order; fields past the table are ignored.
    void readLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("problems");
        QTest::newRow("whole line") << " 855,True,-20"
                                    << "855,1,-20"
                                    << "";
        QTest::newRow("extra fields ignored") << "1,False,3,junk,more"
                                              << "1,0,3"
                                              << "";
        QTest::newRow("short line") << "1"
                                    << "1,-,7"
                                    << "2 missing;3 missing";
        QTest::newRow("empty line") << ""
                                    << "0,-,7"
                                    << "2 missing;3 missing";
        QTest::newRow("bad fields") << "99999999999, maybe ,70000"
                                    << "-,-,7"
                                    << "1 out of range 99999999999;2 not truth maybe;3 out of range 70000";
    }
    void readLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, fields);
        QFETCH(QString, problems);
        Sample sample;
        const QVector<Problem> read = settingsline::read(line, SampleColumns, sample);
        auto shown = [](const auto &o) { return o ? QString::number(*o) : QStringLiteral("-"); };
        QCOMPARE(QStringList({shown(sample.place), shown(sample.shown), shown(sample.level)}).join(','),
                 fields);
        QStringList got;
        for (const Problem &p : read)
            got << (QString::number(p.field) + ' ' + faultName(p.fault) +
                    (p.text.isEmpty() ? "" : ' ' + p.text));
        QCOMPARE(got.join(';'), problems);
    }
};

QTEST_APPLESS_MAIN(TestSettingsLine)
#include "tst_settingsline.moc"
