/*
 * Checks the starter database that the build makes, and the tool that makes it. The first tests
 * read a copy of the finished database through short-lived connections and hold its schedules,
 * pictures and scripts against the figure catalogue, the script reader and the renderer. The last
 * ones run the tool as a separate process on small SQL scripts and look at its exit code, its
 * messages and the file it leaves. initTestCase() has to run first, since it makes the copy whose
 * path the reading tests share.
 */
#include "aresti/arestirenderer.h"
#include "aresti/drawing.h"
#include "aresti/figurecatalog.h"
#include "aresti/figurescript.h"
#include "testsupport.h"

#include <QImage>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtMath>
#include <QtTest>

#include <cmath>

namespace aresti = vantoro::aresti;

namespace {
// Both paths are string literals set by the build, so the tests work on the database and the tool
// of the same build.
const QString StarterDb = QStringLiteral(VANTORO_STARTER_DB);
const QString MakeDb = QStringLiteral(VANTORO_MAKEDB);

/// Opens a database file under its own connection for one test.
class Connection
{
public:
    // Qt keeps connections in a table by name, and adding a name twice replaces the connection
    // that has it. The counter only goes up, so each object gets a name of its own even when
    // several are open at once.
    explicit Connection(const QString &file) : m_name(QStringLiteral("tst_starterdb_%1").arg(++s_count))
    {
        // The handle is local on purpose: it has to be gone before removeDatabase() runs in the
        // destructor, so the object keeps only the name and looks the connection up again when it
        // is needed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        // Opened read-only, a missing file is an error. By default SQLite would create an empty
        // database instead, and a test would then complain about missing tables rather than the
        // missing file.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        m_open = db.open();
    }
    // Queries still in use when the connection is removed make Qt warn and stop working. A test
    // therefore has to declare its Connection before its queries, so that they are destroyed
    // first.
    ~Connection() { QSqlDatabase::removeDatabase(m_name); }
    bool isOpen() const { return m_open; }
    QString name() const { return m_name; }
    QSqlQuery query() const { return QSqlQuery(QSqlDatabase::database(m_name)); }

private:
    static inline int s_count = 0;
    QString m_name;
    bool m_open = false;
};

/// Runs the database tool; returns its exit code (-1 when it did not run).
int runMakeDb(const QString &script, const QString &output, QString *errors = nullptr)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tool draws pictures, and with the offscreen platform it can do so on a machine without a
    // display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    tool.setProcessEnvironment(env);
    tool.start(MakeDb, {script, output});
    // waitForFinished() also returns false when the program could not be started, so -1 covers a
    // missing tool, a run of more than 60 seconds and a crash. In these cases the errors string is
    // left as it was.
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit)
        return -1;
    if (errors)
        *errors = QString::fromUtf8(tool.readAllStandardError());
    return tool.exitCode();
}

// The start of each script given to the tool. The scripts insert rows without a Picture; in the
// good case the tool has filled it in by the time the database is read.
const char *const Schema =
    "CREATE TABLE Pattern_List (Pattern TEXT, Step INTEGER, Duration REAL, Text_Spoken TEXT, "
    "Picture_Num INTEGER, Start_Sec REAL, Var_Start_Sec REAL);\n"
    "CREATE TABLE Picture_List (ID INTEGER, Description TEXT, Picture BLOB);\n";
} // namespace

// The folder and the path of the copy are the only state the tests share. Those that run the tool
// write under other file names in the same folder, so they leave the copy as it is.
class TestStarterDb : public QObject
{
    Q_OBJECT

private:
    vantoro::test::TempProgramFolder m_folder;
    QString m_db;

private slots:
    // Qt Test runs this once before the other slots, and if it fails none of them is run.
    void initTestCase()
    {
        QVERIFY2(QFile::exists(StarterDb), qPrintable(StarterDb));
        // Work on a copy in the program folder; the build's file stays untouched.
        m_db = m_folder.file(QStringLiteral("Pattern List.MDB"));
        QVERIFY(QFile::copy(StarterDb, m_db));
    }

