#include "testsupport.h"

#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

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

    void patterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("steps");

        QTest::newRow("AMA Sportsman") << "AMA Sportsman"
                                       << "Takeoff; Straight Flight Out; Half Reverse Cuban Eight; Straight "
                                          "Flight Back; Immelmann Turn; "
                                          "45 Degree Down Line; Box Exit and Re-entry; One Horizontal Roll; "
                                          "Stall Turn; 45 Degree Up Line; "
                                          "Split S; Double Immelmann; Box Exit and Re-entry; Two Inside "
                                          "Loops; Half Reverse Cuban Eight; "
                                          "Two Point Roll; Half Cuban Eight; Triangular Loop; Landing";
        QTest::newRow("AMA Intermediate 2024")
            << "AMA Intermediate 2024"
            << "Inverted Triangle; Inverted Half Square; Two Horizontal Rolls; Half Cuban; Square on Corner; "
               "Stall Turn; Double Immelmann; Humpty Bump; Two Loops; Half Square on Corner; Cuban Eight; "
               "Figure 6; Vertical Downline; Top Hat; Figure Z; Split S; 45 Degree Upline";
        QTest::newRow("AMA Advanced 2024")
            << "AMA Advanced 2024"
            << "Triangle with Roll; Half Square with Roll; Square Loop on Corner with Rolls; Figure 9; "
               "Four Point Roll; Stall Turn; Double Immelmann; Humpty with Half Roll; Roll Loop Roll; "
               "Half Square on Corner; Half Cloverleaf; Reverse Figure Et; Two Turn Spin; Top Hat; "
               "Figure Z with Roll; Comet; Figure S";
        QTest::newRow("AMA Masters 2024")
            << "AMA Masters 2024"
            << "Triangle with Quarter Rolls; Half Square with Roll; Square Loop on Corner with Rolls; "
               "Figure 9 with Roll; Roll Combination; Stall Turn; Double Immelmann; Humpty with Half Rolls; "
               "Loop with Integrated Rolls; Half Square on Corner with Rolls; Half Cloverleaf with Rolls; "
               "Reverse Figure Et with Rolls; Two Turn Spin; Top Hat; Figure Z with Snap; Comet with Rolls; "
               "Figure S with Roll";
        QTest::newRow("F3A P-25") << "F3A P-25"
                                  << "Triangle; Half Square; Square on Corner; Figure P; Roll Combination; "
                                     "Stall Turn; Double Immelmann; Humpty; Loop; Half Square on Corner; "
                                     "Cloverleaf; Figure Et; Spin; Top Hat; Figure Z; Comet; Figure S";
        QTest::newRow("F3A F-25")
            << "F3A F-25"
            << "Square on Corner; Figure P; Roll Combination; Half Loop; Humpty; Spins; "
               "Rolling Circle; Shark Fin; Square Octagonal Loop; Humpty; Triangular Loop; "
               "Half Eight Sided Loop; 45 Degree Downline; Half Square Loop; Avalanche; "
               "Split S; Stall Turn";
        QTest::newRow("Pilot's Warm-up") << "Pilot's Warm-up"
                                         << "Loop; Roll; Stall turn; Landing";
    }

    // Each pattern holds its manoeuvres in order, found by its name as a
    // bound parameter (apostrophe and all), with sensible durations and the
    // schedule at normal speed filled in.
    void patterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, steps);
        Connection c(m_db);
        QSqlQuery q = c.query();
        QVERIFY(q.prepare(QStringLiteral("SELECT Step, Duration, Text_Spoken, Start_Sec, Var_Start_Sec FROM "
                                         "[Pattern_List] WHERE [Pattern] = ? ORDER BY [Pattern],[Step]")));
        q.addBindValue(pattern);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QStringList spoken;
        int step = 0;
        double due = 1;
        while (q.next()) {
            QCOMPARE(q.value(0).toInt(), ++step);
            const double duration = q.value(1).toDouble();
            if (pattern != QLatin1String("Pilot's Warm-up"))
                QVERIFY2(duration >= 8 && duration <= 25, qPrintable(q.value(2).toString()));
            QCOMPARE(q.value(3).toDouble(), due);
            QCOMPARE(q.value(4).toDouble(), due);
            due += duration;
            spoken << q.value(2).toString();
        }
        QCOMPARE(spoken, steps.split(QStringLiteral("; ")));
    }

    void patternNames()
    {
        Connection c(m_db);
        QSqlQuery q = c.query();
        QVERIFY(q.exec(QStringLiteral("SELECT DISTINCT [Pattern] FROM [Pattern_List] ORDER BY [Pattern]")));
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        QCOMPARE(names, QStringList({"AMA Advanced 2024", "AMA Intermediate 2024", "AMA Masters 2024",
                                     "AMA Sportsman", "F3A F-25", "F3A P-25", "Pilot's Warm-up"}));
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
        QVERIFY(checked >= 60);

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
