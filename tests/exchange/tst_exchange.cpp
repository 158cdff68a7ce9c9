#include "exchange/exchangefile.h"
#include "exchange/patternstore.h"
#include "exchange/stepscsv.h"
#include "patternfixture.h"
#include "tempprogramfolder.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <sys/stat.h>

using namespace vantoro;
using namespace vantoro::exchange;
using vantoro::test::PatternDb;

namespace {

/// Every row of a table, each value with the type SQLite holds it as, in a fixed order.
QStringList rows(const QString &path, const QString &sql)
{
    const QString name = QStringLiteral("rows-reader");
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("rows: %s", qPrintable(sql));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            out << cells.join(QLatin1Char('|'));
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

const QString StepRows =
    QStringLiteral("SELECT Pattern, Step, typeof(Step), quote(Duration), typeof(Duration), Text_Spoken, "
                   "typeof(Text_Spoken), "
                   "Picture_Num, typeof(Picture_Num) FROM Pattern_List ORDER BY Pattern, Step, rowid");
const QString PictureRows =
    QStringLiteral("SELECT ID, Description, typeof(Description), hex(Picture) FROM Picture_List "
                   "WHERE ID IN (SELECT Picture_Num FROM Pattern_List) ORDER BY ID");

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

store::AskClash answer(store::Clash clash, QStringList *asked = nullptr)
{
    return [clash, asked](const QString &name) {
        if (asked)
            *asked << name;
        return clash;
    };
}

/// A small database: "Sunday's" with nulls and an empty text, pictures 1 and 2.
void fillSmall(PatternDb &db)
{
    db.addPicture(1, QStringLiteral("Loop"), test::imageBytes("PNG", QSize(20, 20), Qt::blue));
    db.addPicture(2, QStringLiteral("Roll"), test::imageBytes("BMP", QSize(10, 10), Qt::green));
    db.addSteps({{QStringLiteral("Sunday's"), 1, 5.5, QStringLiteral("Loop, then \"roll\""), 1},
                 {QStringLiteral("Sunday's"), 2, QVariant(), QVariant(), 2},
                 {QStringLiteral("Sunday's"), 3, 0.1, QStringLiteral(""), QVariant()}});
}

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
    ExchangeSet set;
    if (asCsv) {
        const csv::ReadResult r = csv::read(path);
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
const QByteArray FileHead = R"({"format":"vantoro-pattern","version":1,)";

/// An exchange file of one pattern with one step showing picture 1, whose script is `script`.
QByteArray withScript(const QByteArray &script)
{
    return FileHead + R"("patterns":[{"name":"A","steps":[{"picture":1}]}],"pictures":[{"id":1,"script":")" +
           script + "\"}]}";
}

} // namespace

class TestExchange : public QObject
{
    Q_OBJECT

private slots:
    void starterPatternsRoundTrip_data();
    void starterPatternsRoundTrip();
    void onePatternWithItsPictures();
    void escapesAndMembersInAnyOrder();
    void badFiles_data();
    void badFiles();
    void clash_data();
    void clash();
    void picturesReusedOrRenumbered();
    void figureScriptsTravel();
    void lockedOrReadOnlyChangesNothing_data();
    void lockedOrReadOnlyChangesNothing();
    void badCsv_data();
    void badCsv();
    void csvQuotingAndBom();
    void hostileImports_data();
    void hostileImports();
    void notAFileRefusedAtOnce_data();
    void notAFileRefusedAtOnce();
    void csvFormulaRoundTrip_data();
    void csvFormulaRoundTrip();
    void csvLineEndsAndSeparators_data();
    void csvLineEndsAndSeparators();
    void csvProblemsStopAtTheLimit();
    void cancelledImportStoresNothing_data();
    void cancelledImportStoresNothing();
    void exportFromLockedDatabase();
};

void TestExchange::starterPatternsRoundTrip_data()
{
    QTest::addColumn<bool>("asCsv");
    QTest::newRow("exchange file") << false;
    QTest::newRow("csv") << true;
}

void TestExchange::starterPatternsRoundTrip()
{
    QFETCH(bool, asCsv);
    test::TempProgramFolder folder;
    const QString source = folder.file(QStringLiteral("source.db"));
    QVERIFY(QFile::copy(QStringLiteral(VANTORO_STARTER_DB), source));
    ExchangeSet out;
    const store::Result exported = store::collect(source, QString(), out);
    QVERIFY2(exported.ok(), qPrintable(exported.message));
    QVERIFY(out.patterns.size() >= 2);

    ExchangeSet in;
    if (asCsv) {
        const QString path = folder.file(QStringLiteral("steps.csv"));
        folder.write(QStringLiteral("steps.csv"), csv::toBytes(out));
        const csv::ReadResult read = csv::read(path);
        QVERIFY2(read.ok, qPrintable(read.problems.join(QLatin1Char('\n'))));
        in = read.set;
    } else {
        folder.write(QStringLiteral("all.vantoro-pattern"), file::toBytes(out));
        const file::ReadResult read = file::read(folder.file(QStringLiteral("all.vantoro-pattern")));
        QVERIFY2(read.ok, qPrintable(read.problem));
        in = read.set;
    }

    const QString target = folder.file(QStringLiteral("target.db"));
    {
        PatternDb db(target);
        if (asCsv) // CSV carries no pictures: the same library is there already
            db.exec(QStringLiteral("ATTACH '%1' AS s").arg(source));
        if (asCsv)
            db.exec(QStringLiteral("INSERT INTO Picture_List SELECT * FROM s.Picture_List"));
    }
    const store::Result imported = store::store(target, in, answer(store::Clash::Cancel));
    QVERIFY2(imported.ok(), qPrintable(imported.message));
    QCOMPARE(imported.steps, out.stepCount());
    QCOMPARE(rows(target, StepRows), rows(source, StepRows));
    QCOMPARE(rows(target, PictureRows), rows(source, PictureRows));
    if (!asCsv)
        QCOMPARE(imported.picturesAdded, int(out.pictures.size()));

    // Back into the database it came from: every name clashes, every picture is known.
    QStringList asked;
    const store::Result again = store::store(source, in, answer(store::Clash::KeepBoth, &asked));
    QVERIFY2(again.ok(), qPrintable(again.message));
    QCOMPARE(asked.size(), in.patterns.size());
    QCOMPARE(again.picturesAdded, 0);
    QCOMPARE(again.picturesReused, asCsv ? 0 : int(out.pictures.size()));
    QCOMPARE(again.patterns.first(), in.patterns.first().name + QStringLiteral(" (2)"));
}

void TestExchange::onePatternWithItsPictures()
{
    test::TempProgramFolder folder;
    const QString source = folder.file(QStringLiteral("source.db"));
    {
        PatternDb db(source);
        fillSmall(db);
        db.addPicture(3, QStringLiteral("Not used"), test::imageBytes("GIF"));
        db.addPattern(QStringLiteral("Other"), 2, 3.0, 3);
    }
    ExchangeSet out;
    QVERIFY(store::collect(source, QStringLiteral("Sunday's"), out).ok());
    QCOMPARE(out.patterns.size(), 1);
    QCOMPARE(out.patterns.first().steps.size(), 3);
    QCOMPARE(out.pictures.size(), 2);
    const file::ReadResult back = file::fromBytes(file::toBytes(out));
    QVERIFY2(back.ok, qPrintable(back.problem));
    const Step &second = back.set.patterns.first().steps.at(1);
    QVERIFY(second.duration.isNull());
    QVERIFY(second.text.isNull());
    QCOMPARE(back.set.patterns.first().steps.at(2).text, QVariant(QString()));
    QCOMPARE(back.set.patterns.first().steps.at(2).duration.toDouble(), 0.1);
    QVERIFY(!back.set.patterns.first().steps.at(2).text.isNull());
    QCOMPARE(back.set.pictures.at(1).image, test::imageBytes("BMP", QSize(10, 10), Qt::green));

    ExchangeSet missing;
    const store::Result none = store::collect(source, QStringLiteral("Nobody"), missing);
    QCOMPARE(none.outcome, store::Outcome::Invalid);
}

void TestExchange::badFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem");
    const QByteArray head = R"({"format":"vantoro-pattern","version":1,)";
    const QByteArray bigPicture = QByteArray(MaxPictureBytes + 3, 'x').toBase64();
    QByteArray manySteps = head + R"("patterns":[{"name":"P","steps":[)";
    for (int i = 0; i <= MaxSteps; ++i)
        manySteps += QByteArray(i ? "," : "") + "{}";
    manySteps += "]}]}";

