#pragma once

#include "patterncore/patternerrors.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

namespace vantoro {

/// A data source of the pattern caller: a database file name, a record source
/// (an SQL text) and, after a refresh, one record set with a current row.
///
/// The record set is read whole at refresh; a plain "SELECT * FROM [table] ..."
/// over one table is updatable, and each change of a row goes to the table at
/// once, found by its row id. The grids and picture boxes bound to a data
/// source follow its signals. The file is never created: a missing file, a
/// file that is not a database and a query over a missing table all fail the
/// refresh, which then leaves the previous record set as it was.
///
/// A blob larger than DeferredBytes in an updatable record set stays in the
/// file at refresh: value() reads it when asked, and a view that must not
/// wait for it reads it elsewhere through largeValue().
class DataSource : public QObject
{
    Q_OBJECT

public:
    using Failure = patternerror::Failure;

    /// How long an operation waits, at most, for another program to release
    /// its lock on the file before it fails as locked.
    static constexpr int LockWaitMs = 500;
    /// Blobs above this many bytes are read only when asked for.
    static constexpr qint64 DeferredBytes = 1024 * 1024;
    /// How long readLargeValue() waits for another program's lock; it runs
    /// away from the window, so it can wait longer than the window's reads.
    static constexpr int LargeValueLockWaitMs = 2000;

    /// Where a blob left in the file lies, so that another thread can read it
    /// with its own connection (readLargeValue()).
    struct LargeValue {
        QString path;
        QString table;
        QString field;
        qint64 rowid = 0;
        qint64 size = 0;
        bool operator==(const LargeValue &o) const
        {
            return rowid == o.rowid && size == o.size && path == o.path && table == o.table &&
                   field == o.field;
        }
    };
    /// Reads the blob at `where` through a connection of its own; callable
    /// from any thread. A null QByteArray when it could not be read (`error`
    /// says why).
    static QByteArray readLargeValue(const LargeValue &where, QString *error = nullptr);

    /// `name` names the data source in its database connection ("Data1").
    explicit DataSource(const QString &name, QObject *parent = nullptr);
    ~DataSource() override;

    // ---- the operations the pattern caller uses ----

    /// Names the database file for the next refresh.
    void setDatabaseName(const QString &path);
    QString databaseName() const { return m_databaseName; }
    /// The longest wait for another program's lock (LockWaitMs unless set);
    /// 0 fails at once. Applies to the open connection too.
    void setLockWait(int ms);
    int lockWait() const { return m_lockWait; }
    /// The SQL text to open at the next refresh; `parameters` are bound to its
    /// "?" placeholders, so outside text never becomes part of the SQL.
    void setRecordSource(const QString &sql, const QVariantList &parameters = {});
    QString recordSource() const { return m_recordSource; }
    /// (Re)opens the record set; the first row becomes current. False (see
    /// lastError()) leaves the previous record set untouched.
    bool refresh();
    /// The end-of-set test: true past the last row and for an empty result.
    /// Fails (false, *ok false) when there is no record set.
    bool atEnd(bool *ok = nullptr) const;
    bool moveFirst();
    bool moveNext();
    /// The value of field `name` in the current row (a null QVariant for a null
    /// field). Fails without a current row or with an unknown field.
    QVariant field(const QString &name, bool *ok = nullptr) const;
    /// Whether field `name` of the current row is null, without reading a
    /// blob left in the file; fails like field().
    bool fieldIsNull(const QString &name, bool *ok = nullptr) const;
    /// Begin edit, assign a field, update: changes the current row and writes
    /// the assigned fields to its table row. The record set keeps its order.
    bool edit();
    bool setField(const QString &name, const QVariant &value);
    bool update();
    /// Drops a pending edit.
    void cancelEdit();
    /// Release and close: drops the record set and closes the database.
    void close();

    /// Writes every update until commitBatch() in one transaction. Views hear
    /// of the changed rows and the current row once, at the end. The lock on
    /// the file is waited for once, at most lockWait() for the whole batch.
    /// When the file cannot be written (locked, read-only, gone) the batch
    /// still opens and its updates change the record set alone: false, and
    /// lastError() says why.
    bool beginBatch();
    /// Ends the batch. The record set keeps every update of it; false (and
    /// lastError()) when they did not all reach the file, which then keeps
    /// what it held before the batch.
    bool commitBatch();

    /// The last failure of an operation above.
    Failure lastError() const { return m_error; }

    // ---- for the views bound to the data source ----

