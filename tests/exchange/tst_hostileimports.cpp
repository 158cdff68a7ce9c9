// Hostile import files: each ends in a clear message with its place and
// stores nothing, or in the correct result; CSV texts that a spreadsheet would
// run as formulas travel safely; a cancelled import stores nothing.
#include "exchange/exchangefile.h"
#include "exchange/patternstore.h"
#include "exchange/stepscsv.h"
#include "exchangetestdata.h"
#include "patternfixture.h"
#include "tempprogramfolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <sys/stat.h>

using namespace vantoro;
using namespace vantoro::exchange;
using namespace vantoro::test;

namespace {

// The macro must expand to a string literal, because it is joined to the "/" at compile time.
QString hostileFile(const QString &name)
{
    return QStringLiteral(VANTORO_HOSTILE_FIXTURES "/") + name;
}

QByteArray fixtureBytes(const QString &name)
{
    return fileBytes(hostileFile(name));
}

/// An import as the commands run it: read and check the file, and store it
/// only when it is sound. Returns the problems, or an empty text.
QString importFile(const QString &path, bool asCsv, const QString &database)
{
    // Both readers fill the same set, so the storing step below is shared. A failed read returns
    // before the store is called, which is why the target database cannot change on that path.
    ExchangeSet set;
    if (asCsv) {
        const csv::ReadResult r = csv::read(path);
        // The CSV reader gathers a list of problems, while the pattern file reader reports a
        // single one. Joining by line feeds keeps the first problem at the start of the text,
        // where the tests compare it.
        if (!r.ok)
            return r.problems.join(QLatin1Char('\n'));
        set = r.set;
    } else {
        const file::ReadResult r = file::read(path);
        if (!r.ok)
            return r.problem;
        set = r.set;
    }
    const store::Result stored = store::store(database, set, answer(store::Clash::KeepBoth));
    return stored.ok() ? QString() : stored.message;
}

const QByteArray CsvHead = "Pattern,Step,Duration,Text_Spoken,Picture_Num\r\n";
// Left open after the comma: a caller must append at least one member and the closing brace. It is
// 40 characters long, and the columns in the expected problems depend on that length, so a change
// here shifts them.
const QByteArray FileHead = R"({"format":"vantoro-pattern","version":1,)";

/// An exchange file of one pattern with one step showing picture 1, whose script is `script`.
QByteArray withScript(const QByteArray &script)
{
    // The script is pasted in without JSON escaping, so it must not hold quotes, backslashes or
    // control characters. Its opening quote falls on column 120, the place named by the script
    // rows below.
    return FileHead + R"("patterns":[{"name":"A","steps":[{"picture":1}]}],"pictures":[{"id":1,"script":")" +
           script + "\"}]}";
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the test of the same name, which then runs once per row.
class TestHostileImports : public QObject
{
    Q_OBJECT

private slots:
    void hostileImports_data();
    void hostileImports();
    void notAFileRefusedAtOnce_data();
    void notAFileRefusedAtOnce();
    void csvFormulaRoundTrip_data();
    void csvFormulaRoundTrip();
    void formulaFileExportedSafely();
    void csvLineEndsAndSeparators_data();
    void csvLineEndsAndSeparators();
    void csvProblemsStopAtTheLimit();
    void cancelledImportStoresNothing_data();
    void cancelledImportStoresNothing();
    void exportFromLockedDatabase();
};

void TestHostileImports::hostileImports_data()
{
    QTest::addColumn<bool>("asCsv");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem");
    // Each limit is exceeded by exactly one, so a row also fails if the limit is off by one in the
    // lenient direction.
    const QByteArray longName(limits::MaxNameChars + 1, 'n');
    const QByteArray longText(limits::MaxSpokenChars + 1, 't');
    QByteArray manyPatterns = CsvHead;
    QByteArray manyPatternsFile = FileHead + R"("patterns":[)";
    // The loop runs to the limit inclusive, giving 1001 patterns, P0 to P1000. The names differ so
    // that each CSV row opens a new pattern instead of adding a step to an earlier one.
    for (int i = 0; i <= limits::MaxPatternsPerFile; ++i) {
        manyPatterns += "P" + QByteArray::number(i) + ",1,5,x,\r\n";
        manyPatternsFile +=
            QByteArray(i ? "," : "") + R"({"name":"P)" + QByteArray::number(i) + R"(","steps":[]})";
    }
    manyPatternsFile += "]}";
    QByteArray manyTokens;
    // 2001 tokens of three characters make 6003 characters, well below the 20000 a script may
    // have, so the token count is the limit that is hit.
    for (int i = 0; i <= limits::MaxScriptTokens; ++i)
        manyTokens += "L1 ";

    QTest::newRow("csv: duration below 0") << true << CsvHead + "A,1,-5,x,1\r\n"
                                           << "line 2, column 3 (Duration): \"-5\" is below 0 seconds";
    QTest::newRow("csv: duration -10^9") << true << CsvHead + "A,1,5,x,1\r\nA,2,-1000000000,y,1\r\n"
                                         << "line 3, column 3 (Duration): \"-1000000000\" is below 0 seconds";
    QTest::newRow("csv: name too long")
        << true << CsvHead + longName + ",1,5,x,1\r\n"
        << "line 2, column 1 (Pattern): \"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn...\" has 201 characters, "
           "more "
           "than the 200 a pattern name may have";
    QTest::newRow("csv: spoken text too long")
        << true << CsvHead + "A,1,5," + longText + ",1\r\n"
        << "line 2, column 4 (Text_Spoken): the text has 10001 characters, more than the 10000";
    QTest::newRow("csv: too many patterns")
        << true << manyPatterns
        << "line 1002, column 1 (Pattern): \"P1000\" is one pattern more than the 1000";
    // A million commas separate 1000001 fields. The problem is placed at column 6, the first field
    // beyond the five expected.
    QTest::newRow("csv: a line of a million fields") << true << CsvHead + QByteArray(1000000, ',') + "\r\n"
                                                     << "line 2, column 6: 1000001 fields, where 5";
    QTest::newRow("csv: a bad value of 1 MB")
        << true << CsvHead + "A,1," + QByteArray(1 << 20, 'x') + ",y,1\r\n"
        << "line 2, column 3 (Duration): \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" is not a number";
    QTest::newRow("csv: lines ended by CR alone") << true << fixtureBytes(QStringLiteral("c04b_cr_only.csv"))
                                                  << "line 3, column 3 (Duration): \"x\" is not a number";
    QTest::newRow("file: durations below 0")
        << false << fixtureBytes(QStringLiteral("p03c_neg_dur.vantoro-pattern"))
        << "line 1, column 100 (patterns[0].steps[0].duration): -999999999 is below 0 seconds";
    // The 40 characters of the head plus the 20 of "patterns":[{"name": put the opening quote of
    // the name at column 61; the place points at the start of the value, not at the character that
    // passes the limit.
    QTest::newRow("file: name too long")
        << false << FileHead + R"("patterns":[{"name":")" + longName + R"(","steps":[]}]})"
        << "line 1, column 61 (patterns[0].name): 201 characters, more than the 200 a pattern name may have";
    QTest::newRow("file: spoken text too long")
        << false << FileHead + R"("patterns":[{"name":"A","steps":[{"text":")" + longText + R"("}]}]})"
        << "line 1, column 82 (patterns[0].steps[0].text): 10001 characters, more than the 10000 a spoken "
           "text may have";
    // Column 26943 is the opening brace of the pattern with index 1000. The head and "patterns":[
    // take 52 characters, the thousand patterns before it 25890, and the commas 1000, which makes
    // 26942 characters in front of it.
    QTest::newRow("file: too many patterns")
        << false << manyPatternsFile
        << "line 1, column 26943 (patterns[1000]): more than 1000 patterns, the most a file may hold";
    QTest::newRow("file: script of too many tokens")
        << false << withScript(manyTokens)
        << "line 1, column 120 (pictures[0].script): more than 2000 tokens";
    QTest::newRow("file: script token too long")
        << false << withScript("L1 " + QByteArray(limits::MaxTokenChars + 1, 'R') + " # ok")
        << "line 1, column 120 (pictures[0].script): the token \"RRRRRRRRRRRRRRRR...\" is longer than 64 "
           "characters";
    // The four characters "L1 #" and 20000 more make 20004, so the text after the # counts towards
    // the length too.
    QTest::newRow("file: script too long")
        << false << withScript("L1 #" + QByteArray(limits::MaxScriptChars, 'c'))
        << "line 1, column 120 (pictures[0].script): 20004 characters, more than the 20000 a figure script "
           "may have";
}

void TestHostileImports::hostileImports()
{
    QFETCH(bool, asCsv);
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    test::TempProgramFolder folder;
    // The target already holds patterns, so the comparison at the end covers existing data as well
    // as additions. The inner block ends the fixture's database object before the file's bytes are
    // taken.
    const QString database = folder.file(QStringLiteral("target.db"));
    {
        PatternDb db(database);
        fillSmall(db);
    }
    const QByteArray before = fileBytes(database);
    const QString name = asCsv ? QStringLiteral("hostile.csv") : QStringLiteral("hostile.vantoro-pattern");
    folder.write(name, content);
    const QString message = importFile(folder.file(name), asCsv, database);
    // Only the start is compared, since a CSV import may list further problems after the first. An
    // import that succeeds returns an empty text and so fails here too.
    QVERIFY2(message.startsWith(problem), qPrintable(message.left(400)));
    // Some rows hold a megabyte in one value; this bound makes sure that the message shortens what
    // it quotes.
    QVERIFY2(message.size() < 400, "the message quotes too much of the file");
    QCOMPARE(fileBytes(database), before);
}

void TestHostileImports::notAFileRefusedAtOnce_data()
{
    QTest::addColumn<bool>("asCsv");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    // Both readers get the same four cases and must answer with the same words.
    for (const bool asCsv : {false, true}) {
        const char *reader = asCsv ? "csv" : "file";
        QTest::addRow("%s: folder", reader) << asCsv << "folder"
                                            << "it is a folder, not a file";
        QTest::addRow("%s: named pipe", reader) << asCsv << "fifo"
                                                << "it is a named pipe (FIFO), not a file";
        QTest::addRow("%s: /dev/zero", reader) << asCsv << "/dev/zero"
                                               << "it is a device, not a file";
        // The expected problem is the one for the device itself, so the check has to follow the
        // link to its target.
        QTest::addRow("%s: link to /dev/zero", reader) << asCsv << "link"
                                                       << "it is a device, not a file";
    }
}

void TestHostileImports::notAFileRefusedAtOnce()
{
    QFETCH(bool, asCsv);
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    test::TempProgramFolder folder;
    // Nothing exists at this path yet. The branches below create what the row names, or, for a
    // kind that is none of the three words, take the kind itself as the path, as with /dev/zero.
    QString path = folder.file(QStringLiteral("import"));
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); // no writer: opening it would block
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else
        path = kind;
    // The whole text is compared, so a second CSV problem would fail the test. /dev/zero has no
    // end, so a reader that opened it and read on to the end would not return.
    const QString message =
        asCsv ? csv::read(path).problems.join(QLatin1Char('\n')) : file::read(path).problem;
    QCOMPARE(message, problem);
}