    QTest::newRow("empty") << QByteArray() << "line 1, column 1";
    QTest::newRow("broken json") << QByteArray("{\n  \"format\": \"vantoro-pattern\",\n  oops\n}")
                                 << "line 3, column ";
    QTest::newRow("not an object") << QByteArray("[1,2]") << "not a Vantoro pattern file";
    QTest::newRow("nested too deep") << head + "\"x\":" + QByteArray(100, '[') + QByteArray(100, ']') + "}"
                                     << "line 1, column 108: lists and objects are nested more than 64 deep";
    QTest::newRow("more after the end") << QByteArray("{}\n{}") << "line 2, column 1: more follows the end";
    QTest::newRow("unknown escape") << QByteArray("{\"a\":\"\\x\"}")
                                    << "line 1, column 7: an unknown escape \\x";
    QTest::newRow("text not closed") << QByteArray("{\"a\":\"abc")
                                     << "line 1, column 6: a text is not closed";
    QTest::newRow("control character")
        << QByteArray("{\"a\":\"a\tb\"}") << "line 1, column 8: a control character inside a text";
    QTest::newRow("missing comma") << QByteArray("{\"a\":[1 2]}")
                                   << "line 1, column 9: \",\" or \"]\" is expected";
    QTest::newRow("empty list, then no comma") << QByteArray("[[] 1]") << "line 1, column 5: \",\" or \"]\"";
    QTest::newRow("number with a plus")
        << QByteArray("{\"a\":+1}") << "line 1, column 6: a value is expected";
    QTest::newRow("other format") << QByteArray(R"({"format":"something","version":1,"patterns":[]})")
                                  << "line 1, column 1 (format): this is not a Vantoro pattern file";
    QTest::newRow("newer version") << QByteArray(R"({"format":"vantoro-pattern","version":2,"patterns":[]})")
                                   << "line 1, column 1 (version): version 2 is newer";
    QTest::newRow("version text") << QByteArray(R"({"format":"vantoro-pattern","version":"1","patterns":[]})")
                                  << "line 1, column 1 (version): a version number is expected";
    QTest::newRow("no patterns") << QByteArray(R"({"format":"vantoro-pattern","version":1})")
                                 << "line 1, column 1 (patterns): a list of patterns is expected";
    QTest::newRow("no name") << head + R"("patterns":[{"steps":[]}]})"
                             << "line 1, column 53 (patterns[0].name): a pattern name is expected";
    QTest::newRow("name twice") << head + R"("patterns":[{"name":"A","steps":[]},{"name":"A","steps":[]}]})"
                                << "line 1, column 77 (patterns[1].name): \"A\" is in the file twice";
    QTest::newRow("duration text")
        << head + R"("patterns":[{"name":"A","steps":[{"step":1},{"duration":"5"}]}]})"
        << "line 1, column 97 (patterns[0].steps[1].duration): a number or null is expected";
    QTest::newRow("picture fraction") << head + R"("patterns":[{"name":"A","steps":[{"picture":1.5}]}]})"
                                      << "(patterns[0].steps[0].picture): a whole number is expected";
    QTest::newRow("picture out of range")
        << head + R"("patterns":[{"name":"A","steps":[{"picture":40000}]}]})"
        << "(patterns[0].steps[0].picture): 40000 is out of range";
    QTest::newRow("text number")
        << head + R"("patterns":[{"name":"A","steps":[{"text":5}]}]})"
        << "line 1, column 82 (patterns[0].steps[0].text): a text or null is expected";
    QTest::newRow("too many steps")
        << manySteps
        << "line 1, column 3074 (patterns[0].steps[1000]): more than 1000 steps, the most a pattern may have";
    QTest::newRow("picture without id") << head + R"("patterns":[],"pictures":[{"image":null}]})"
                                        << "(pictures[0].id): a picture number is expected";
    QTest::newRow("picture not base64")
        << head + R"("patterns":[],"pictures":[{"id":1,"image":"ab$d"}]})"
        << "line 1, column 83 (pictures[0].image): the picture is not valid base64";
    QTest::newRow("picture too large")
        << head + R"("patterns":[],"pictures":[{"id":1,"image":")" + bigPicture + "\"}]}"
        << "(pictures[0].image): the picture is larger than 10 MB";
    QTest::newRow("picture twice") << head + R"("patterns":[],"pictures":[{"id":1},{"id":1}]})"
                                   << "line 1, column 76 (pictures[1].id): picture 1 is in the file twice";
    QTest::newRow("not utf-8") << head + "\"patterns\":[{\"name\":\"\xff\",\"steps\":[]}]}"
                               << "not UTF-8";
}

