#include "accessfixture.h"
#include "exchange/accessconversion.h"
#include "tempprogramfolder.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::exchange;
using vantoro::test::AccessFixture;
using vantoro::test::TempProgramFolder;

namespace {

const QString Db = QStringLiteral("Pattern List.MDB");
const QString Kept = QStringLiteral("Pattern List (Access).MDB");

QList<QVariantList> rows(const QString &path, const QString &sql)
{
    QList<QVariantList> out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("%s", qPrintable(sql));
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            out << row;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return out;
}

QString realFixture(const QString &name)
{
    return QStringLiteral(VANTORO_ACCESS_FIXTURES "/") + name;
}

QStringList files(const TempProgramFolder &dir)
{
    return QDir(dir.path()).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestAccessConversion : public QObject
{
    Q_OBJECT

private slots:
    void recognisedByHeader_data();
    void recognisedByHeader();
    void convertsEveryRow();
    void keptNameTakesANumber();
    void failureAtEachStepKeepsTheOriginal_data();
    void failureAtEachStepKeepsTheOriginal();
    void fileWithoutPatternTablesIsLeftAlone_data();
    void fileWithoutPatternTablesIsLeftAlone();
    void oleWrappingThatHoldsNoImageStays();
};

void TestAccessConversion::recognisedByHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("format");
    const auto read = [](const QString &path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    QTest::newRow("real Jet 4") << read(realFixture(QStringLiteral("DateTestDatabase.mdb")))
                                << int(access::Format::Jet4);
    QTest::newRow("real ACE") << read(realFixture(QStringLiteral("ASampleDatabase.accdb")))
                              << int(access::Format::Ace);
    QTest::newRow("written Jet 4") << AccessFixture().file << int(access::Format::Jet4);
    QByteArray jet3 = AccessFixture().file.left(4096);
    jet3[0x14] = 0;
    QTest::newRow("Jet 3 header") << jet3 << int(access::Format::Jet3);
    QTest::newRow("SQLite") << QByteArray("SQLite format 3\0", 16) + QByteArray(100, '\0')
                            << int(access::Format::None);
    QTest::newRow("empty") << QByteArray() << int(access::Format::None);
    QTest::newRow("cut short") << AccessFixture().file.left(0x14) << int(access::Format::None);
    QByteArray unknownVersion = AccessFixture().file.left(4096);
    unknownVersion[0x14] = 7;
    QTest::newRow("Jet with an unknown version") << unknownVersion << int(access::Format::None);
}

void TestAccessConversion::recognisedByHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, format);
    TempProgramFolder dir;
    dir.write(Db, bytes);
    QCOMPARE(int(access::detect(dir.file(Db))), format);
}

void TestAccessConversion::convertsEveryRow()
{
    if (!access::canRead())
        QSKIP("this build has no Access reader");
    const AccessFixture fixture;
    TempProgramFolder dir;
    dir.write(Db, fixture.file);
    const access::Report report = access::convert(dir.file(Db));
    QVERIFY2(report.ok, qPrintable(report.error));
    QCOMPARE(report.patterns, 2);
    QCOMPARE(report.steps, 5);
    QCOMPARE(report.pictures, 4);
    QCOMPARE(report.unwrapped, 1);
    QCOMPARE(report.originalName, Kept);
    QCOMPARE(files(dir), (QStringList{Kept, Db}));
    QCOMPARE(dir.read(Kept), fixture.file);
    QCOMPARE(access::detect(dir.file(Db)), access::Format::None);

    const QList<QVariantList> steps =
        rows(dir.file(Db), QStringLiteral("SELECT * FROM Pattern_List ORDER BY rowid"));
    QCOMPARE(steps.size(), fixture.steps.size());
    for (int i = 0; i < steps.size(); ++i) {
        for (int c = 0; c < 7; ++c) {
            const QVariant got = steps.at(i).at(c);
            const QVariant want = fixture.steps.at(i).at(c);
            QVERIFY2(got.isNull() == want.isNull(),
                     qPrintable(QStringLiteral("row %1 column %2").arg(i).arg(c)));
            if (!want.isNull())
                QCOMPARE(got.toString(), want.toString());
        }
    }
    // Fractions exactly, an empty text apart from a null one.
    QCOMPARE(steps.at(3).at(2).toDouble(), 0.1);
    QCOMPARE(
        rows(dir.file(Db), QStringLiteral("SELECT typeof(Text_Spoken) FROM Pattern_List ORDER BY rowid")),
        (QList<QVariantList>{{"text"}, {"text"}, {"text"}, {"text"}, {"null"}}));

    const QList<QVariantList> pictures =
        rows(dir.file(Db), QStringLiteral("SELECT * FROM Picture_List ORDER BY rowid"));
    QCOMPARE(pictures.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(pictures.at(i).at(0).toInt(), fixture.pictures.at(i).at(0).toInt());
        QCOMPARE(pictures.at(i).at(1).toString(), fixture.pictures.at(i).at(1).toString());
        QCOMPARE(pictures.at(i).at(2).isNull(), fixture.pictures.at(i).at(2).isNull());
        QCOMPARE(pictures.at(i).at(2).toByteArray(), fixture.pictures.at(i).at(2).toByteArray());
    }
    QCOMPARE(rows(dir.file(Db), QStringLiteral("PRAGMA integrity_check")).first().first().toString(),
             QStringLiteral("ok"));
}