// One quote is put in front when the text, after any quotes it already starts with, begins as a
// formula. Reading takes one quote off under the same condition. So "'=1" is written as "''=1" and
// comes back whole; written unchanged, it would come back as "=1".
void TestHostileImports::csvFormulaRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("=") << "=1+2"
                       << "'=1+2";
    QTest::newRow("+") << "+1+cmd|' /C calc'!A0"
                       << "'+1+cmd|' /C calc'!A0";
    QTest::newRow("-") << "-2+3"
                       << "'-2+3";
    QTest::newRow("@") << "@SUM(1+1)"
                       << "'@SUM(1+1)";
    QTest::newRow("tab") << "\t=1+1"
                         << "'\t=1+1";
    // The carriage return also forces CSV quoting, and the added quote goes inside the double
    // quotes, as the first character of the cell's value.
    QTest::newRow("carriage return") << "\r=1+1"
                                     << "\"'\r=1+1\"";
    QTest::newRow("quote before a formula") << "'=1"
                                            << "''=1";
    QTest::newRow("two quotes before a formula") << "''-1"
                                                 << "'''-1";
    // Here no formula character follows the leading quote, so nothing is added on writing and
    // nothing may be removed on reading.
    QTest::newRow("quote before text") << "'tis a loop"
                                       << "'tis a loop";
    QTest::newRow("only a quote") << "'"
                                  << "'";
    QTest::newRow("formula later in the text") << "Loop =1"
                                               << "Loop =1";
}