void TestExchange::escapesAndMembersInAnyOrder()
{
    const QByteArray content =
        R"({"patterns":[{"steps":[{"text":"caf\u00e9 \ud83d\ude00 \"a\"\n\/","duration":1e1,"x":{"y":[]}}],
        "name":"R\u00f6ll"}],"pictures":null,"version":1,"format":"vantoro-pattern","extra":[1,{"a":null}]})";
    const file::ReadResult r = file::fromBytes(content);
    QVERIFY2(r.ok, qPrintable(r.problem));
    QCOMPARE(r.set.patterns.first().name, QStringLiteral("R\u00f6ll"));
    QCOMPARE(r.set.patterns.first().steps.first().text.toString(),
             QStringLiteral("caf\u00e9 \U0001F600 \"a\"\n/"));
    QCOMPARE(r.set.patterns.first().steps.first().duration.toDouble(), 10.0);
}

void TestExchange::badFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    test::TempProgramFolder folder;
    folder.write(QStringLiteral("bad.vantoro-pattern"), content);
    const file::ReadResult r = file::read(folder.file(QStringLiteral("bad.vantoro-pattern")));
    QVERIFY(!r.ok);
    QVERIFY2(r.problem.contains(problem), qPrintable(r.problem));
    QVERIFY(r.set.patterns.isEmpty());
}

