/*
 * Checks the record set that stands between the program and its SQLite file, using real files in a
 * temporary folder. Each test prepares a file through PatternDb, points a DataSource at it, and
 * compares what the record set holds with what PatternDb reads back from the file. The path
 * through DataSource is the same nearly everywhere: database name and record source first, then
 * refresh, then walking or editing rows. Tests share no state, so they can run singly or in any
 * order. The last one puts a RecordSetModel on top and follows edits from table cell to file.
 */
#include "patterncore/datasource.h"
#include "patterncore/patternqueries.h"
#include "patterncore/patternselection.h"
#include "patterncore/recordsetmodel.h"
#include "patterncore/steprows.h"
#include "patternfixture.h"
#include "tempprogramfolder.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <thread>

using namespace vantoro;
using namespace vantoro::test;

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for its
// namesake. The two helpers stand above that section so that they are not taken for tests.
class TestDataSource : public QObject
{
    Q_OBJECT

    /// Opens every step of `db` in `ds`.
    static bool openAllSteps(DataSource &ds, const PatternDb &db)
    {
        // Both settings must be in place before refresh, which does the opening and querying. Its
        // result is handed back so that the calling test can stop on a failure.
        ds.setDatabaseName(db.path());
        ds.setRecordSource(queries::AllSteps);
        return ds.refresh();
    }

