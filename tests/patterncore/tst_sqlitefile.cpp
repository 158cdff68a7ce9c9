/*
 * Checks how SQLite errors become the failures a user is told of, and how connections behave on
 * missing, read-only and locked files. The first test feeds bare result codes and messages to
 * sqlitefile::failure, with a file present or not, since the same code can mean different things.
 * The second provokes real errors through a Connection and sends the query's last error through
 * the same mapping.
 */
#include "patterncore/sqlitefile.h"
#include "patternfixture.h"
#include "tempprogramfolder.h"

#include <QFile>
#include <QSqlQuery>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::test;

class TestSqliteFile : public QObject
{
    Q_OBJECT

private slots:
    // SQLite's codes, extended ones too, as the failures a user reads.
    void failure_data()
    {
        QTest::addColumn<int>("nativeCode");
        QTest::addColumn<QString>("sqlError");
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<int>("failure");
        using namespace patternerror;
        QTest::newRow("busy") << 5 << "database is locked" << true << int(DatabaseBusy);
        // An extended code keeps the primary code in its low eight bits: 5 | (2 << 8) is 517, and
        // 517 & 0xFF is 5 again.
        QTest::newRow("busy, extended") << (5 | (2 << 8)) << "" << true << int(DatabaseBusy);
        QTest::newRow("locked") << 6 << "" << true << int(DatabaseBusy);
        QTest::newRow("read-only") << 8 << "" << true << int(DatabaseReadOnly);
        QTest::newRow("read-only, file gone") << 8 << "" << false << int(DatabaseGone);
        // The primary code is the 8 of the read-only rows, but here the extended part decides: the
        // file counts as gone although there is one at the path. Reducing the code too early would
        // lose this.
        QTest::newRow("moved while open") << (8 | (4 << 8)) << "" << true << int(DatabaseGone);
        QTest::newRow("cannot open") << 14 << "" << true << int(DatabaseCannotOpen);
        QTest::newRow("not a database") << 26 << "" << true << int(NotADatabase);
        // Code 1 covers many errors, so these three rows are told apart by the message text.
        QTest::newRow("no table") << 1 << "no such table: Picture_List" << true << int(TableMissing);
        QTest::newRow("no column") << 1 << "no such column: Script" << true << int(ColumnMissing);
        QTest::newRow("anything else") << 1 << "syntax error" << true << int(QueryFailed);
    }
    void failure()
    {
        QFETCH(int, nativeCode);
        QFETCH(QString, sqlError);
        QFETCH(bool, fileThere);
        QFETCH(int, failure);
        TempProgramFolder dir;
        const QString path = dir.file(QStringLiteral("p.db"));
        // The fixture object ends with this statement; what counts is the file it leaves at the
        // path.
        if (fileThere)
            PatternDb db(path);
        QCOMPARE(sqlitefile::failure(sqlError, nativeCode, path).number, failure);
        QCOMPARE(sqlitefile::isBusy(nativeCode), failure == patternerror::DatabaseBusy);
    }

    // An open never makes a file; a read-only one cannot write.
    void connection()
    {
        TempProgramFolder dir;
        const QString missing = dir.file(QStringLiteral("missing.db"));
        {
            // The scope closes the connection before the folder is looked at, so a file made at
            // open or at close would be noticed.
            sqlitefile::Connection none(missing, 0);
            QVERIFY(!none.isOpen());
            QCOMPARE(none.failure().number, int(patternerror::DatabaseNotFound));
        }
        QVERIFY(!QFile::exists(missing));

        const QString path = dir.file(QStringLiteral("p.db"));
        PatternDb db(path);
        db.addPicture(1, QStringLiteral("loop"));
        {
            // Query and connection end with this scope, so no read lock of theirs stands in the
            // way of the exclusive lock taken below.
            sqlitefile::Connection reading(path, 0, sqlitefile::Access::ReadOnly);
            QVERIFY(reading.isOpen());
            QSqlQuery q(reading.db());
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Picture_List")) && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            QVERIFY(!q.exec(QStringLiteral("DELETE FROM Picture_List")));
            QCOMPARE(sqlitefile::primaryResult(q.lastError()), int(sqlitefile::ReadOnly));
        }
        // Another program's lock: the wait is given up after the lock wait.
        OtherProgramLock lock(path, OtherProgramLock::Exclusive);
        sqlitefile::Connection writing(path, 0);
        // SQLite does not lock the file at open, so the open succeeds and the first SELECT is what
        // meets the lock.
        QVERIFY(writing.isOpen());
        QSqlQuery q(writing.db());
        QVERIFY(!q.exec(QStringLiteral("SELECT COUNT(*) FROM Picture_List")));
        QCOMPARE(sqlitefile::failure(q.lastError(), path).number, int(patternerror::DatabaseBusy));
    }
};

QTEST_GUILESS_MAIN(TestSqliteFile)
#include "tst_sqlitefile.moc"