void TestExchange::clash_data()
{
    QTest::addColumn<int>("clash");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("sundaySteps");
    QTest::newRow("replace") << int(store::Clash::Replace)
                             << QStringList{QStringLiteral("Other"), QStringLiteral("Sunday's"),
                                            QStringLiteral("Sunday's (2)")}
                             << 1;
    QTest::newRow("keep both") << int(store::Clash::KeepBoth)
                               << QStringList{QStringLiteral("Other"), QStringLiteral("Sunday's"),
                                              QStringLiteral("Sunday's (2)"), QStringLiteral("Sunday's (3)")}
                               << 3;
    QTest::newRow("cancel") << int(store::Clash::Cancel)
                            << QStringList{QStringLiteral("Other"), QStringLiteral("Sunday's"),
                                           QStringLiteral("Sunday's (2)")}
                            << 3;
}

void TestExchange::clash()
{
    QFETCH(int, clash);
    QFETCH(QStringList, names);
    QFETCH(int, sundaySteps);
    test::TempProgramFolder folder;
    const QString target = folder.file(QStringLiteral("target.db"));
    {
        PatternDb db(target);
        fillSmall(db);
        db.addPattern(QStringLiteral("Other"), 2, 3.0);
        db.addPattern(QStringLiteral("Sunday's (2)"), 1, 3.0);
    }
    const QByteArray before = fileBytes(target);
    ExchangeSet set;
    set.patterns.append(Pattern{QStringLiteral("Sunday's"), {Step{1, 2.5, QStringLiteral("New"), 1}}});
    QStringList asked;
    const store::Result r = store::store(target, set, answer(store::Clash(clash), &asked));
    QCOMPARE(asked, QStringList{QStringLiteral("Sunday's")});
    QStringList stored;
    for (const QString &row :
         rows(target, QStringLiteral("SELECT DISTINCT Pattern FROM Pattern_List ORDER BY Pattern")))
        stored << row;
    QCOMPARE(stored, names);
    QCOMPARE(rows(target, QStringLiteral("SELECT count(*) FROM Pattern_List WHERE Pattern = 'Sunday''s'"))
                 .first()
                 .toInt(),
             sundaySteps);
    if (store::Clash(clash) == store::Clash::Cancel) {
        QCOMPARE(r.outcome, store::Outcome::Cancelled);
        QCOMPARE(fileBytes(target), before);
    } else {
        QVERIFY(r.ok());
    }
    if (store::Clash(clash) == store::Clash::KeepBoth)
        QCOMPARE(r.patterns, QStringList{QStringLiteral("Sunday's (3)")});
}

void TestExchange::picturesReusedOrRenumbered()
{
    test::TempProgramFolder folder;
    const QString target = folder.file(QStringLiteral("target.db"));
    const QByteArray known = test::imageBytes("PNG", QSize(20, 20), Qt::blue);
    {
        PatternDb db(target);
        db.addPicture(7, QStringLiteral("Known"), known);
        db.addPicture(1, QStringLiteral("Taken number"), test::imageBytes("GIF"));
    }
    ExchangeSet set;
    // 5: the same bytes as 7 there; 1: that number holds other bytes there; 3: a free number.
    set.pictures = {Picture{5, QStringLiteral("Same"), known, true, {}},
                    Picture{1, QStringLiteral("Clashing number"), test::imageBytes("BMP"), true, {}},
                    Picture{3, QStringLiteral("Free number"), test::imageBytes("JPG"), true, {}}};
    set.patterns.append(
        Pattern{QStringLiteral("P"),
                {Step{1, 1.0, QStringLiteral("a"), 5}, Step{2, 1.0, QStringLiteral("b"), 1},
                 Step{3, 1.0, QStringLiteral("c"), 3}, Step{4, 1.0, QStringLiteral("d"), 99}}});
    const store::Result r = store::store(target, set, answer(store::Clash::Cancel));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(r.picturesReused, 1);
    QCOMPARE(r.picturesAdded, 2);
    QCOMPARE(rows(target, QStringLiteral("SELECT Picture_Num FROM Pattern_List ORDER BY Step")),
             (QStringList{"7", "8", "3", "99"}));
    QCOMPARE(rows(target, QStringLiteral("SELECT Description FROM Picture_List WHERE ID = 8")),
             QStringList{QStringLiteral("Clashing number")});
    QCOMPARE(rows(target, QStringLiteral("SELECT hex(Picture) FROM Picture_List WHERE ID = 3")),
             QStringList{QString::fromLatin1(test::imageBytes("JPG").toHex().toUpper())});
}

