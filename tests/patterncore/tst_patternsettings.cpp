/*
 * Checks two text forms of settings: a comma-separated line of ten fields, and a keyed text with a
 * [Caller] section. The line goes through parse, which gives both the fields it could read and a
 * list of failures, and applyOptions then carries options from those fields into an AppState. The
 * preferences go through parse and format in memory, and in the last test through a real file with
 * write and read. Every test builds its own values, so no order between them matters.
 */
#include "patterncore/callerpreferences.h"
#include "patterncore/patternsettings.h"

#include <QTemporaryDir>

#include <QtTest>

using namespace vantoro;
using namespace vantoro::patternerror;

class TestPatternSettings : public QObject
{
    Q_OBJECT

private slots:
    // What was written is read back the same, and the options land in the state.
    void writeThenRead_roundTrip()
    {
        patternsettings::Values v;
        v.top = 855;
        v.left = -165;
        v.width = 9000;
        v.height = 5000;
        v.translucent = true;
        v.speedPercent = -20;
        v.showAresti = true;
        v.alpha = 180;
        const QString line = patternsettings::format(v);
        // The exact text pins the layout: the first four numbers take a leading blank unless a
        // minus sign stands there, while the speed and the opacity follow their commas directly.
        // Truth values are written as True and False.
        QCOMPARE(line, QString(" 855,-165, 9000, 5000,True,False,-20,True,False,180"));

        const patternsettings::ReadLine read = patternsettings::parse(line);
        QVERIFY(read.failures.isEmpty());
        QCOMPARE(read.fields.top, std::optional<qint32>(855));
        QCOMPARE(read.fields.left, std::optional<qint32>(-165));
        QCOMPARE(read.fields.width, std::optional<int>(9000));
        QCOMPARE(read.fields.height, std::optional<int>(5000));
        AppState state;
        // Starts as the opposite of the False in the line, so the check below proves that
        // applyOptions overwrote it.
        state.followedBy = true;
        patternsettings::applyOptions(read.fields, state);
        QCOMPARE(state.patternTranslucent, true);
        QCOMPARE(state.patternOnTop, false);
        QCOMPARE(state.speedPercent, qint16(-20));
        QCOMPARE(state.showDiagrams, true);
        QCOMPARE(state.followedBy, false);
        QCOMPARE(state.patternAlpha, qint16(180));
    }

