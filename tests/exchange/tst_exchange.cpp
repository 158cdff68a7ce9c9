#include "exchange/exchangefile.h"
#include "exchange/exchangeio.h"
#include "exchange/patternstore.h"
#include "exchange/stepscsv.h"
#include "exchangetestdata.h"
#include "patternfixture.h"
#include "tempprogramfolder.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::exchange;
using namespace vantoro::test;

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
    void streamedImportMatchesWholeImport_data();
    void streamedImportMatchesWholeImport();
    void streamHandsOverOnePatternAtATime();
    void fileChangedBetweenReadingsStoresNothing_data();
    void fileChangedBetweenReadingsStoresNothing();
    void picturesReusedOrRenumbered();
    void figureScriptsTravel();
    void lockedOrReadOnlyChangesNothing_data();
    void lockedOrReadOnlyChangesNothing();
    void badCsv_data();
    void badCsv();
    void csvQuotingAndBom();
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
    // The check that keeps only names finds the same first problem.
    const file::Outline outline = file::outline(content);
    QVERIFY(!outline.ok);
    QCOMPARE(outline.problem, r.problem);
    QVERIFY(outline.names.isEmpty());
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

namespace {

enum class Content { Starter, SmallWithScript };

/// A database of `content`; the small one adds a script, an unused picture and a second pattern.
void makeDatabase(const QString &path, Content content)
{
    if (content == Content::Starter) {
        QVERIFY(QFile::copy(QStringLiteral(VANTORO_STARTER_DB), path));
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return;
    }
    PatternDb db(path);
    fillSmall(db);
    db.addPicture(3, QStringLiteral("Third"), test::imageBytes("GIF"));
    db.addPattern(QStringLiteral("Other"), 2, 3.0, 3);
    db.exec(QStringLiteral("CREATE TABLE Figure_Script (Picture_ID INTEGER PRIMARY KEY, Script TEXT)"));
    db.exec(QStringLiteral("INSERT INTO Figure_Script VALUES (2, 'roll 1')"));
}

/// Everything an import can change, row by row.
QStringList everything(const QString &path)
{
    QStringList out = rows(path, StepRows);
    out << rows(
        path, QStringLiteral("SELECT rowid, ID, Description, hex(Picture) FROM Picture_List ORDER BY rowid"));
    out << rows(path, QStringLiteral("SELECT name, sql FROM sqlite_master ORDER BY name"));
    if (!rows(path, QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'Figure_Script'")).isEmpty())
        out << rows(path, QStringLiteral("SELECT * FROM Figure_Script ORDER BY 1"));
    return out;
}

/// The pattern file `path` stored the way Import Pattern stores it: checked
/// whole for its names, then read again while it is written.
store::Result importStreamed(const QString &path, const QString &target, const store::AskClash &ask)
{
    MappedFile mapped;
    if (const QString problem = mapped.open(path, file::MaxFileBytes); !problem.isEmpty())
        return store::Result{store::Outcome::Invalid, problem, {}, 0, 0, 0};
    const file::Outline outline = file::outline(mapped.bytes());
    if (!outline.ok)
        return store::Result{store::Outcome::Invalid, outline.problem, {}, 0, 0, 0};
    QStringList taken;
    const store::Result read = store::takenNames(target, taken);
    if (!read.ok())
        return read;
    store::Plan decided;
    if (store::plan(outline.names, taken, ask, decided) == store::Outcome::Cancelled)
        return store::Result{store::Outcome::Cancelled, {}, {}, 0, 0, 0};
    file::StreamSource source(mapped.bytes());
    return store::write(target, source, decided);
}

} // namespace

void TestExchange::streamedImportMatchesWholeImport_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("into");
    QTest::addColumn<int>("clash");
    QTest::newRow("starter into itself, keep both")
        << int(Content::Starter) << int(Content::Starter) << int(store::Clash::KeepBoth);
    QTest::newRow("starter into itself, replace")
        << int(Content::Starter) << int(Content::Starter) << int(store::Clash::Replace);
    QTest::newRow("scripts into the starter")
        << int(Content::SmallWithScript) << int(Content::Starter) << int(store::Clash::Cancel);
    QTest::newRow("scripts into themselves, keep both")
        << int(Content::SmallWithScript) << int(Content::SmallWithScript) << int(store::Clash::KeepBoth);
}

void TestExchange::streamedImportMatchesWholeImport()
{
    QFETCH(int, from);
    QFETCH(int, into);
    QFETCH(int, clash);
    test::TempProgramFolder folder;
    const QString source = folder.file(QStringLiteral("source.db"));
    makeDatabase(source, Content(from));
    ExchangeSet out;
    QVERIFY(store::collect(source, QString(), out).ok());
    folder.write(QStringLiteral("all.vantoro-pattern"), file::toBytes(out));
    const QString path = folder.file(QStringLiteral("all.vantoro-pattern"));

    const QString whole = folder.file(QStringLiteral("whole.db"));
    const QString streamed = folder.file(QStringLiteral("streamed.db"));
    makeDatabase(whole, Content(into));
    makeDatabase(streamed, Content(into));
    const file::ReadResult read = file::read(path);
    QVERIFY2(read.ok, qPrintable(read.problem));
    QStringList askedWhole, askedStreamed;
    const store::Result a = store::store(whole, read.set, answer(store::Clash(clash), &askedWhole));
    const store::Result b = importStreamed(path, streamed, answer(store::Clash(clash), &askedStreamed));
    QVERIFY2(a.ok(), qPrintable(a.message));
    QVERIFY2(b.ok(), qPrintable(b.message));
    QCOMPARE(askedStreamed, askedWhole);
    QCOMPARE(b.patterns, a.patterns);
    QCOMPARE(b.steps, a.steps);
    QCOMPARE(b.picturesAdded, a.picturesAdded);
    QCOMPARE(b.picturesReused, a.picturesReused);
    QCOMPARE(everything(streamed), everything(whole));
}

void TestExchange::streamHandsOverOnePatternAtATime()
{
    // Pictures written after the patterns, and a fault in the third pattern:
    // the first two are handed over before the fault is reached.
    const QByteArray content = R"({"format":"vantoro-pattern","version":1,"patterns":[
        {"name":"A","steps":[{"step":1,"text":"a1"},{"step":2,"text":"a2","picture":4}]},
        {"name":"B","steps":[{"step":1,"text":"b1"}]},
        {"name":"C","steps":[{"step":1,"duration":-1}]}],
        "pictures":[{"id":4,"description":"Four","image":null},{"id":5,"image":"AAAA"}]})";
    QStringList seen;
    file::StreamSource source(content);
    const bool ok = source.read(
        [&](Picture &&p) {
            seen << QStringLiteral("picture %1").arg(p.id);
            return true;
        },
        [&](Pattern &&p) {
            QStringList texts;
            for (const Step &s : std::as_const(p.steps))
                texts << s.text.toString();
            seen << p.name + QLatin1Char(':') + texts.join(QLatin1Char(','));
            return true;
        },
        {});
    QVERIFY(!ok);
    QVERIFY2(source.problem().contains(QStringLiteral("patterns[2].steps[0].duration")),
             qPrintable(source.problem()));
    QCOMPARE(seen, (QStringList{QStringLiteral("picture 4"), QStringLiteral("picture 5"),
                                QStringLiteral("A:a1,a2"), QStringLiteral("B:b1")}));

    // A take that says stop ends the reading there, with no problem of the file's own.
    int taken = 0;
    file::StreamSource again(content);
    QVERIFY(!again.read([](Picture &&) { return true; }, [&](Pattern &&) { return ++taken < 1; }, {}));
    QCOMPARE(taken, 1);
    QVERIFY(again.problem().isEmpty());
}