void TestExchange::figureScriptsTravel()
{
    test::TempProgramFolder folder;
    const QString source = folder.file(QStringLiteral("source.db"));
    {
        PatternDb db(source);
        fillSmall(db);
        db.exec(QStringLiteral("CREATE TABLE Figure_Script (Picture_ID INTEGER PRIMARY KEY, Script TEXT)"));
        db.exec(QStringLiteral("INSERT INTO Figure_Script VALUES (2, 'roll 1')"));
    }
    ExchangeSet out;
    QVERIFY(store::collect(source, QString(), out).ok());
    const file::ReadResult back = file::fromBytes(file::toBytes(out));
    QVERIFY(back.ok);
    QVERIFY(back.set.pictures.at(0).script.isNull());
    QCOMPARE(back.set.pictures.at(1).script.toString(), QStringLiteral("roll 1"));

    const QString target = folder.file(QStringLiteral("target.db"));
    {
        PatternDb db(target);
    }
    QVERIFY(store::store(target, back.set, answer(store::Clash::Cancel)).ok());
    QCOMPARE(rows(target, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Figure_Script'")),
             QStringList{
                 QStringLiteral("CREATE TABLE Figure_Script (Picture_ID INTEGER PRIMARY KEY, Script TEXT)")});
    QCOMPARE(rows(target, QStringLiteral("SELECT Picture_ID, Script FROM Figure_Script")),
             QStringList{QStringLiteral("2|roll 1")});

    // Without scripts in the file, no table is made.
    const QString plain = folder.file(QStringLiteral("plain.db"));
    {
        PatternDb db(plain);
    }
    ExchangeSet noScripts = back.set;
    noScripts.pictures[1].script = QVariant();
    QVERIFY(store::store(plain, noScripts, answer(store::Clash::Cancel)).ok());
    QVERIFY(
        rows(plain, QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'Figure_Script'")).isEmpty());
}

void TestExchange::lockedOrReadOnlyChangesNothing_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("locked by another program") << true;
    QTest::newRow("read-only") << false;
}

void TestExchange::lockedOrReadOnlyChangesNothing()
{
    QFETCH(bool, locked);
    test::TempProgramFolder folder;
    const QString target = folder.file(QStringLiteral("target.db"));
    {
        PatternDb db(target);
        fillSmall(db);
    }
    const QByteArray before = fileBytes(target);
    ExchangeSet set;
    set.patterns.append(Pattern{QStringLiteral("New"), {Step{1, 2.0, QStringLiteral("x"), 1}}});
    set.pictures.append(
        Picture{1, QStringLiteral("Other"), test::imageBytes("GIF"), true, QStringLiteral("loop")});
    store::Result r;
    if (locked) {
        test::OtherProgramLock lock(target, test::OtherProgramLock::Exclusive);
        r = store::store(target, set, answer(store::Clash::Cancel));
    } else {
        r = store::store(target, set, answer(store::Clash::Cancel),
                         {QStringLiteral("QSQLITE_OPEN_READONLY")});
    }
    QCOMPARE(r.outcome, locked ? store::Outcome::Locked : store::Outcome::ReadOnly);
    QVERIFY(r.message.contains(locked ? QStringLiteral("in use by another program")
                                      : QStringLiteral("read-only")));
    QVERIFY(r.message.contains(QStringLiteral("Nothing was changed")));
    QCOMPARE(fileBytes(target), before);
}

void TestExchange::badCsv_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("problems");
    const QByteArray head = "Pattern,Step,Duration,Text_Spoken,Picture_Num\r\n";
    QTest::newRow("empty") << QByteArray() << QStringList{"line 1: the header row"};
    QTest::newRow("wrong header") << QByteArray("Name,Step\r\nA,1\r\n")
                                  << QStringList{"line 1: the header row must be"};
    QTest::newRow("header only") << head << QStringList{"the file holds no steps"};
    QTest::newRow("two bad lines")
        << head + "A,1,5,Loop,1\r\nA,two,5,Roll,2\r\nA,3,5,Spin,70000\r\n"
        << QStringList{
               "line 3, column 2 (Step): \"two\" is not a number",
               "line 4, column 5 (Picture_Num): \"70000\" is not a whole number from -32768 to 32767"};
    QTest::newRow("field count") << head + "A,1,5\r\n"
                                 << QStringList{
                                        "line 2, column 4 (Text_Spoken): 3 fields, where 5 are expected"};
    QTest::newRow("empty name") << head + ",1,5,x,1\r\n"
                                << QStringList{"line 2, column 1 (Pattern): the pattern name is empty"};
    QTest::newRow("unclosed quote") << head + "A,1,5,\"Loop\r\nB,2,3,x,1\r\n"
                                    << QStringList{
                                           "line 2, column 4 (Text_Spoken): a quoted field is not closed"};
    QTest::newRow("quote in field") << head + "A,1,5,Lo\"op,1\r\n"
                                    << QStringList{"line 2, column 4 (Text_Spoken): a quote inside a field"};
    QTest::newRow("text after quote")
        << head + "A,1,5,\"Loop\"x,1\r\n"
        << QStringList{"line 2, column 4 (Text_Spoken): text follows the closing quote"};
    QTest::newRow("line after a multi-line field")
        << head + "A,1,5,\"two\nlines\",1\r\nA,2,x,y,1\r\n"
        << QStringList{"line 4, column 3 (Duration): \"x\" is not a number"};
    QTest::newRow("not utf-8") << head + "A,1,5,\xe9t\xe9,1\r\n"
                               << QStringList{"line 2: the text is not UTF-8"};
    QByteArray many = head;
    for (int i = 1; i <= MaxSteps + 1; ++i)
        many += "A," + QByteArray::number(i) + ",1,x,1\r\n";
    QTest::newRow("too many steps")
        << many << QStringList{"line 1002, column 1 (Pattern): pattern \"A\" has more than 1000 steps"};
}

void TestExchange::badCsv()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, problems);
    const csv::ReadResult r = csv::fromBytes(content);
    QVERIFY(!r.ok);
    QVERIFY(r.set.patterns.isEmpty());
    QCOMPARE(r.problems.size(), problems.size());
    for (int i = 0; i < problems.size(); ++i)
        QVERIFY2(r.problems.at(i).startsWith(problems.at(i)), qPrintable(r.problems.at(i)));
}