    void schema()
    {
        Connection c(m_db);
        QVERIFY(c.isOpen());
        QSqlQuery q = c.query();
        // The whole list of tables is compared, so a table left over from the build fails here
        // just as a missing one does. Sorting by name makes the order fixed.
        QVERIFY(
            q.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name")));
        QStringList tables;
        while (q.next())
            tables << q.value(0).toString();
        QCOMPARE(tables, QStringList({"Figure_Script", "Pattern_List", "Picture_List"}));
        // Running the query is the check: SQLite refuses a statement that names an unknown column.
        // Names in brackets are always taken as names, whereas an unknown one in double quotes may
        // be taken for text.
        QVERIFY(
            q.exec(QStringLiteral("SELECT Picture_ID, Script FROM [Figure_Script] ORDER BY [Picture_ID]")));
        // The columns the program reads and writes, by name.
        QVERIFY(q.exec(QStringLiteral("SELECT Pattern, Step, Duration, Text_Spoken, Picture_Num, Start_Sec, "
                                      "Var_Start_Sec FROM [Pattern_List] ORDER BY [Pattern],[Step]")));
        QVERIFY(q.exec(QStringLiteral("SELECT ID, Description, Picture FROM [Picture_List] ORDER BY [ID]")));
    }

    // Every shipped schedule: its figures, a flight time its class takes,
    // every picture found, and each picture drawn as the figure is flown:
    // ending the way the figure leaves, with the rolls, snaps and spins it
    // flies.
    void schedules_data()
    {
        // The limits are in seconds for the whole schedule: Sportsman with 300 to 360 has to fill
        // five to six minutes. The number of figures includes every step stored under the
        // pattern's name.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("figures");
        QTest::addColumn<int>("shortest"); // seconds
        QTest::addColumn<int>("longest");

        QTest::newRow("Sportsman") << "AMA Sportsman (2024-25)" << 19 << 300 << 360;
        QTest::newRow("Intermediate") << "AMA Intermediate (2024-25)" << 17 << 360 << 420;
        QTest::newRow("Advanced") << "AMA Advanced (2024-25)" << 17 << 390 << 450;
        QTest::newRow("Masters") << "AMA Masters (2024-25)" << 17 << 420 << 480;
        QTest::newRow("P-25") << "F3A P-25 (2024-25)" << 17 << 420 << 480;
        QTest::newRow("F-25") << "F3A F-25 (2024-25)" << 17 << 420 << 480;
        QTest::newRow("P-27") << "F3A P-27 (2026-27)" << 17 << 420 << 480;
        QTest::newRow("A-27") << "F3A A-27 (2026-27)" << 17 << 390 << 450;
        QTest::newRow("UK Clubman") << "UK F3A Clubman" << 14 << 280 << 360;
        QTest::newRow("UK Intermediate") << "UK F3A Intermediate" << 14 << 290 << 360;
    }

    void schedules()
    {
        QFETCH(QString, pattern);
        QFETCH(int, figures);
        QFETCH(int, shortest);
        QFETCH(int, longest);
        Connection c(m_db);
        QSqlQuery q = c.query();
        QVERIFY(q.prepare(
            QStringLiteral("SELECT Step, Duration, Text_Spoken, Picture_Num, Start_Sec, Var_Start_Sec "
                           "FROM [Pattern_List] WHERE [Pattern] = ? ORDER BY [Pattern],[Step]")));
        q.addBindValue(pattern);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        // The first call is due at second 1, and each later one when the figures before it have
        // used up their durations. Durations of 5, 8 and 6 give starts of 1, 6 and 14, and both
        // start columns have to hold these same values.
        int step = 0;
        double due = 1;
        while (q.next()) {
            QCOMPARE(q.value(0).toInt(), ++step);
            const QString call = q.value(2).toString();
            QVERIFY(!call.isEmpty());
            QCOMPARE(q.value(4).toDouble(), due);
            QCOMPARE(q.value(5).toDouble(), due);
            due += q.value(1).toDouble();

            // A second query on the same connection while the first is still being read; each has
            // its own result, so the outer loop keeps its place.
            QSqlQuery picture = c.query();
            QVERIFY(picture.exec(QStringLiteral("SELECT Description FROM [Picture_List] WHERE [ID]= ") +
                                 QString::number(q.value(3).toInt())));
            QVERIFY2(picture.next(), qPrintable(call));
            const QString name = picture.value(0).toString();
            // The picture's Description is the key into the catalogue, so a description changed in
            // the database has to be changed there too.
            const aresti::Figure *figure = aresti::FigureCatalog::find(name);
            QVERIFY2(figure, qPrintable(name));
            aresti::Drawing d;
            QString error;
            QVERIFY2(aresti::FigureScript::draw(figure->tokens, &d, &error), qPrintable(name + ": " + error));
            const QString where = QStringLiteral("%1 %2 (%3)").arg(pattern).arg(step).arg(name);
            if (!figure->option.isEmpty()) {
                // The other option flies into the next figure just as the first does.
                aresti::Drawing option;
                QVERIFY2(aresti::FigureScript::draw(figure->option, &option, &error),
                         qPrintable(where + ": " + error));
                QVERIFY2(option.end.heading == d.end.heading && option.end.upright == d.end.upright,
                         qPrintable(where + ": its option should leave as it does"));
            }
            // The exit is judged against the start of the same drawing, not against the next step;
            // joins() does that. Turning round means ending on the mirrored heading: a start on 0
            // has to end on 180. Climbing and landing ask for the fixed headings 45 and 0.
            switch (figure->exit) {
            case aresti::Figure::Exit::Same:
                QVERIFY2(d.end.heading == d.start.heading,
                         qPrintable(where + ": should leave the way it came"));
                break;
            case aresti::Figure::Exit::Reversed:
                QVERIFY2(d.end.heading == aresti::mirroredHeading(d.start.heading),
                         qPrintable(where + ": should turn round"));
                break;
            case aresti::Figure::Exit::Climbing:
                QVERIFY2(d.end.heading == 45, qPrintable(where));
                break;
            case aresti::Figure::Exit::Landed:
                QVERIFY2(d.end.heading == 0, qPrintable(where));
                break;
            }
            int rolls = 0, snaps = 0, spins = 0;
            // Each comparison counts as 0 or 1 and is added up. A full roll and a part roll both
            // count as one roll, and only the marks of the first option are counted, since d holds
            // that drawing alone.
            for (const aresti::Mark &m : d.marks) {
                rolls += m.kind == aresti::Mark::Kind::Roll || m.kind == aresti::Mark::Kind::PartRoll;
                snaps += m.kind == aresti::Mark::Kind::Snap;
                spins += m.kind == aresti::Mark::Kind::Spin;
            }
            QVERIFY2(rolls == figure->rolls, qPrintable(where + ": rolls"));
            QVERIFY2(snaps == figure->snaps, qPrintable(where + ": snaps"));
            QVERIFY2(spins == figure->spins, qPrintable(where + ": spins"));
        }
        // Catches a misspelt or missing pattern as well: its query gives no rows, the loop above
        // checks nothing and step stays 0.
        QCOMPARE(step, figures);
        // The count began at second 1, which is taken off again to leave the sum of the durations.
        const double total = due - 1;
        QVERIFY2(total >= shortest && total <= longest, qPrintable(QString::number(total)));
    }

    // Each figure of a schedule starts as the one before it ends: upright or
    // inverted, as its script draws it. Where the figures of a class
    // alternate between centre figures and turnarounds, each one's script
    // keeps or reverses its heading as it should, and the headings the
    // published sequence states for some figures agree with the turns the
    // scripts fly. A break that only a figure our sources do not give
    // explains is listed with its reason; it must still be there, and one
    // of the two pictures must show the "?" of that figure.
    void joins_data()
    {
        // Everything about a schedule that the database does not hold is stated in these rows. The
        // texts have a fixed form, because joins() takes step numbers and letters out of them.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("kinds"); // c: centre figure, e: turnaround, per step; empty: not checked
        QTest::addColumn<QString>("headings");   // "<step><u|d>": entered upwind or downwind
        QTest::addColumn<QStringList>("breaks"); // "<step>: reason", the step whose entry does not join
        // One letter per step, so odd steps are centre figures and even ones turnarounds. The
        // heading therefore changes after every second step, which is the rhythm of the F-25 row:
        // 1u 2u 3d 4d 5u.
        const QString f3a = QStringLiteral("cecececececececec");

        QTest::newRow("Sportsman") << "AMA Sportsman (2024-25)" << QString() << QString() << QStringList();
        QTest::newRow("Intermediate")
            << "AMA Intermediate (2024-25)" << QString() << QString() << QStringList();
        // No source for these two classes was found: their figures are drawn
        // from the published names, which do not say how each is entered.
        QTest::newRow("Advanced")
            << "AMA Advanced (2024-25)" << QString() << QString()
            << QStringList{"2: the triangle from inverted leaves inverted at the top with its full "
                           "roll on the base; the half square is drawn from upright at the bottom",
                           "3: the half square leaves inverted at the top after its roll up; the "
                           "square on corner is drawn from upright at the bottom",
                           "5: the figure 9 leaves inverted from its pushed loop; the four point roll "
                           "is drawn upright",
                           "11: the half square on corner leaves inverted at the top; the half "
                           "cloverleaf is drawn from upright at the bottom"};
        QTest::newRow("Masters")
            << "AMA Masters (2024-25)" << QString() << QString()
            << QStringList{"3: the half square leaves inverted at the top after its roll up; the "
                           "square on corner is drawn from upright at the bottom",
                           "5: the figure 9 leaves inverted from its pushed loop; the roll "
                           "combination is drawn upright",
                           "9: the humpty leaves inverted after its pushed quarter loop out; the "
                           "loop is drawn from upright",
                           "11: the half square on corner leaves inverted at the top; the half "
                           "cloverleaf is drawn from upright at the bottom",
                           "13: the reverse figure E T leaves inverted from its pushed loops; the "
                           "spin is drawn from upright flight"};
        QTest::newRow("P-25") << "F3A P-25 (2024-25)" << f3a << QString() << QStringList();
        // The F-25 source states every figure's entry heading.
        QTest::newRow("F-25") << "F3A F-25 (2024-25)" << f3a
                              << "1u 2u 3d 4d 5u 6u 7d 8d 9u 10u 11d 12d 13u 14u 15d 16d 17u"
                              << QStringList();
        QTest::newRow("P-27")
            << "F3A P-27 (2026-27)" << f3a << "6u 7d 9u 10u"
            << QStringList{"16: the reverse figure E T is not given; it probably starts at the top with "
                           "a 45 degree down-line (as in P-25), but not in which attitude",
                           "17: the loop is not given, nor how the reverse figure E T ends"};
        QTest::newRow("A-27")
            << "F3A A-27 (2026-27)" << f3a << "3d 10u"
            << QStringList{"2: the trombone is not given; after #1 it probably starts inverted",
                           "12: the roll combination (#11) and the humpty (#12) are not given; #12 is "
                           "drawn as P-27's, which cannot follow #10's upright exit through the same "
                           "roll combination",
                           "16: the reverse figure E T is not given; it probably starts at the top with "
                           "a 45 degree down-line (as in P-25), but not in which attitude",
                           "17: the loop is not given, nor how the reverse figure E T ends"};
        QTest::newRow("Warm-up") << "Pilot's Warm-up" << QString() << QString() << QStringList();
        // The UK classes' source states every figure's entry direction; the
        // landing (Clubman's last step) is neither centre figure nor turnaround.
        QTest::newRow("UK Clubman") << "UK F3A Clubman" << QStringLiteral("cecececececec")
                                    << "1u 2u 3d 4d 5u 6u 7d 8d 9u 10u 11d 12d 13u 14u" << QStringList();
        // This class begins with a turnaround, so the first change already comes after step 1:
        // entered downwind, then 2u 3u, then 4d 5d.
        QTest::newRow("UK Intermediate") << "UK F3A Intermediate" << QStringLiteral("ececececececec")
                                         << "1d 2u 3u 4d 5d 6u 7u 8d 9d 10u 11u 12d 13d 14u" << QStringList();
        // Imported from their sequence links: every figure's entry and exit as the notation writes it.
        for (const char *category : {"Basic", "Sportsman", "Intermediate", "Advanced", "Unlimited"})
            QTest::newRow(category) << QStringLiteral("IMAC 2025 Known %1").arg(QLatin1String(category))
                                    << QString() << QString() << QStringList();
    }

    void joins()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, kinds);
        QFETCH(QString, headings);
        QFETCH(QStringList, breaks);
        Connection c(m_db);
        QSqlQuery q = c.query();
        // The left join keeps a step that has no script, with an empty one in its place. An inner
        // join would drop it without a word, and every later step would then be compared under the
        // wrong number.
        QVERIFY(q.prepare(
            QStringLiteral("SELECT l.Step, s.Script FROM Pattern_List AS l LEFT JOIN Figure_Script AS s "
                           "ON s.Picture_ID = l.Picture_Num WHERE l.Pattern = ? ORDER BY l.Step")));
        q.addBindValue(pattern);
        QVERIFY(q.exec());
        // What the checks below need of a step, reduced from its drawing. Attitudes are compared
        // between neighbours, and the turns are multiplied along the schedule to give the
        // direction of flight.
        struct Flown {
            bool entry = true, exit = true; // upright
            int turn = 1;                   // 1 keeps the heading, -1 reverses it
            bool unknown = false;           // a "?" in the picture
        };
        // The side a heading points to: 1 for right, -1 for left, 0 for straight up or down. The
        // cosine of 90 degrees comes out as about 6e-17 and not as 0, hence the tolerance. A
        // heading of 45 gives 1, and 135 gives -1.
        const auto level = [](int heading) {
            const double x = std::cos(qDegreesToRadians(double(heading)));
            return std::abs(x) < 1e-9 ? 0 : (x > 0 ? 1 : -1);
        };
        QVector<Flown> steps;
        while (q.next()) {
            aresti::FigureScript::Figure figure;
            QString error;
            QVERIFY2(aresti::FigureScript::read(q.value(1).toString(), &figure, &error),
                     qPrintable(QStringLiteral("step %1: %2").arg(q.value(0).toInt()).arg(error)));
            const aresti::Drawing &d = figure.drawing;
            Flown f;
            f.entry = d.start.upright;
            f.exit = d.end.upright;
            // Only a change from one side to the other is a turn: 0 to 180 gives 1 * -1 and so -1.
            // A vertical start or end makes the product 0 and counts as keeping the heading.
            f.turn = level(d.start.heading) * level(d.end.heading) < 0 ? -1 : 1;
            for (const aresti::Mark &m : d.marks)
                f.unknown = f.unknown || m.kind == aresti::Mark::Kind::Unknown;
            steps.append(f);
        }
        QVERIFY(!steps.isEmpty());