    // Failures come in field order; fields that failed leave their setting alone.
    void badFields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("alpha");
        // Three of the ten fields are present, so each of the seven missing ones gives its own
        // 1103, and the opacity stays at the 77 the test sets beforehand.
        QTest::newRow("short line") << " 1, 2, 3" << QStringList(7, "1103") << 77;
        // The failures come from wide, maybe, fast, yes and 12x, in that order. The 1 and the TRUE
        // give none, so both are accepted as truth values.
        QTest::newRow("text where numbers and truth values belong")
            << " 0, 0, wide, 5000,maybe,1,fast,yes,TRUE,12x"
            << QStringList{"1104", "1105", "1104", "1105", "1104"} << 77;
        // Both sizes are readable numbers, hence 1106 and not 1104. The fields after them are
        // still read, as the opacity of 60 shows.
        QTest::newRow("negative and fractional-overflow sizes")
            << " 0, 0, -9000, 1e30,False,False,0,False,False,60" << QStringList{"1106", "1106"} << 60;
        QTest::newRow("opacity above the slider")
            << " 0, 0, 9000, 5000,False,False,0,False,False,300" << QStringList{"1106"} << 300;
        // Unlike the sizes above, a low opacity is no failure: 20 becomes 50 without a message.
        QTest::newRow("opacity below the slider is raised")
            << " 0, 0, 9000, 5000,False,False,0,False,False,20" << QStringList{} << 50;
    }
    // A number that does not fit its setting is out of range, not "not a
    // number", and the message names the field and the value.
    void outOfRange_namesFieldAndValue_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("message");
        // Each arg() call fills the lowest-numbered marker left and returns a new string, so the
        // template serves every row. Fields are counted from 1.
        const QString text = "1106 - Field %1 of the settings line holds %2, which is out of range; that "
                             "setting keeps its value.";
        QTest::newRow("top beyond 32 bits")
            << " 1e300, 0, 9000, 5000,False,False,0,False,False,60" << text.arg(1).arg("1e300");
        // Below -2147483648, the smallest 32-bit value. A negative left is otherwise fine, as the
        // -165 of the round trip shows.
        QTest::newRow("left beyond 32 bits")
            << " 0, -3000000000, 9000, 5000,False,False,0,False,False,60" << text.arg(2).arg("-3000000000");
        // Small enough for its type, but a size may not be negative.
        QTest::newRow("negative width")
            << " 0, 0, -100, 5000,False,False,0,False,False,60" << text.arg(3).arg("-100");
        QTest::newRow("speed beyond 16 bits")
            << " 0, 0, 9000, 5000,False,False,99999,False,False,60" << text.arg(7).arg("99999");
        // The blank before 300 in the line is not part of the value the message quotes.
        QTest::newRow("opacity above the slider")
            << " 0, 0, 9000, 5000,False,False,0,False,False, 300" << text.arg(10).arg("300");
    }
    void outOfRange_namesFieldAndValue()
    {
        QFETCH(QString, line);
        QFETCH(QString, message);
        const patternsettings::ReadLine read = patternsettings::parse(line);
        // Exactly one failure also proves that the other nine fields were read without complaint.
        QCOMPARE(read.failures.size(), 1);
        QCOMPARE(read.failures.first().message(), message);
    }

    // Qt Test finds the rows in badFields_data by name, so the two functions have to be renamed
    // together.
    void badFields()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, messages);
        QFETCH(int, alpha);
        const patternsettings::ReadLine read = patternsettings::parse(line);
        QStringList numbers;
        // A message begins with its number, as in "1106 - Field 3 ...", so the part before the
        // first blank is enough to compare.
        for (const Failure &f : read.failures)
            numbers << f.message().section(QLatin1Char(' '), 0, 0);
        QCOMPARE(numbers, messages);
        AppState state;
        // No row's line holds 77, so finding it afterwards means that the opacity was left alone.
        state.patternAlpha = 77;
        patternsettings::applyOptions(read.fields, state);
        QCOMPARE(int(state.patternAlpha), alpha);
    }
    // The caller's own file: what was written reads back; what does not read
    // keeps its default; a name cannot break the file into more lines.
    void callerPreferences_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("lastPattern");
        QTest::addColumn<int>("voiceVolume");
        QTest::addColumn<bool>("mirror");
        QTest::newRow("missing file") << QByteArray() << QString() << 100 << false;
        // The bytes c3 a9 are one UTF-8 character, so this row also covers decoding, along with CR
        // LF line ends.
        QTest::newRow("every key") << QByteArray(
                                          "[Caller]\r\nLastPattern=F3A P-27 \xc3\xa9\r\nVoiceVolume=40\r\n"
                                          "MirrorDiagrams=true\r\n")
                                   << QString::fromUtf8("F3A P-27 \xc3\xa9") << 40 << true;
        // LastPattern stands under another section and must not be picked up. The volume is one
        // above 100 and "perhaps" is no truth value, so the expected results equal those of the
        // empty text.
        QTest::newRow("out of range and other sections")
            << QByteArray(
                   "[Other]\nLastPattern=Not ours\n[Caller]\nVoiceVolume=101\nMirrorDiagrams=perhaps\n")
            << QString() << 100 << false;
    }
    void callerPreferences()
    {
        QFETCH(QByteArray, text);
        const callerpreferences::Preferences p = callerpreferences::parse(text);
        QTEST(p.lastPattern, "lastPattern");
        QTEST(p.voiceVolume, "voiceVolume");
        QTEST(p.mirrorDiagrams, "mirror");
        // Comparing whole objects also covers the preferences that have no column here.
        QCOMPARE(callerpreferences::parse(callerpreferences::format(p)), p);
    }
    void callerPreferences_writeThenRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(callerpreferences::FileName);
        callerpreferences::Preferences p;
        // Written as it is, the part after the line break would become a line of its own that
        // looks like a key with a value.
        p.lastPattern = QStringLiteral("Two\nLines=true");
        p.boardOpen = true;
        p.speaker = QStringLiteral("English (America)");
        // Zero has to come back as a real volume and not be taken for a missing one.
        p.beepVolume = 0;
        QVERIFY(callerpreferences::write(path, p));
        const callerpreferences::Preferences back = callerpreferences::read(path);
        // The line break has become a blank, while the equals sign inside the value is kept.
        QCOMPARE(back.lastPattern, QStringLiteral("Two Lines=true"));
        QCOMPARE(back.boardOpen, true);
        QCOMPARE(back.speaker, p.speaker);
        QCOMPARE(back.beepVolume, 0);
    }
};

QTEST_MAIN(TestPatternSettings)
#include "tst_patternsettings.moc"