void TestExchange::csvQuotingAndBom()
{
    ExchangeSet set;
    set.patterns.append(Pattern{QStringLiteral("Club, \"Sunday\""),
                                {Step{1, 2.25, QStringLiteral("Loop,\r\n then roll"), 3},
                                 Step{2, QVariant(), QString(), QVariant()}, Step{3, 0.1, QVariant(), -4}}});
    const QByteArray bytes = csv::toBytes(set);
    QVERIFY(bytes.startsWith(
        "Pattern,Step,Duration,Text_Spoken,Picture_Num\r\n\"Club, \"\"Sunday\"\"\",1,2.25,"));
    const csv::ReadResult r = csv::fromBytes("\xEF\xBB\xBF" + bytes);
    QVERIFY2(r.ok, qPrintable(r.problems.join(QLatin1Char('\n'))));
    QCOMPARE(r.set.patterns.size(), 1);
    const Pattern &p = r.set.patterns.first();
    QCOMPARE(p.name, set.patterns.first().name);
    QCOMPARE(p.steps.at(0).text.toString(), QStringLiteral("Loop,\r\n then roll"));
    QCOMPARE(p.steps.at(0).duration.toDouble(), 2.25);
    QVERIFY(p.steps.at(1).duration.isNull());
    QVERIFY(!p.steps.at(1).text.isNull());
    QVERIFY(p.steps.at(1).text.toString().isEmpty());
    QVERIFY(p.steps.at(2).text.isNull());
    QCOMPARE(p.steps.at(2).duration.toDouble(), 0.1);
    QCOMPARE(p.steps.at(2).picture.toInt(), -4);
}