        QHash<int, QString> listed;
        QSet<int> listedTurns;
        // Sorts the listed exceptions by the text before the colon. "3: reason" excuses the
        // attitude at the join into step 3, while "3 turns: reason" would excuse the way step 3
        // keeps or reverses its heading.
        for (const QString &b : breaks) {
            const QString step = b.section(QLatin1Char(':'), 0, 0);
            if (step.endsWith(QLatin1String(" turns")))
                listedTurns.insert(step.section(QLatin1Char(' '), 0, 0).toInt());
            else
                listed.insert(step.toInt(), b);
        }
        const auto attitude = [](bool upright) {
            return upright ? QStringLiteral("upright") : QStringLiteral("inverted");
        };
        // Faults are collected and reported together at the end, so that one run shows every step
        // of a schedule that does not fit.
        QStringList faults;
        // Starts at the second step, since the first has none before it. Step numbers are one more
        // than the index: i = 2 compares the entry of step 3 with the exit of step 2.
        for (int i = 1; i < steps.size(); ++i) {
            const int step = i + 1;
            const bool joins = steps.at(i).entry == steps.at(i - 1).exit;
            if (!joins && !listed.contains(step))
                faults << QStringLiteral("step %1 starts %2 after step %3 ends %4")
                              .arg(step)
                              .arg(attitude(steps.at(i).entry))
                              .arg(step - 1)
                              .arg(attitude(steps.at(i - 1).exit));
            // Keeps the list honest in the other direction: once a listed step joins, its entry
            // has to go, or it would hide a later break at the same place.
            if (listed.contains(step) && joins)
                faults << QStringLiteral("step %1 joins now; take it off the list").arg(step);
            if (listed.contains(step) && !steps.at(i).unknown && !steps.at(i - 1).unknown)
                faults << QStringLiteral("step %1: neither picture shows the \"?\" of the figure not given")
                              .arg(step);
        }
        // Stops at the shorter of the two, so an empty text checks nothing, and a last step
        // without a letter, like the Clubman landing, is left out.
        for (int i = 0; i < kinds.size() && i < steps.size(); ++i) {
            const int turn = kinds.at(i) == QLatin1Char('c') ? 1 : -1;
            if (listedTurns.contains(i + 1) && steps.at(i).turn == turn)
                faults << QStringLiteral("step %1 keeps or turns as it should now; take it off the list")
                              .arg(i + 1);
            else if (!listedTurns.contains(i + 1) && steps.at(i).turn != turn)
                faults << QStringLiteral("step %1 should %2")
                              .arg(i + 1)
                              .arg(turn > 0 ? QStringLiteral("keep its heading")
                                            : QStringLiteral("turn round"));
        }
        // The way each step is entered, the first one's taken as +1.
        QVector<int> way(steps.size(), 1);
        // A step is entered in the direction the one before it was entered, reversed if that one
        // turned. With turns of 1, -1, 1, -1 the first five entries are 1, 1, -1, -1, 1.
        for (int i = 1; i < steps.size(); ++i)
            way[i] = way.at(i - 1) * steps.at(i - 1).turn;
        // Which side upwind lies on is not known beforehand, so the first stated heading settles
        // it and the others have to agree. In UK Intermediate step 1 goes +1 and is stated
        // downwind, so upwind is -1; step 1 turns, step 2 goes -1 and is stated upwind, which
        // fits. A single stated heading can therefore never fail.
        int upwind = 0;
        for (const QString &h : headings.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int step = h.chopped(1).toInt();
            // The step number comes from the text of the row, so it has to be checked before it is
            // used as an index. Text that is no number becomes 0 and fails here.
            QVERIFY(step >= 1 && step <= steps.size());
            const int stated = way.at(step - 1) * (h.endsWith(QLatin1Char('u')) ? 1 : -1);
            if (upwind == 0)
                upwind = stated;
            else if (stated != upwind)
                faults << QStringLiteral("step %1 is not entered %2 as the sequence states")
                              .arg(step)
                              .arg(h.endsWith(QLatin1Char('u')) ? QStringLiteral("upwind")
                                                                : QStringLiteral("downwind"));
        }
        QVERIFY2(faults.isEmpty(),
                 qPrintable(pattern + QStringLiteral(":\n") + faults.join(QLatin1Char('\n'))));
    }

    void patternNames()
    {
        Connection c(m_db);
        QSqlQuery q = c.query();
        // The complete list is compared, so a pattern added to the starter database has to be
        // added here as well. The order is that of the query, by name.
        QVERIFY(q.exec(QStringLiteral("SELECT DISTINCT [Pattern] FROM [Pattern_List] ORDER BY [Pattern]")));
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        QCOMPARE(names,
                 QStringList({"AMA Advanced (2024-25)", "AMA Intermediate (2024-25)", "AMA Masters (2024-25)",
                              "AMA Sportsman (2024-25)", "F3A A-27 (2026-27)", "F3A F-25 (2024-25)",
                              "F3A P-25 (2024-25)", "F3A P-27 (2026-27)", "IMAC 2025 Known Advanced",
                              "IMAC 2025 Known Basic", "IMAC 2025 Known Intermediate",
                              "IMAC 2025 Known Sportsman", "IMAC 2025 Known Unlimited", "Pilot's Warm-up",
                              "UK F3A Clubman", "UK F3A Intermediate"}));
        // The list the build imports the sequences from does not stay.
        QVERIFY(!QSqlDatabase::database(c.name()).tables().contains(QStringLiteral("Starter_Sequence")));
    }

    // The classes imported from sequence links: a step per figure of the
    // sequence card, each with its own picture, its call, its time and the
    // calling schedule at normal speed.
    void importedSequences_data()
    {
        QTest::addColumn<QString>("pattern");
        for (const char *category : {"Basic", "Sportsman", "Intermediate", "Advanced", "Unlimited"})
            QTest::newRow(category) << QStringLiteral("IMAC 2025 Known %1").arg(QLatin1String(category));
    }
    void importedSequences()
    {
        QFETCH(QString, pattern);
        Connection c(m_db);
        QSqlQuery q = c.query();
        // The inner join drops a step whose picture is missing. The gap still shows: either the
        // next step number is wrong, or the total falls short of 10.
        QVERIFY(q.prepare(
            QStringLiteral("SELECT l.Step, l.Duration, l.Text_Spoken, l.Start_Sec, l.Var_Start_Sec, "
                           "p.Description FROM Pattern_List AS l JOIN Picture_List AS p ON p.ID = "
                           "l.Picture_Num WHERE l.Pattern = ? ORDER BY l.Step")));
        q.addBindValue(pattern);
        QVERIFY(q.exec());
        int step = 0;
        double due = 1;
        QSet<QString> pictures;
        while (q.next()) {
            QCOMPARE(q.value(0).toInt(), ++step);
            QVERIFY(q.value(1).toDouble() >= 10);
            QVERIFY(!q.value(2).toString().isEmpty());
            QCOMPARE(q.value(3).toDouble(), due);
            QCOMPARE(q.value(4).toDouble(), due);
            due += q.value(1).toDouble();
            // The description has to begin with the pattern and the step, as in "IMAC 2025 Known
            // Basic 3: ", which ties each picture to one place in one sequence.
            QVERIFY(q.value(5).toString().startsWith(pattern + QStringLiteral(" %1: ").arg(step)));
            pictures << q.value(5).toString();
        }
        QCOMPARE(step, 10);
        // The set holds each description once, so 10 entries for 10 steps mean that no two steps
        // share a picture.
        QCOMPARE(pictures.size(), 10);
    }

    void warmUpDurations()
    {
        Connection c(m_db);
        QSqlQuery q = c.query();
        // The doubled quote is how SQL writes a single one inside text; the stored name is Pilot's
        // Warm-up.
        QVERIFY(
            q.exec(QStringLiteral("SELECT Duration FROM [Pattern_List] WHERE [Pattern] = 'Pilot''s Warm-up' "
                                  "ORDER BY [Step]")));
        QList<double> durations;
        while (q.next())
            durations << q.value(0).toDouble();
        QCOMPARE(durations, QList<double>({5, 8, 6, 10}));
    }

    // Every step finds a picture row through the caller's own query, and
    // every picture is a PNG file that decodes to a diagram of the box size.
    void pictures()
    {
        Connection c(m_db);
        QSqlQuery steps = c.query();
        QVERIFY(steps.exec(QStringLiteral("SELECT DISTINCT Picture_Num FROM [Pattern_List]")));
        int checked = 0;
        while (steps.next()) {
            // The number is narrowed to 16 bits before the lookup, so one above 32767 would not
            // find its picture: 40000 would be looked up as -25536.
            const qint16 number = qint16(steps.value(0).toInt());
            QSqlQuery one = c.query();
            QVERIFY(one.exec(QStringLiteral("SELECT * FROM [Picture_List] WHERE [ID]= ") +
                             QString::number(number)));
            QVERIFY2(one.next(), qPrintable(QString::number(number)));
            const QString description = one.value(QStringLiteral("Description")).toString();
            QVERIFY(!description.isEmpty());
            const QByteArray bytes = one.value(QStringLiteral("Picture")).toByteArray();
            // All eight bytes of the PNG signature are compared. They include a line break in two
            // forms, so data that was stored as text and had its line ends changed is caught as
            // well.
            QVERIFY2(bytes.startsWith("\x89PNG\r\n\x1a\n"), qPrintable(description));
            const QImage image = QImage::fromData(bytes);
            QVERIFY2(!image.isNull(), qPrintable(description));
            QCOMPARE(image.size(), QSize(200, 160));
            QVERIFY2(!one.next(), "one row per picture number");
            ++checked;
        }
        // Without a lower bound an empty table would pass, since the loop would have nothing to
        // check.
        QVERIFY(checked >= 100);

        // No picture row is left without its picture.
        QSqlQuery empty = c.query();
        QVERIFY(empty.exec(QStringLiteral("SELECT COUNT(*) FROM Picture_List WHERE Picture IS NULL")));
        QVERIFY(empty.next());
        QCOMPARE(empty.value(0).toInt(), 0);
    }

    // Every picture keeps the script it is drawn from: drawn again, the
    // script gives the stored picture.
    void scriptsDrawThePictures()
    {
        Connection c(m_db);
        QSqlQuery q = c.query();
        // The left join returns a picture without a script too, with a null Script, so the loop
        // can fail and name it instead of passing over it.
        QVERIFY(
            q.exec(QStringLiteral("SELECT p.ID, p.Description, p.Picture, s.Script FROM Picture_List AS p "
                                  "LEFT JOIN Figure_Script AS s ON s.Picture_ID = p.ID ORDER BY p.ID")));
        int checked = 0;
        while (q.next()) {
            const QString name = q.value(1).toString();
            QVERIFY2(!q.value(3).isNull(), qPrintable(name + ": no script"));
            aresti::FigureScript::Figure figure;
            QString error;
            QVERIFY2(aresti::FigureScript::read(q.value(3).toString(), &figure, &error),
                     qPrintable(name + ": " + error));
            // QImage compares formats as well as pixels, and a decoded PNG may come in another
            // format than the renderer's image. Both are brought to the same one first, and then
            // every pixel has to be equal.
            const QImage stored =
                QImage::fromData(q.value(2).toByteArray()).convertToFormat(QImage::Format_ARGB32);
            const QImage drawn =
                aresti::ArestiRenderer::render(figure).convertToFormat(QImage::Format_ARGB32);
            QVERIFY2(stored == drawn, qPrintable(name));
            ++checked;
        }
        QVERIFY(checked >= 100);
    }

    // A script the tool cannot carry out fails the build and leaves the
    // database that was there before.
    void badScriptKeepsOldDatabase_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("complaint");

        QTest::newRow("figure we cannot draw")
            << QString::fromLatin1(Schema) +
                   "INSERT INTO Picture_List (ID, Description) VALUES (1, 'Barrel Roll');"
            << "Barrel Roll";
        // The only picture has number 1, while the step asks for number 2. The figure itself can
        // be drawn, so the missing link is all that is wrong with this script.
        QTest::newRow("step without a picture")
            << QString::fromLatin1(Schema) +
                   "INSERT INTO Picture_List (ID, Description) VALUES (1, 'Loop');\n"
                   "INSERT INTO Pattern_List (Pattern, Step, Duration, Text_Spoken, Picture_Num) "
                   "VALUES ('P', 1, 5, 'Roll', 2);"
            << "no picture number 2";
        QTest::newRow("SQL error") << QString::fromLatin1(Schema) + "INSERT INTO Nowhere VALUES (1);"
                                   << "Nowhere";
        QTest::newRow("unterminated text") << QString::fromLatin1(Schema) + "SELECT 'oops;"
                                           << "quote";
    }

    void badScriptKeepsOldDatabase()
    {
        QFETCH(QString, script);
        QFETCH(QString, complaint);
        const QString scriptFile = m_folder.file(QStringLiteral("bad.sql"));
        m_folder.write(QStringLiteral("bad.sql"), script.toUtf8());
        const QString output = m_folder.file(QStringLiteral("out.MDB"));
        // The old content need not be a database; any known bytes will do to show afterwards that
        // the file was not touched.
        m_folder.write(QStringLiteral("out.MDB"), "previous");
        QString errors;
        // Exactly 1 is expected, so a tool that crashed or never started, for which runMakeDb()
        // returns -1, does not pass as a proper refusal.
        QCOMPARE(runMakeDb(scriptFile, output, &errors), 1);
        QVERIFY2(errors.contains(complaint), qPrintable(errors));
        QCOMPARE(m_folder.read(QStringLiteral("out.MDB")), QByteArray("previous"));
        // No half-made file may stay beside the output after a failure.
        QVERIFY(!QFile::exists(output + QStringLiteral(".partial")));
    }

    void goodScriptReplacesDatabase()
    {
        // The pattern name holds a doubled quote and a semicolon inside its text. A tool that cut
        // the script at every semicolon would split this statement in the middle.
        m_folder.write(QStringLiteral("good.sql"),
                       QByteArray(Schema) + "INSERT INTO Picture_List (ID, Description) VALUES (7, 'Loop');\n"
                                            "INSERT INTO Pattern_List (Pattern, Step, Duration, Text_Spoken, "
                                            "Picture_Num) VALUES ('It''s; mine', 1, 5, 'Loop', 7);");
        const QString output = m_folder.file(QStringLiteral("new.MDB"));
        m_folder.write(QStringLiteral("new.MDB"), "previous");
        QCOMPARE(runMakeDb(m_folder.file(QStringLiteral("good.sql")), output), 0);
        Connection c(output);
        QVERIFY(c.isOpen());
        QSqlQuery q = c.query();
        // The file held the word "previous" before, which is no database, so a query that works
        // shows that it was replaced. The join on the picture number also shows that step and
        // picture still belong together.
        QVERIFY(q.exec(QStringLiteral("SELECT Pattern, Picture FROM Pattern_List, Picture_List WHERE "
                                      "Picture_Num = ID")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("It's; mine"));
        QVERIFY(!QImage::fromData(q.value(1).toByteArray()).isNull());
    }
};

// Makes the main function that runs the slots of the class; the moc output has to follow because
// the class is declared in this source file.
QTEST_MAIN(TestStarterDb)
#include "tst_starterdb.moc"