void TestHostileImports::csvFormulaRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    ExchangeSet set;
    // The same text serves as pattern name and spoken text, so both columns are tested. The null
    // picture becomes an empty last cell.
    set.patterns.append(Pattern{text, {Step{1, 5.0, text, QVariant()}}});
    const QByteArray bytes = csv::toBytes(set);
    const QString expected = QStringLiteral("%1,1,5,%1,\r\n").arg(written);
    // Cutting at the first CR LF drops the header. The lone CR in the carriage return row is not
    // such a pair, so that row stays in one piece.
    QCOMPARE(QString::fromUtf8(bytes).section(QStringLiteral("\r\n"), 1), expected);
    const csv::ReadResult back = csv::fromBytes(bytes);
    QVERIFY2(back.ok, qPrintable(back.problems.join(QLatin1Char('\n'))));
    QCOMPARE(back.set.patterns.first().name, text);
    QCOMPARE(back.set.patterns.first().steps.first().text.toString(), text);
}

void TestHostileImports::formulaFileExportedSafely()
{
    const file::ReadResult in = file::read(hostileFile(QStringLiteral("p18_formula.vantoro-pattern")));
    QVERIFY2(in.ok, qPrintable(in.problem));
    const QByteArray bytes = csv::toBytes(in.set);
    // No cell starts as a formula (a CR at a cell's start that ends the line is the line's end).
    const csv::ReadResult back = csv::fromBytes(bytes);
    QVERIFY2(back.ok, qPrintable(back.problems.join(QLatin1Char('\n'))));
    const QString text = QString::fromUtf8(bytes);
    // Looks at the start of the text and after each comma or line feed, past an optional opening
    // double quote. The lookahead excuses the CR of a CR LF pair: a row with an empty picture cell
    // ends in a comma followed by that pair, which is no formula.
    static const QRegularExpression formulaCell(QStringLiteral("(^|,|\\n)\"?([=+@\\t-]|\\r(?!\\n))"));
    QVERIFY2(!text.contains(formulaCell), qPrintable(text));
    // Must come before the loop, which uses the indexes of the first set on the second.
    QCOMPARE(back.set.patterns.size(), in.set.patterns.size());
    for (qsizetype p = 0; p < in.set.patterns.size(); ++p) {
        QCOMPARE(back.set.patterns.at(p).name, in.set.patterns.at(p).name);
        for (qsizetype i = 0; i < in.set.patterns.at(p).steps.size(); ++i)
            QCOMPARE(back.set.patterns.at(p).steps.at(i).text, in.set.patterns.at(p).steps.at(i).text);
    }
}