void TestExchange::hostileImports_data()
{
    QTest::addColumn<bool>("asCsv");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem");
    const QByteArray longName(limits::MaxNameChars + 1, 'n');
    const QByteArray longText(limits::MaxSpokenChars + 1, 't');
    QByteArray manyPatterns = CsvHead;
    QByteArray manyPatternsFile = FileHead + R"("patterns":[)";
    for (int i = 0; i <= limits::MaxPatternsPerFile; ++i) {
        manyPatterns += "P" + QByteArray::number(i) + ",1,5,x,\r\n";
        manyPatternsFile +=
            QByteArray(i ? "," : "") + R"({"name":"P)" + QByteArray::number(i) + R"(","steps":[]})";
    }
    manyPatternsFile += "]}";
    QByteArray manyTokens;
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
    QTest::newRow("file: name too long")
        << false << FileHead + R"("patterns":[{"name":")" + longName + R"(","steps":[]}]})"
        << "line 1, column 61 (patterns[0].name): 201 characters, more than the 200 a pattern name may have";
    QTest::newRow("file: spoken text too long")
        << false << FileHead + R"("patterns":[{"name":"A","steps":[{"text":")" + longText + R"("}]}]})"
        << "line 1, column 82 (patterns[0].steps[0].text): 10001 characters, more than the 10000 a spoken "
           "text may have";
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
    QTest::newRow("file: script too long")
        << false << withScript("L1 #" + QByteArray(limits::MaxScriptChars, 'c'))
        << "line 1, column 120 (pictures[0].script): 20004 characters, more than the 20000 a figure script "
           "may have";
}

void TestExchange::hostileImports()
{
    QFETCH(bool, asCsv);
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    test::TempProgramFolder folder;
    const QString database = folder.file(QStringLiteral("target.db"));
    {
        PatternDb db(database);
        fillSmall(db);
    }
    const QByteArray before = fileBytes(database);
    const QString name = asCsv ? QStringLiteral("hostile.csv") : QStringLiteral("hostile.vantoro-pattern");
    folder.write(name, content);
    const QString message = importFile(folder.file(name), asCsv, database);
    QVERIFY2(message.startsWith(problem), qPrintable(message.left(400)));
    QVERIFY2(message.size() < 400, "the message quotes too much of the file");
    QCOMPARE(fileBytes(database), before);
}

void TestExchange::notAFileRefusedAtOnce_data()
{
    QTest::addColumn<bool>("asCsv");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    for (const bool asCsv : {false, true}) {
        const char *reader = asCsv ? "csv" : "file";
        QTest::addRow("%s: folder", reader) << asCsv << "folder"
                                            << "it is a folder, not a file";
        QTest::addRow("%s: named pipe", reader) << asCsv << "fifo"
                                                << "it is a named pipe (FIFO), not a file";
        QTest::addRow("%s: /dev/zero", reader) << asCsv << "/dev/zero"
                                               << "it is a device, not a file";
        QTest::addRow("%s: link to /dev/zero", reader) << asCsv << "link"
                                                       << "it is a device, not a file";
    }
}

void TestExchange::notAFileRefusedAtOnce()
{
    QFETCH(bool, asCsv);
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    test::TempProgramFolder folder;
    QString path = folder.file(QStringLiteral("import"));
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); // no writer: opening it would block
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else
        path = kind;
    const QString message =
        asCsv ? csv::read(path).problems.join(QLatin1Char('\n')) : file::read(path).problem;
    QCOMPARE(message, problem);
}

void TestExchange::csvFormulaRoundTrip_data()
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
    QTest::newRow("carriage return") << "\r=1+1"
                                     << "\"'\r=1+1\"";
    QTest::newRow("quote before a formula") << "'=1"
                                            << "''=1";
    QTest::newRow("two quotes before a formula") << "''-1"
                                                 << "'''-1";
    QTest::newRow("quote before text") << "'tis a loop"
                                       << "'tis a loop";
    QTest::newRow("only a quote") << "'"
                                  << "'";
    QTest::newRow("formula later in the text") << "Loop =1"
                                               << "Loop =1";
}

void TestExchange::csvFormulaRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    ExchangeSet set;
    set.patterns.append(Pattern{text, {Step{1, 5.0, text, QVariant()}}});
    const QByteArray bytes = csv::toBytes(set);
    const QString expected = QStringLiteral("%1,1,5,%1,\r\n").arg(written);
    QCOMPARE(QString::fromUtf8(bytes).section(QStringLiteral("\r\n"), 1), expected);
    const csv::ReadResult back = csv::fromBytes(bytes);
    QVERIFY2(back.ok, qPrintable(back.problems.join(QLatin1Char('\n'))));
    QCOMPARE(back.set.patterns.first().name, text);
    QCOMPARE(back.set.patterns.first().steps.first().text.toString(), text);
}