void TestExchange::fileChangedBetweenReadingsStoresNothing_data()
{
    QTest::addColumn<QByteArray>("changed");
    QTest::addColumn<QString>("problem");
    const QByteArray head = R"({"format":"vantoro-pattern","version":1,"patterns":[)";
    QTest::newRow("renamed") << head + R"({"name":"A","steps":[]},{"name":"Z","steps":[]}]})" << QString();
    QTest::newRow("one more")
        << head + R"({"name":"A","steps":[]},{"name":"B","steps":[]},{"name":"C","steps":[]}]})" << QString();
    QTest::newRow("one fewer") << head + R"({"name":"A","steps":[{"step":1}]}]})" << QString();
    QTest::newRow("a bad value") << head + R"({"name":"A","steps":[]},{"name":"B","steps":[{"step":"x"}]}]})"
                                 << QStringLiteral("patterns[1].steps[0].step");
    QTest::newRow("cut short") << head + R"({"name":"A","steps":[]},{"name":"B")" << QStringLiteral("line 1");
}

void TestExchange::fileChangedBetweenReadingsStoresNothing()
{
    QFETCH(QByteArray, changed);
    QFETCH(QString, problem);
    test::TempProgramFolder folder;
    const QString target = folder.file(QStringLiteral("target.db"));
    {
        PatternDb db(target);
        fillSmall(db);
    }
    const QByteArray before = fileBytes(target);
    store::Plan decided;
    QCOMPARE(store::plan(QStringList{QStringLiteral("A"), QStringLiteral("B")}, {}, {}, decided),
             store::Outcome::Done);
    file::StreamSource source(changed);
    const store::Result r = store::write(target, source, decided);
    QCOMPARE(r.outcome, store::Outcome::Invalid);
    QVERIFY2(r.message.startsWith(QStringLiteral("The file changed while it was imported")),
             qPrintable(r.message));
    QVERIFY2(r.message.contains(problem), qPrintable(r.message));
    QCOMPARE(fileBytes(target), before);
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

QTEST_GUILESS_MAIN(TestExchange)
#include "tst_exchange.moc"