void TestHostileImports::csvLineEndsAndSeparators_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVariantList>("durations");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("blank lines before the header")
        << fixtureBytes(QStringLiteral("c14_blank_lines.csv")) << QStringList{"B"} << QVariantList{5.0}
        << QStringList{"x"};
    // A CR outside quotes ends the row, while the one inside the quoted text is data and must
    // survive as it is.
    QTest::newRow("lines ended by CR alone")
        << QByteArray("Pattern,Step,Duration,Text_Spoken,Picture_Num\rA,1,5,\"two\rlines\",\rA,2,6,x,\r")
        << QStringList{"A"} << QVariantList{5.0, 6.0} << QStringList{"two\rlines", "x"};
    // The text starts with a UTF-8 byte order mark, which must not become part of the first column
    // name. With semicolons as separators, "12,5" is the number 12.5 and the comma in "Loop, then
    // roll" needs no quotes, but "x;y" does.
    QTest::newRow("semicolons, decimal commas")
        << QByteArray(
               "\xEF\xBB\xBFPattern;Step;Duration;Text_Spoken;Picture_Num\r\nA;1;12,5;Loop, then roll;3\r\n"
               "B;2;7;\"x;y\";\r\n")
        << QStringList{"A", "B"} << QVariantList{12.5, 7.0} << QStringList{"Loop, then roll", "x;y"};
}

