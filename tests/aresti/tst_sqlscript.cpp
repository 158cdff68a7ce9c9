/*
 * Checks how SqlScript::statements splits a script at the semicolons that lie outside texts,
 * quoted names and comments. Each row gives a script, the statements expected from it and whether
 * the script ended with all its quotes and comments closed.
 */
#include "sqlscript.h"

#include <QtTest>

using vantoro::tools::SqlScript;

class TestSqlScript : public QObject
{
    Q_OBJECT

private slots:
    void statements_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("complete");

        QTest::newRow("two statements")
            << "CREATE TABLE t (a);\nINSERT INTO t VALUES (1);"
            << QStringList{"CREATE TABLE t (a)", "INSERT INTO t VALUES (1)"} << true;
        QTest::newRow("last without semicolon")
            << "SELECT 1; SELECT 2" << QStringList{"SELECT 1", "SELECT 2"} << true;
        QTest::newRow("empty statements dropped") << ";; SELECT 1;;\n;" << QStringList{"SELECT 1"} << true;
        QTest::newRow("semicolon and doubled apostrophe in a text")
            << "INSERT INTO t VALUES ('Pilot''s; Warm-up');"
            << QStringList{"INSERT INTO t VALUES ('Pilot''s; Warm-up')"} << true;
        QTest::newRow("quoted names")
            << "SELECT \"a;b\", [c;d] FROM t;" << QStringList{"SELECT \"a;b\", [c;d] FROM t"} << true;
        QTest::newRow("line comment with semicolon") << "-- one; two\nSELECT 1; -- three;\n"
                                                     << QStringList{"SELECT 1"} << true;
        // The comment is replaced by one blank, which joins the blanks on either side of it: three
        // in all. Words separated only by a comment therefore stay apart.
        QTest::newRow("block comment") << "SELECT /* a; b */ 1;" << QStringList{"SELECT   1"} << true;
        QTest::newRow("dashes inside a text") << "SELECT '--x';" << QStringList{"SELECT '--x'"} << true;
        // An open text keeps everything up to the end, semicolon included, as a last statement; an
        // open comment in the next row adds none. Both report the script as incomplete.
        QTest::newRow("unterminated text") << "SELECT 'abc;" << QStringList{"SELECT 'abc;"} << false;
        QTest::newRow("unterminated comment") << "SELECT 1; /* no end" << QStringList{"SELECT 1"} << false;
    }

    void statements()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, expected);
        QFETCH(bool, complete);
        // Starts as the opposite of the expected value, so the test fails if statements() never
        // writes the flag.
        bool wasComplete = !complete;
        QCOMPARE(SqlScript::statements(script, &wasComplete), expected);
        QCOMPARE(wasComplete, complete);
    }
};

QTEST_GUILESS_MAIN(TestSqlScript)
#include "tst_sqlscript.moc"