void TestExchange::csvLineEndsAndSeparators_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVariantList>("durations");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("blank lines before the header")
        << fixtureBytes(QStringLiteral("c14_blank_lines.csv")) << QStringList{"B"} << QVariantList{5.0}
        << QStringList{"x"};
    QTest::newRow("lines ended by CR alone")
        << QByteArray("Pattern,Step,Duration,Text_Spoken,Picture_Num\rA,1,5,\"two\rlines\",\rA,2,6,x,\r")
        << QStringList{"A"} << QVariantList{5.0, 6.0} << QStringList{"two\rlines", "x"};
    QTest::newRow("semicolons, decimal commas")
        << QByteArray(
               "\xEF\xBB\xBFPattern;Step;Duration;Text_Spoken;Picture_Num\r\nA;1;12,5;Loop, then roll;3\r\n"
               "B;2;7;\"x;y\";\r\n")
        << QStringList{"A", "B"} << QVariantList{12.5, 7.0} << QStringList{"Loop, then roll", "x;y"};
}

void TestExchange::csvLineEndsAndSeparators()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, names);
    QFETCH(QVariantList, durations);
    QFETCH(QStringList, texts);
    const csv::ReadResult r = csv::fromBytes(content);
    QVERIFY2(r.ok, qPrintable(r.problems.join(QLatin1Char('\n'))));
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

void TestExchange::csvProblemsStopAtTheLimit()
{
    // 64 MB of bad lines: reading stops at the hundredth problem.
    QByteArray content = CsvHead;
    content += QByteArray("x\n").repeated(int(csv::MaxFileBytes / 2) - 30);
    test::TempProgramFolder folder;
    folder.write(QStringLiteral("bad.csv"), content);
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

void TestExchange::cancelledImportStoresNothing_data()
{
    QTest::addColumn<int>("answersBeforeCancel");
    QTest::newRow("before the first picture") << 0;
    QTest::newRow("after the pictures, among the steps") << 3;
    QTest::newRow("near the end of the steps") << 6;
}

void TestExchange::cancelledImportStoresNothing()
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
    set.pictures = {Picture{1, QStringLiteral("a"), test::imageBytes("BMP"), true, QStringLiteral("L1")},
                    Picture{9, QStringLiteral("b"), test::imageBytes("JPG"), true, {}}};
    for (int p = 0; p < 4; ++p) {
        Pattern pattern{QStringLiteral("P%1").arg(p), {}};
        for (int i = 1; i <= 300; ++i)
            pattern.steps.append(Step{i, 1.0, QStringLiteral("x"), 9});
        set.patterns.append(pattern);
    }
    store::Plan decided;
    QCOMPARE(store::plan(set, {}, {}, decided), store::Outcome::Done);
    int asked = 0;
    const store::Result r =
        store::write(target, set, decided, [&] { return asked++ >= answersBeforeCancel; });
    QCOMPARE(r.outcome, store::Outcome::Cancelled);
    QCOMPARE(asked, answersBeforeCancel + 1);
    QCOMPARE(fileBytes(target), before);

    // Reading stops as well.
    folder.write(QStringLiteral("set.vantoro-pattern"), file::toBytes(set));
    folder.write(QStringLiteral("set.csv"), csv::toBytes(set));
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
    const int pieces = int(bigBytes.size() / (1024 * 1024)) + 1;
    int asks = 0;
    const file::ReadResult stopped = file::fromBytes(bigBytes, [&] { return ++asks > pieces; });
    QVERIFY(stopped.cancelled);
    QVERIFY(!stopped.ok);
    QCOMPARE(asks, pieces + 1);
    QVERIFY(csv::read(folder.file(QStringLiteral("set.csv")), [] { return true; }).cancelled);
}

void TestExchange::exportFromLockedDatabase()
{
    test::TempProgramFolder folder;
    const QString source = folder.file(QStringLiteral("source.db"));
    {
        PatternDb db(source);
        fillSmall(db);
    }
    test::OtherProgramLock lock(source, test::OtherProgramLock::Exclusive);
    ExchangeSet out;
    const store::Result r = store::collect(source, QString(), out);
    QCOMPARE(r.outcome, store::Outcome::Locked);
    QCOMPARE(r.message,
             QStringLiteral("The pattern database is in use by another program. Nothing was exported."));
    QVERIFY(out.patterns.isEmpty());
}

QTEST_GUILESS_MAIN(TestExchange)
#include "tst_exchange.moc"