void TestHostileImports::csvLineEndsAndSeparators()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, names);
    QFETCH(QVariantList, durations);
    QFETCH(QStringList, texts);
    const csv::ReadResult r = csv::fromBytes(content);
    QVERIFY2(r.ok, qPrintable(r.problems.join(QLatin1Char('\n'))));
    // Durations and texts are collected across all patterns into flat lists, in file order, to
    // match the form of the expected columns.
    QStringList read, spoken;
    QVariantList seconds;
    for (const Pattern &p : r.set.patterns) {
        read << p.name;
        for (const Step &s : p.steps) {
            seconds << s.duration;
            spoken << s.text.toString();
        }
    }
    QCOMPARE(read, names);
    QCOMPARE(seconds, durations);
    QCOMPARE(spoken, texts);
}

void TestHostileImports::csvProblemsStopAtTheLimit()
{
    // 64 MB of bad lines: reading stops at the hundredth problem.
    QByteArray content = CsvHead;
    // Each bad line takes 2 bytes, so the lines come to 60 bytes less than the size limit. The
    // header adds 47, which leaves the file 13 bytes under it: large, but not refused for its
    // size.
    content += QByteArray("x\n").repeated(int(csv::MaxFileBytes / 2) - 30);
    test::TempProgramFolder folder;
    folder.write(QStringLiteral("bad.csv"), content);
    // Frees the text, which is now on disk, before the reader loads its own copy.
    content.clear();
    const csv::ReadResult r = csv::read(folder.file(QStringLiteral("bad.csv")));
    QVERIFY(!r.ok);
    QVERIFY(r.stoppedEarly);
    QCOMPARE(r.problems.size(), csv::MaxProblems);
    QCOMPARE(r.problems.first(), QStringLiteral("line 2, column 2 (Step): 1 fields, where 5 are expected"));
    QVERIFY(r.problems.last().startsWith(QStringLiteral("line 101, ")));

    // Fewer problems than that: every one is listed, and nothing says reading stopped.
    const csv::ReadResult few = csv::fromBytes(CsvHead + QByteArray("x\n").repeated(csv::MaxProblems - 1));
    QCOMPARE(few.problems.size(), csv::MaxProblems - 1);
    QVERIFY(!few.stoppedEarly);
}

void TestHostileImports::cancelledImportStoresNothing_data()
{
    // How often the callback lets the work go on before it asks for the cancel: with 3, the first
    // three answers are false and the fourth is true.
    QTest::addColumn<int>("answersBeforeCancel");
    QTest::newRow("before the first picture") << 0;
    QTest::newRow("after the pictures, among the steps") << 3;
    QTest::newRow("near the end of the steps") << 6;
}

