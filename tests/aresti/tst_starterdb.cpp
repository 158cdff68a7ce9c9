#include "drawing.h"
#include "figurecatalog.h"
#include "figurescript.h"
#include "testsupport.h"

#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace aresti = vantoro::aresti;

namespace {
const QString StarterDb = QStringLiteral(VANTORO_STARTER_DB);
const QString MakeDb = QStringLiteral(VANTORO_MAKEDB);

/// Opens a database file under its own connection for one test.
class Connection
{
public:
    explicit Connection(const QString &file) : m_name(QStringLiteral("tst_starterdb_%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        m_open = db.open();
    }
    ~Connection() { QSqlDatabase::removeDatabase(m_name); }
    bool isOpen() const { return m_open; }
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
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    tool.setProcessEnvironment(env);
    tool.start(MakeDb, {script, output});
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit)
        return -1;
    if (errors)
        *errors = QString::fromUtf8(tool.readAllStandardError());
    return tool.exitCode();
}

const char *const Schema =
    "CREATE TABLE Pattern_List (Pattern TEXT, Step INTEGER, Duration REAL, Text_Spoken TEXT, "
    "Picture_Num INTEGER, Start_Sec REAL, Var_Start_Sec REAL);\n"
    "CREATE TABLE Picture_List (ID INTEGER, Description TEXT, Picture BLOB);\n";
} // namespace

class TestStarterDb : public QObject
{
    Q_OBJECT

private:
    vantoro::test::TempProgramFolder m_folder;
    QString m_db;

private slots:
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
        QVERIFY(
            q.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name")));
        QStringList tables;
        while (q.next())
            tables << q.value(0).toString();
        QCOMPARE(tables, QStringList({"Pattern_List", "Picture_List"}));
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
    }

    void schedules()
    {
        QFETCH(QString, pattern);
        QFETCH(int, figures);
        QFETCH(int, shortest);
        QFETCH(int, longest);
        Connection c(m_db);
        QSqlQuery q = c.query();
        QVERIFY(q.prepare(QStringLiteral("SELECT Step, Duration, Text_Spoken, Picture_Num, Start_Sec, Var_Start_Sec "
                                         "FROM [Pattern_List] WHERE [Pattern] = ? ORDER BY [Pattern],[Step]")));
        q.addBindValue(pattern);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        int step = 0;
        double due = 1;
        while (q.next()) {
            QCOMPARE(q.value(0).toInt(), ++step);
            const QString call = q.value(2).toString();
            QVERIFY(!call.isEmpty());
            QCOMPARE(q.value(4).toDouble(), due);
            QCOMPARE(q.value(5).toDouble(), due);
            due += q.value(1).toDouble();

            QSqlQuery picture = c.query();
            QVERIFY(picture.exec(QStringLiteral("SELECT Description FROM [Picture_List] WHERE [ID]= ") +
                                 QString::number(q.value(3).toInt())));
            QVERIFY2(picture.next(), qPrintable(call));
            const QString name = picture.value(0).toString();
            const aresti::Figure *figure = aresti::FigureCatalog::find(name);
            QVERIFY2(figure, qPrintable(name));
            aresti::Drawing d;
            QString error;
            QVERIFY2(aresti::FigureScript::draw(figure->tokens, &d, &error), qPrintable(name + ": " + error));
            const QString where = QStringLiteral("%1 %2 (%3)").arg(pattern).arg(step).arg(name);
            if (!figure->option.isEmpty()) {
                // The other option flies into the next figure just as the first does.
                aresti::Drawing option;
                QVERIFY2(aresti::FigureScript::draw(figure->option, &option, &error), qPrintable(where + ": " + error));
                QVERIFY2(option.end.heading == d.end.heading && option.end.upright == d.end.upright,
                         qPrintable(where + ": its option should leave as it does"));
            }
            switch (figure->exit) {
            case aresti::Figure::Exit::Same:
                QVERIFY2(d.end.heading == d.start.heading, qPrintable(where + ": should leave the way it came"));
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
            for (const aresti::Mark &m : d.marks) {
                rolls += m.kind == aresti::Mark::Kind::Roll || m.kind == aresti::Mark::Kind::PartRoll;
                snaps += m.kind == aresti::Mark::Kind::Snap;
                spins += m.kind == aresti::Mark::Kind::Spin;
            }
            QVERIFY2(rolls == figure->rolls, qPrintable(where + ": rolls"));
            QVERIFY2(snaps == figure->snaps, qPrintable(where + ": snaps"));
            QVERIFY2(spins == figure->spins, qPrintable(where + ": spins"));
        }
        QCOMPARE(step, figures);
        const double total = due - 1;
        QVERIFY2(total >= shortest && total <= longest, qPrintable(QString::number(total)));
    }

    void patternNames()
    {
        Connection c(m_db);
        QSqlQuery q = c.query();
        QVERIFY(q.exec(QStringLiteral("SELECT DISTINCT [Pattern] FROM [Pattern_List] ORDER BY [Pattern]")));
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        QCOMPARE(names, QStringList({"AMA Advanced (2024-25)", "AMA Intermediate (2024-25)", "AMA Masters (2024-25)",
                                     "AMA Sportsman (2024-25)", "F3A A-27 (2026-27)", "F3A F-25 (2024-25)",
                                     "F3A P-25 (2024-25)", "F3A P-27 (2026-27)", "Pilot's Warm-up"}));
    }

    void warmUpDurations()
    {
        Connection c(m_db);
        QSqlQuery q = c.query();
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
            const qint16 number = qint16(steps.value(0).toInt());
            QSqlQuery one = c.query();
            QVERIFY(one.exec(QStringLiteral("SELECT * FROM [Picture_List] WHERE [ID]= ") +
                             QString::number(number)));
            QVERIFY2(one.next(), qPrintable(QString::number(number)));
            const QString description = one.value(QStringLiteral("Description")).toString();
            QVERIFY(!description.isEmpty());
            const QByteArray bytes = one.value(QStringLiteral("Picture")).toByteArray();
            QVERIFY2(bytes.startsWith("\x89PNG\r\n\x1a\n"), qPrintable(description));
            const QImage image = QImage::fromData(bytes);
            QVERIFY2(!image.isNull(), qPrintable(description));
            QCOMPARE(image.size(), QSize(200, 160));
            QVERIFY2(!one.next(), "one row per picture number");
            ++checked;
        }
        QVERIFY(checked >= 100);

        // No picture row is left without its picture.
        QSqlQuery empty = c.query();
        QVERIFY(empty.exec(QStringLiteral("SELECT COUNT(*) FROM Picture_List WHERE Picture IS NULL")));
        QVERIFY(empty.next());
        QCOMPARE(empty.value(0).toInt(), 0);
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
        m_folder.write(QStringLiteral("out.MDB"), "previous");
        QString errors;
        QCOMPARE(runMakeDb(scriptFile, output, &errors), 1);
        QVERIFY2(errors.contains(complaint), qPrintable(errors));
        QCOMPARE(m_folder.read(QStringLiteral("out.MDB")), QByteArray("previous"));
        QVERIFY(!QFile::exists(output + QStringLiteral(".partial")));
    }

    void goodScriptReplacesDatabase()
    {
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
        QVERIFY(q.exec(QStringLiteral("SELECT Pattern, Picture FROM Pattern_List, Picture_List WHERE "
                                      "Picture_Num = ID")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("It's; mine"));
        QVERIFY(!QImage::fromData(q.value(1).toByteArray()).isNull());
    }
};

QTEST_MAIN(TestStarterDb)
#include "tst_starterdb.moc"