    bool hasRecordSet() const { return m_hasRecordSet; }
    bool isUpdatable() const { return m_hasRecordSet && !m_table.isEmpty(); }
    QStringList fieldNames() const { return m_fields; }
    int fieldIndex(const QString &name) const { return m_fieldIndex.value(name, -1); }
    /// The declared column type of a field ("TEXT", "INTEGER", ...), upper case.
    QString declaredType(const QString &name) const { return m_declaredTypes.value(name); }
    int rowCount() const { return int(m_rows.size()); }
    /// The current row, or -1 when past the end or without a record set.
    int currentRow() const;
    /// A blob left in the file is read from it now (a null value when that fails).
    QVariant value(int row, int column) const;
    /// Where the value of `row`, `column` lies when it was left in the file.
    std::optional<LargeValue> largeValue(int row, int column) const;
    /// True for a null value; a blob left in the file is not read for it.
    bool isNull(int row, int column) const;
    /// Makes `row` the current row (a click into a bound grid).
    bool moveTo(int row);
    /// Writes `values` (field name -> value) into `row` at once.
    bool updateRow(int row, const QHash<QString, QVariant> &values);
    /// Adds a row to the table with `values` and appends it to the record set.
    bool addRow(const QHash<QString, QVariant> &values);
    /// Deletes `row` from the table and the record set.
    bool deleteRow(int row);

signals:
    void aboutToRefresh();
    /// A new record set (or none) is in place.
    void refreshed();
    void currentRowChanged(int row);
    /// A row's values changed.
    void rowChanged(int row);
    /// Many rows may have changed (end of a batch).
    void rowsChanged();
    void rowAboutToBeAdded(int row);
    void rowAdded(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);

private:
    struct Row {
        qint64 rowid = 0;
        QVector<QVariant> values;
        /// Columns whose blob was left in the file, with its size; a null
        /// value stands in for it in `values`.
        QHash<int, qint64> deferred;
    };
    struct TableInfo {
        QStringList columns;           ///< in the table's order
        QHash<QString, QString> types; ///< declared, upper case
    };
    const TableInfo *tableInfo(const QString &table);
    // The steps of refresh().
    struct Query;
    struct RecordSet;
    /// The SQL that reads the record source, "*" spelt out for an updatable one.
    Query analyseRecordSource();
    bool runQuery(QSqlQuery &q, const Query &query);
    bool readRecordSet(QSqlQuery &q, const Query &query, RecordSet &read);
    /// The new record set takes the old one's place; the views hear of it.
    void replaceRecordSet(RecordSet read);
    QVariant readDeferred(const Row &row, int column) const;
    /// The column of field `name` in the current row, or -1 (a failure).
    int currentField(const QString &name) const;
    /// The pending edit's value of `column`, if it has one.
    const QVariant *editedValue(int column) const;

    bool fail(patternerror::Code code, const QString &detail = QString()) const;
    bool failFromSql(const QString &sqlError, int nativeCode);
    bool failFromQuery(const QSqlQuery &query);
    bool failWrite(const QSqlError &error);
    bool openDatabase();
    /// (field index, value) pairs, as the edit buffer holds them.
    using FieldValues = QVector<std::pair<int, QVariant>>;
    bool writeRow(int row, FieldValues values);
    QSqlQuery *preparedQuery(const QString &sql);
    QSqlQuery *updateQuery(const FieldValues &sortedValues);
    void setCurrent(int index);
    void releaseConnection();
    void setBusyTimeout(int ms);
    /// Ends the batch's transaction without writing; its changes stay in the record set.
    void abandonBatchTransaction(const Failure &why);

    QString m_name;
    QString m_connection;
    QString m_databaseName;
    QString m_openedPath;
    QString m_recordSource;
    QVariantList m_parameters;

    bool m_hasRecordSet = false;
    QString m_table;
    QStringList m_fields;
    QHash<QString, int> m_fieldIndex;
    QHash<QString, QString> m_declaredTypes;
    QHash<QString, TableInfo> m_tables; ///< while the connection is open
    QVector<Row> m_rows;
    int m_current = 0;

    bool m_editing = false;
    FieldValues m_editBuffer;

    int m_lockWait = LockWaitMs;
    bool m_batch = false;
    bool m_batchToFile = false; ///< the batch's transaction is open
    Failure m_batchFailure;     ///< why the batch does not reach the file
    QElapsedTimer m_batchClock; ///< the batch's lock wait so far

    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_prepared;
    std::unordered_map<quint64, std::unique_ptr<QSqlQuery>> m_updates; ///< by the set of columns they write
    std::unique_ptr<QSqlQuery> m_uncachedUpdate;
    mutable Failure m_error;
};

} // namespace vantoro