void TestHostileImports::cancelledImportStoresNothing()
{
    QFETCH(int, answersBeforeCancel);
    test::TempProgramFolder folder;
    const QString target = folder.file(QStringLiteral("target.db"));
    {
        PatternDb db(target);
        fillSmall(db);
    }
    const QByteArray before = fileBytes(target);
    ExchangeSet set;
    // Two pictures and 1200 steps give the writer enough work to ask at least seven times, which
    // the last row needs; a smaller set might be finished before the cancel comes.
    set.pictures = {Picture{1, QStringLiteral("a"), test::imageBytes("BMP"), true, QStringLiteral("L1")},
                    Picture{9, QStringLiteral("b"), test::imageBytes("JPG"), true, {}}};
    for (int p = 0; p < 4; ++p) {
        Pattern pattern{QStringLiteral("P%1").arg(p), {}};
        for (int i = 1; i <= 300; ++i)
            pattern.steps.append(Step{i, 1.0, QStringLiteral("x"), 9});
        set.patterns.append(pattern);
    }
    // Planning and writing are called separately here because the cancel callback is handed to the
    // writing step.
    store::Plan decided;
    QCOMPARE(store::plan(set, {}, {}, decided), store::Outcome::Done);
    int asked = 0;
    const store::Result r =
        store::write(target, set, decided, [&] { return asked++ >= answersBeforeCancel; });
    QCOMPARE(r.outcome, store::Outcome::Cancelled);
    // One more than the answers before the cancel: the writer must reach that question and must
    // not ask again once told to stop.
    QCOMPARE(asked, answersBeforeCancel + 1);
    QCOMPARE(fileBytes(target), before);

    // Reading stops as well.
    folder.write(QStringLiteral("set.vantoro-pattern"), file::toBytes(set));
    folder.write(QStringLiteral("set.csv"), csv::toBytes(set));
    // The callback says stop at the first question, so the result must be marked as cancelled.
    QVERIFY(file::read(folder.file(QStringLiteral("set.vantoro-pattern")), [] { return true; }).cancelled);
    // A Cancel while the file's text is gone through, after its characters were checked.
    ExchangeSet big;
    for (int p = 0; p < 20; ++p) {
        Pattern pattern{QStringLiteral("B%1").arg(p), {}};
        for (int i = 1; i <= 1000; ++i)
            pattern.steps.append(Step{i, 1.0, QStringLiteral("x"), QVariant()});
        big.patterns.append(pattern);
    }
    const QByteArray bigBytes = file::toBytes(big);
    // Allows one question for each started MiB while the characters are checked: a text of 1.5 MiB
    // gives 1 + 1 = 2. The first true answer is then the question after those, which falls in the
    // next stage of reading.
    const int pieces = int(bigBytes.size() / (1024 * 1024)) + 1;
    int asks = 0;
    const file::ReadResult stopped = file::fromBytes(bigBytes, [&] { return ++asks > pieces; });
    QVERIFY(stopped.cancelled);
    QVERIFY(!stopped.ok);
    // Shows that the cancel was taken at the first question after the character check. A change in
    // how often that check asks would need the count of pieces to change with it.
    QCOMPARE(asks, pieces + 1);
    QVERIFY(csv::read(folder.file(QStringLiteral("set.csv")), [] { return true; }).cancelled);
}

void TestHostileImports::exportFromLockedDatabase()
{
    test::TempProgramFolder folder;
    const QString source = folder.file(QStringLiteral("source.db"));
    {
        // The block ends the fixture's own use of the database before the lock is taken.
        PatternDb db(source);
        fillSmall(db);
    }
    // Has to stay in scope until collect has returned, since the test depends on the database
    // being locked during that call.
    test::OtherProgramLock lock(source, test::OtherProgramLock::Exclusive);
    ExchangeSet out;
    const store::Result r = store::collect(source, QString(), out);
    QCOMPARE(r.outcome, store::Outcome::Locked);
    QCOMPARE(r.message,
             QStringLiteral("The pattern database is in use by another program. Nothing was exported."));
    // The message promises that nothing was exported, so the set handed in must still be without
    // patterns.
    QVERIFY(out.patterns.isEmpty());
}

// Supplies a main function with a core application and no GUI, so the tests run without a display.
// The moc output is included after it because the class with Q_OBJECT is defined in this source
// file.
QTEST_GUILESS_MAIN(TestHostileImports)
#include "tst_hostileimports.moc"