    // Collects one field as text by walking from the first row to the end, then goes back to the
    // first row. The caller's position is lost, and a null comes out as an empty string.
    static QStringList column(DataSource &ds, const QString &field)
    {
        QStringList out;
        ds.moveFirst();
        while (!ds.atEnd()) {
            out << ds.field(field).toString();
            ds.moveNext();
        }
        ds.moveFirst();
        return out;
    }

private slots:
    // The kind selects what is put at the database path, number is the expected error, and named
    // is text that must occur in its description.
    void refreshFailures_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("named");
        QTest::newRow("missing file")
            << QByteArray("missing") << int(patternerror::DatabaseNotFound) << "Pattern List.MDB";
        QTest::newRow("access file") << QByteArray("jet") << int(patternerror::NotADatabase)
                                     << "not a pattern database";
        QTest::newRow("text file") << QByteArray("text") << int(patternerror::NotADatabase)
                                   << "not a pattern database";
        QTest::newRow("no tables") << QByteArray("empty-sqlite") << int(patternerror::TableMissing)
                                   << "Pattern_List";
        // A folder counts as a file that was not found, not as a file of the wrong format.
        QTest::newRow("folder of that name")
            << QByteArray("folder") << int(patternerror::DatabaseNotFound) << "was not found";
    }
    void refreshFailures()
    {
        QFETCH(QByteArray, kind);
        QFETCH(int, number);
        QFETCH(QString, named);
        TempProgramFolder dir;
        const QString path = dir.file(queries::DatabaseFileName);
        // The kind "missing" has no branch here: nothing is written, so the path stays empty.
        if (kind == "jet") {
            // The explicit length is needed because the literal starts with a zero byte, where a
            // plain C string would end. It is 4 leading bytes plus 15 letters and blanks, 19 in
            // all.
            dir.write(queries::DatabaseFileName,
                      QByteArray("\0\1\0\0Standard Jet DB", 19) + QByteArray(2000, '\0'));
        } else if (kind == "text") {
            dir.write(queries::DatabaseFileName, "Pattern,Step\nLoop,1\n");
        } else if (kind == "empty-sqlite") {
            PatternDb db(path);
            db.exec("DROP TABLE Pattern_List");
        } else if (kind == "folder") {
            QDir().mkpath(path);
        }
        // Taken after the file is prepared and before refresh touches it, for the comparison at
        // the end.
        const QByteArray before = dir.read(queries::DatabaseFileName);

        DataSource ds("Data1");
        ds.setDatabaseName(path);
        ds.setRecordSource(queries::AllSteps);
        QVERIFY(!ds.refresh());
        QCOMPARE(ds.lastError().number, number);
        QVERIFY2(ds.lastError().description.contains(named), qPrintable(ds.lastError().description));
        QVERIFY(!ds.hasRecordSet());
        // Starts as true so that the check below proves atEnd cleared it. Without a record set
        // atEnd still answers true, which lets a loop such as the one in column finish.
        bool ok = true;
        QVERIFY(ds.atEnd(&ok));
        QVERIFY(!ok);
        // Opening never creates or changes the file.
        QCOMPARE(QFileInfo::exists(path), kind != "missing");
        if (kind != "folder")
            QCOMPARE(dir.read(queries::DatabaseFileName), before);
    }

    void refresh_ordersAndWalks()
    {
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        // Added out of order on purpose: B2, A2, B1, A1 must come back as A1, A2, B1, B2. Sorting
        // by step alone would give steps 1, 1, 2, 2 in the check below.
        db.addSteps({{"B", 2, 3.0, "b2", 1},
                     {"A", 2, 4.0, "a2", QVariant()},
                     {"B", 1, 3.0, "b1", 2},
                     {"A", 1, 5.0, QVariant(), 3}});
        DataSource ds("Data1");
        QVERIFY(openAllSteps(ds, db));
        QCOMPARE(ds.rowCount(), 4);
        QCOMPARE(ds.currentRow(), 0);
        QCOMPARE(column(ds, "Step"), QStringList({"1", "2", "1", "2"}));
        QCOMPARE(column(ds, "Pattern"), QStringList({"A", "A", "B", "B"}));
        bool ok = false;
        // The current row is A1, whose text is null. The ok flag separates a null that was read
        // from a field that could not be read.
        QVERIFY(ds.field("Text_Spoken", &ok).isNull());
        QVERIFY(ok);
        ds.field("No_Such_Field", &ok);
        QVERIFY(!ok);
        QCOMPARE(ds.lastError().number, int(patternerror::FieldNotFound));
        // Four rows allow four successful moves: the last one goes from row 3 to past the end and
        // still returns true. Only a move that starts past the end fails.
        for (int i = 0; i < 4; ++i)
            QVERIFY(ds.moveNext());
        QVERIFY(ds.atEnd());
        QCOMPARE(ds.currentRow(), -1);
        QVERIFY(!ds.moveNext());
        ds.field("Pattern", &ok);
        QVERIFY(!ok);
        QCOMPARE(ds.lastError().number, int(patternerror::NoCurrentRow));
    }

    void onePattern_matchesExactlyItsName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("apostrophe") << "Pilot's Warm-up";
        QTest::newRow("double quotes") << "The \"Big\" One";
        // If the name were pasted into the SQL text, its quote would close the string and the rest
        // would run as a statement, which the row count of the table would show.
        QTest::newRow("semicolon and SQL") << "x'; DROP TABLE Pattern_List; --";
        QTest::newRow("SQL words") << "SELECT * FROM [Pattern_List]";
        QTest::newRow("only an apostrophe") << "'";
        // This name and "Loop " below differ from the stored "Loop" only in case or a trailing
        // blank. A looser comparison would return 2 + 3 = 5 rows, not 3.
        QTest::newRow("case differs from another") << "loop";
        QTest::newRow("trailing blank") << "Loop ";
    }
    void onePattern_matchesExactlyItsName()
    {
        QFETCH(QString, name);
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        db.addPattern("Loop", 2, 5);
        db.addPattern(name, 3, 5);
        // A near miss for the apostrophe case: a name cut off at its apostrophe would find this
        // single row.
        db.addPattern("Pilot", 1, 5);
        DataSource ds("Data1");
        ds.setDatabaseName(db.path());
        QVERIFY(selection::selectPattern(ds, name));
        QCOMPARE(ds.rowCount(), 3);
        QCOMPARE(column(ds, "Pattern"), QStringList({name, name, name}));
        // The table is still whole.
        QCOMPARE(db.column("Pattern").size(), 6);
        // Lifts the restriction to one name, so all 2 + 3 + 1 = 6 rows return.
        QVERIFY(selection::selectPattern(ds, selection::AllPatterns));
        QCOMPARE(ds.rowCount(), 6);
    }

    void readPatternNames_reportsNullsAndMissingRecordSet()
    {
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        // The null name must be reported once and left out, while the other two are still
        // returned, in alphabetical order.
        db.addSteps({{QVariant(), 1, 5.0, "x", 1}, {"Zed", 1, 5.0, "z", 1}, {"Alpha", 1, 5.0, "a", 1}});
        DataSource ds("Data1");
        ds.setDatabaseName(db.path());
        ds.setRecordSource(queries::DistinctNames);
        QVERIFY(ds.refresh());
        QList<int> reported;
        auto report = [&](const patternerror::Failure &f) { reported << f.number; };
        QCOMPARE(steprows::patternNames(ds, report), QStringList({"Alpha", "Zed"}));
        QCOMPARE(reported, QList<int>{patternerror::NullPatternName});

        // Never refreshed, so it has no record set. The result is an empty list and one report,
        // which tells this case from a table without names.
        DataSource closed("Data1");
        reported.clear();
        QVERIFY(steprows::patternNames(closed, report).isEmpty());
        QCOMPARE(reported, QList<int>{patternerror::NoRecordSet});
    }

    void update_writesOnlyTheCurrentRow()
    {
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        // Two rows that are equal in every field: only the row id tells them apart.
        db.addSteps({{"P", 1, 5.0, "same", 1}, {"P", 1, 5.0, "same", 1}});
        DataSource ds("Data1");
        QVERIFY(openAllSteps(ds, db));
        // Edits the second of the twins. A write that matched on field values would change both
        // rows, and the file would show 7 twice instead of null and 7.
        QVERIFY(ds.moveNext());
        QVERIFY(ds.edit());
        QVERIFY(ds.setField("Start_Sec", 7.0f));
        // The new value is visible in the record set before update has written it.
        QCOMPARE(ds.field("Start_Sec").toDouble(), 7.0);
        QVERIFY(ds.update());
        QCOMPARE(db.column("Start_Sec"), (QVariantList{QVariant(), 7.0}));
        QCOMPARE(ds.field("Start_Sec").toDouble(), 7.0);
        QCOMPARE(ds.currentRow(), 1);
        QVERIFY(!ds.setField("Start_Sec", 1)); // not in edit mode any more
        QCOMPARE(ds.lastError().number, int(patternerror::NotInEditMode));

        // The distinct-names query cannot be changed.
        ds.setRecordSource(queries::DistinctNames);
        // A new record source takes effect only through refresh; until then the old rows stay in
        // place.
        QVERIFY(ds.refresh());
        QVERIFY(!ds.edit());
        QCOMPARE(ds.lastError().number, int(patternerror::NotUpdatable));
    }

    // A blob of many bytes stays in the file at refresh: the record set knows
    // where it lies, reads it when a caller asks, and another thread reads it
    // through a connection of its own. Writing the field brings it into memory.
    void largeBlob_readWhenAskedFor()
    {
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        // One byte over the limit is deferred, while exactly the limit is still held in memory.
        // The two sizes pin down both sides of that boundary.
        const QByteArray large(DataSource::DeferredBytes + 1, 'L');
        const QByteArray limit(DataSource::DeferredBytes, 'S');
        // Added as IDs 3, 1, 2 but read in ID order, so row 0 holds the picture at the limit, row
        // 1 the null and row 2 the large one.
        db.addPicture(3, "large", large);
        db.addPicture(1, "at the limit", limit);
        db.addPicture(2, "none");
        DataSource ds("Data2");
        ds.setDatabaseName(db.path());
        ds.setRecordSource(queries::PictureLibrary);
        QVERIFY(ds.refresh());
        QCOMPARE(ds.fieldNames(), (QStringList{"ID", "Description", "Picture"}));
        const int picture = ds.fieldIndex("Picture");
        QCOMPARE(ds.value(0, 0).toInt(), 1); // still in ID order
        QVERIFY(!ds.largeValue(0, picture));
        QVERIFY(!ds.largeValue(1, picture));
        // Neither row 1 nor row 2 has picture bytes in memory, yet only row 1 is null. A deferred
        // value must not pass for a missing one.
        QVERIFY(ds.isNull(1, picture));
        QVERIFY(!ds.isNull(2, picture));
        QCOMPARE(ds.value(0, picture).toByteArray(), limit);
        const auto where = ds.largeValue(2, picture);
        QVERIFY(where);
        QCOMPARE(where->size, large.size());
        QCOMPARE(ds.value(2, picture).toByteArray(), large);
        QVERIFY(ds.moveTo(1));
        QVERIFY(ds.fieldIsNull("Picture"));
        QVERIFY(ds.moveTo(2));
        QVERIFY(!ds.fieldIsNull("Picture"));
        QCOMPARE(ds.field("Picture").toByteArray(), large);
        QByteArray offThread;
        // The thread gets its own copy of the location, and the function is static, so the
        // DataSource is not used there. Qt allows a database connection only in the thread that
        // created it. The join must come before offThread is compared.
        std::thread reader([&, w = *where] { offThread = DataSource::readLargeValue(w); });
        reader.join();
        QCOMPARE(offThread, large);

        const QByteArray small("small picture");
        QVERIFY(ds.edit());
        QVERIFY(ds.setField("Picture", small));
        QVERIFY(ds.update());
        QVERIFY(!ds.largeValue(2, picture));
        QCOMPARE(ds.value(2, picture).toByteArray(), small);
        QVERIFY(ds.refresh());
        QCOMPARE(ds.value(2, picture).toByteArray(), small); // and so does the file

        // Gone from the file: nothing read, and a reason given.
        db.exec("DELETE FROM Picture_List WHERE ID = 3");
        QString why;
        // The location was taken while the row still existed. Reading it now has to end in a null
        // result, not in stale bytes.
        QVERIFY(DataSource::readLargeValue(*where, &why).isNull());
        QVERIFY(!why.isEmpty());
    }

    void failedRefresh_keepsRecordSet()
    {
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        db.addPattern("P", 3, 5);
        DataSource ds("Data1");
        QVERIFY(openAllSteps(ds, db));
        ds.setRecordSource("SELECT * FROM [No_Table]");
        QVERIFY(!ds.refresh());
        QCOMPARE(ds.lastError().number, int(patternerror::TableMissing));
        // The three rows of the last good refresh survive, so a failed query does not empty what
        // is on show.
        QCOMPARE(ds.rowCount(), 3);
        ds.setRecordSource("SELECT [Nope] FROM [Pattern_List]");
        QVERIFY(!ds.refresh());
        QCOMPARE(ds.lastError().number, int(patternerror::ColumnMissing));
    }

    // A batch that cannot reach the file keeps its changes in the record set;
    // the file keeps what it had.
    void batch_failedCommitKeepsChangesInMemory()
    {
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        db.addPattern("P", 3, 5);
        DataSource ds("Data1");
        QVERIFY(openAllSteps(ds, db));
        QCOMPARE(ds.lockWait(), DataSource::LockWaitMs);
        {
            // Another program keeps a read open: the commit cannot get through.
            OtherProgramLock reader(db.path(), OtherProgramLock::ReadOpen);
            // Two signals are counted: rowChanged for single rows, which must stay silent during a
            // batch, and rowsChanged for the batch as a whole.
            QSignalSpy changed(&ds, &DataSource::rowChanged);
            QSignalSpy batchEnd(&ds, &DataSource::rowsChanged);
            QVERIFY(ds.beginBatch());
            ds.moveFirst();
            while (!ds.atEnd()) {
                QVERIFY(ds.edit());
                ds.setField("Var_Start_Sec", 9);
                // Each update succeeds despite the open read, because SQLite lets a writer prepare
                // changes beside readers. Only the commit needs them gone, so that is where the
                // busy error appears.
                QVERIFY(ds.update());
                ds.moveNext();
            }
            QCOMPARE(changed.count(), 0); // views hear of a batch once, at its end
            QVERIFY(!ds.commitBatch());
            QCOMPARE(ds.lastError().number, int(patternerror::DatabaseBusy));
            // The signal comes even though the commit failed, since the rows in memory did change
            // and views have to show them.
            QCOMPARE(batchEnd.count(), 1);
        }
        QCOMPARE(db.column("Var_Start_Sec"), (QVariantList{QVariant(), QVariant(), QVariant()}));
        // Memory holds 9 in all three rows while the file still has nulls, as checked just above.
        for (int row = 0; row < 3; ++row)
            QCOMPARE(ds.value(row, ds.fieldIndex("Var_Start_Sec")).toDouble(), 9.0);

        // Without the reader the same batch goes through.
        QVERIFY(ds.beginBatch());
        // The lock ended with the block above. This batch changes the first row only, and only
        // that row is checked in the file.
        ds.moveFirst();
        QVERIFY(ds.edit());
        ds.setField("Var_Start_Sec", 7);
        QVERIFY(ds.update());
        QVERIFY(ds.commitBatch());
        QCOMPARE(db.column("Var_Start_Sec").first().toDouble(), 7.0);
    }

    // A file deleted while open is named as gone, not as read-only.
    void deletedFile_isNamedGone()
    {
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        db.addPattern("P", 2, 5);
        DataSource ds("Data1");
        QVERIFY(openAllSteps(ds, db));
        // Needs a platform that lets an open file be removed; elsewhere the test stops here.
        QVERIFY(QFile::remove(db.path()));
        // The same loss has two names: a write through the open record set reports the file as
        // gone, while a refresh, which looks for it anew, reports it as not found. The two rows in
        // memory outlast both.
        QVERIFY(!ds.updateRow(0, {{"Text_Spoken", "changed"}}));
        QCOMPARE(ds.lastError().number, int(patternerror::DatabaseGone));
        QVERIFY(ds.lastError().description.contains("deleted or moved"));
        QVERIFY(!ds.refresh());
        QCOMPARE(ds.lastError().number, int(patternerror::DatabaseNotFound));
        QCOMPARE(ds.rowCount(), 2);
    }

    void model_editsGoToTheFileAtOnce()
    {
        TempProgramFolder dir;
        PatternDb db(dir.file(queries::DatabaseFileName));
        db.addPattern("P", 2, 5);
        DataSource ds("Data1");
        QVERIFY(openAllSteps(ds, db));
        // Each pair is a column heading and the field behind it, so column 2 shows "Duration
        // Seconds" and edits Duration.
        RecordSetModel model(ds,
                             {{"Pattern", "Pattern"},
                              {"Step", "Step"},
                              {"Duration Seconds", "Duration"},
                              {"Text Spoken", "Text_Spoken"},
                              {"Aresti Number", "Picture_Num"}},
                             true);
        // Stays attached for the whole test and checks the model's signals and indexes on every
        // change below, including added and removed rows.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 3); // two rows and the new-record row
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QString("Duration Seconds"));
        QCOMPARE(model.data(model.index(0, 2)).toString(), QString("5"));

        // Quotes and angle brackets must reach the file unaltered, because the spoken text may
        // carry speech markup.
        QVERIFY(model.setData(model.index(1, 3), "Humpty <silence msec=\"500\"/> Bump"));
        QCOMPARE(db.column("Text_Spoken").at(1).toString(), QString("Humpty <silence msec=\"500\"/> Bump"));
        QVERIFY(model.setData(model.index(1, 2), "2.5"));
        QCOMPARE(db.column("Duration").at(1).toDouble(), 2.5);
        // Clearing a numeric cell stores null, not zero or an empty string.
        QVERIFY(model.setData(model.index(0, 4), ""));
        QVERIFY(db.column("Picture_Num").at(0).isNull());

        // Text in a numeric field is refused and nothing changes.
        QSignalSpy rejected(&model, &RecordSetModel::editRejected);
        QVERIFY(!model.setData(model.index(0, 1), "first"));
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(db.column("Step").at(0).toInt(), 1);

        // Typing into the new-record row adds a record.
        QVERIFY(model.setData(model.index(2, 0), "New pattern"));
        // Three records plus a fresh new-record row. The record just added keeps row 2, so the
        // next edit at row 2 fills in its step and does not add another.
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(db.column("Pattern").size(), 3);
        QVERIFY(model.setData(model.index(2, 1), "1"));
        QCOMPARE(db.column("Step", "Pattern='New pattern'"), QVariantList{1});

        // Deleted through the data source, not the model, which must follow by itself: two records
        // and the new-record row remain.
        QVERIFY(ds.deleteRow(0));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(db.column("Pattern"), (QVariantList{"P", "New pattern"}));
    }
};

QTEST_MAIN(TestDataSource)
#include "tst_datasource.moc"