void TestAccessConversion::keptNameTakesANumber()
{
    if (!access::canRead())
        QSKIP("this build has no Access reader");
    TempProgramFolder dir;
    dir.write(Db, AccessFixture().file);
    dir.write(Kept, "an older copy");
    dir.write(QStringLiteral("Pattern List (Access 2).MDB"), "another one");
    QCOMPARE(access::keptName(dir.file(Db)), QStringLiteral("Pattern List (Access 3).MDB"));
    const access::Report report = access::convert(dir.file(Db));
    QVERIFY(report.ok);
    QCOMPARE(report.originalName, QStringLiteral("Pattern List (Access 3).MDB"));
    QCOMPARE(dir.read(Kept), QByteArray("an older copy"));
    QCOMPARE(dir.read(QStringLiteral("Pattern List (Access 3).MDB")), AccessFixture().file);
}

void TestAccessConversion::failureAtEachStepKeepsTheOriginal_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("words");
    for (access::Step s : {access::Step::Read, access::Step::Write, access::Step::Check,
                           access::Step::KeepOriginal, access::Step::PutInPlace})
        QTest::newRow(qPrintable(access::stepName(s))) << int(s) << access::stepName(s);
}

void TestAccessConversion::failureAtEachStepKeepsTheOriginal()
{
    if (!access::canRead())
        QSKIP("this build has no Access reader");
    QFETCH(int, step);
    QFETCH(QString, words);
    const QByteArray original = AccessFixture().file;
    TempProgramFolder dir;
    dir.write(Db, original);
    QList<access::Step> reached;
    const access::Report report = access::convert(dir.file(Db), [&](access::Step s) {
        reached << s;
        return int(s) == step;
    });
    QVERIFY(!report.ok);
    QCOMPARE(int(report.failedStep), step);
    QVERIFY(!words.isEmpty());
    QCOMPARE(int(reached.last()), step);
    QCOMPARE(files(dir), QStringList{Db});
    QCOMPARE(dir.read(Db), original);
}

void TestAccessConversion::fileWithoutPatternTablesIsLeftAlone_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("Jet 4") << QStringLiteral("DateTestDatabase.mdb");
    QTest::newRow("ACE") << QStringLiteral("ASampleDatabase.accdb");
}

void TestAccessConversion::fileWithoutPatternTablesIsLeftAlone()
{
    if (!access::canRead())
        QSKIP("this build has no Access reader");
    QFETCH(QString, fixture);
    QFile f(realFixture(fixture));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray original = f.readAll();
    TempProgramFolder dir;
    dir.write(Db, original);
    const access::Report report = access::convert(dir.file(Db));
    QVERIFY(!report.ok);
    QVERIFY(report.noPatternTables);
    QVERIFY2(report.error.contains(QStringLiteral("no tables Pattern_List and Picture_List")),
             qPrintable(report.error));
    QCOMPARE(files(dir), QStringList{Db});
    QCOMPARE(dir.read(Db), original);
}

void TestAccessConversion::oleWrappingThatHoldsNoImageStays()
{
    bool unwrapped = true;
    const QByteArray notOle = "BM not really";
    QCOMPARE(access::unwrapPicture(notOle, &unwrapped), notOle);
    QVERIFY(!unwrapped);
    // A package of some other kind: the bytes stay as they were.
    QByteArray ole = QByteArray::fromHex("151c1400020000000100010014001500ffffffff0000");
    ole += QByteArray::fromHex("01050000020000000800000050616b6167650000000000000000000004000000") + "abcd";
    QCOMPARE(access::unwrapPicture(ole, &unwrapped), ole);
    QVERIFY(!unwrapped);
}

QTEST_GUILESS_MAIN(TestAccessConversion)
#include "tst_accessconversion.moc"
