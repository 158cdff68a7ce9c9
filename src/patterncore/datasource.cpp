// The data source's connection and record set: opening the file, reading the
// record set at refresh, closing. The cursor and the field reads are in
// datasourcecursor.cpp, edits and batches in datasourceedits.cpp, values left
// in the file in datasourcelarge.cpp, the SQL itself in datasourcequery.cpp.
#include "patterncore/datasource.h"

#include "patterncore/datasourcequery.h"
#include "patterncore/sqlitefile.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

namespace vantoro {

using namespace patternerror;
using namespace datasourcequery;

/// What refresh runs: the record source, with "*" spelt out when it reads
/// one known table.
struct DataSource::Query {
    QString sql;
    QString table;                 ///< the table an updatable record source reads, else empty
    QHash<QString, QString> types; ///< the table's declared column types
    QVector<int> deferredColumns;  ///< of the table, whose large blobs stay in the file
};

/// A record set as read, before it replaces the current one.
struct DataSource::RecordSet {
    QString table;
    QStringList fields;
    QHash<QString, QString> types;
    QVector<Row> rows;
};

DataSource::DataSource(const QString &name, QObject *parent)
    : QObject(parent), m_name(name),
      m_connection(QStringLiteral("vantoro-%1-%2").arg(name).arg(quintptr(this), 0, 16))
{
    setObjectName(name);
}

DataSource::~DataSource()
{
    releaseConnection();
}

bool DataSource::fail(Code code, const QString &detail) const
{
    m_error = make(code, detail);
    return false;
}

bool DataSource::failFromSql(const QString &sqlError, int nativeCode)
{
    m_error = sqlitefile::failure(sqlError, nativeCode, m_databaseName);
    return false;
}

bool DataSource::failFromQuery(const QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    return failFromSql(error.databaseText(), error.nativeErrorCode().toInt());
}

bool DataSource::failWrite(const QSqlError &error)
{
    // A locked or read-only file is named as such; anything else is a failed save.
    const int native = error.nativeErrorCode().toInt();
    if (sqlitefile::isLockOrReadOnly(native))
        return failFromSql(error.databaseText(), native);
    return fail(UpdateFailed, error.databaseText());
}

// ---- the connection ----

void DataSource::setDatabaseName(const QString &path)
{
    if (path != m_databaseName && !m_openedPath.isEmpty())
        releaseConnection();
    m_databaseName = path;
}

void DataSource::setLockWait(int ms)
{
    m_lockWait = qMax(0, ms);
    setBusyTimeout(m_lockWait);
}

void DataSource::setBusyTimeout(int ms)
{
    if (m_openedPath.isEmpty())
        return;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(qMax(0, ms)));
}

void DataSource::setRecordSource(const QString &sql, const QVariantList &parameters)
{
    m_recordSource = sql;
    m_parameters = parameters;
}

bool DataSource::openDatabase()
{
    if (m_databaseName.isEmpty())
        return fail(DatabaseNameNotSet);
    const QFileInfo info(m_databaseName);
    // Checked first: opening a missing file would create an empty database.
    if (!info.exists() || !info.isFile()) {
        releaseConnection();
        return fail(DatabaseNotFound, QDir::toNativeSeparators(m_databaseName));
    }
    if (!m_openedPath.isEmpty() && m_openedPath == m_databaseName)
        return true;
    releaseConnection();

    enum { Opened, CannotOpen, ProbeFailed } outcome = Opened;
    QSqlError probeError;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        if (!sqlitefile::open(db, info.absoluteFilePath(), m_lockWait)) {
            outcome = CannotOpen;
        } else {
            // SQLite reads the file only when asked: ask now, so that a file of
            // another kind is named as such.
            QSqlQuery probe(db);
            if (!probe.exec(QStringLiteral("PRAGMA schema_version"))) {
                outcome = ProbeFailed;
                probeError = probe.lastError();
            }
        }
    }
    if (outcome != Opened) {
        releaseConnection();
        if (outcome == ProbeFailed)
            return failFromSql(probeError.databaseText(), probeError.nativeErrorCode().toInt());
        if (!QFileInfo::exists(m_databaseName))
            return fail(DatabaseNotFound, QDir::toNativeSeparators(m_databaseName));
        return fail(DatabaseCannotOpen, QDir::toNativeSeparators(m_databaseName));
    }
    m_openedPath = m_databaseName;
    return true;
}

void DataSource::releaseConnection()
{
    m_prepared.clear();
    m_updates.clear();
    m_uncachedUpdate.reset();
    if (QSqlDatabase::contains(m_connection)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            if (db.isOpen()) {
                if (m_batchToFile)
                    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_batchToFile = false;
    m_tables.clear();
    m_openedPath.clear();
}

const DataSource::TableInfo *DataSource::tableInfo(const QString &table)
{
    const auto known = m_tables.constFind(table);
    if (known != m_tables.constEnd())
        return &*known;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quotedIdentifier(table))))
        return nullptr;
    TableInfo info;
    while (q.next()) {
        info.columns << q.value(1).toString();
        info.types.insert(q.value(1).toString(), q.value(2).toString().toUpper());
    }
    if (info.columns.isEmpty())
        return nullptr; // no such table: the query says so
    return &*m_tables.insert(table, info);
}

// ---- the record set ----

bool DataSource::refresh()
{
    if (!openDatabase())
        return false;
    if (m_recordSource.trimmed().isEmpty())
        return fail(RecordSourceNotSet);
    const Query query = analyseRecordSource();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!runQuery(q, query))
        return false;
    RecordSet read;
    if (!readRecordSet(q, query, read))
        return false;
    replaceRecordSet(std::move(read));
    return true;
}

DataSource::Query DataSource::analyseRecordSource()
{
    Query query;
    query.sql = m_recordSource;
    const std::optional<UpdatableSelect> select = updatableSelect(m_recordSource);
    if (!select)
        return query;
    query.table = select->table;
    // "*" is spelt out when the table is known: a blob column then gives
    // null in place of a large blob, and a second column gives its size.
    if (const TableInfo *info = tableInfo(query.table)) {
        query.types = info->types;
        query.sql = selectDeferringLargeValues(*select, info->columns, info->types, DeferredBytes,
                                               &query.deferredColumns);
    } else {
        query.sql = select->head + QStringLiteral("rowid, *") + select->tail;
    }
    return query;
}

bool DataSource::runQuery(QSqlQuery &q, const Query &query)
{
    q.setForwardOnly(true);
    if (!q.prepare(query.sql))
        return failFromQuery(q);
    for (const QVariant &p : std::as_const(m_parameters))
        q.addBindValue(normalized(p));
    if (!q.exec())
        return failFromQuery(q);
    return true;
}

bool DataSource::readRecordSet(QSqlQuery &q, const Query &query, RecordSet &read)
{
    // An updatable record set starts with the row id and ends with the sizes of deferred blobs.
    const int first = query.table.isEmpty() ? 0 : 1;
    const QSqlRecord rec = q.record();
    for (int i = first; i < rec.count() - query.deferredColumns.size(); ++i)
        read.fields << rec.fieldName(i);
    const int columns = int(read.fields.size());

    while (q.next()) {
        Row r;
        if (first)
            r.rowid = q.value(0).toLongLong();
        r.values.reserve(columns);
        for (int i = 0; i < columns; ++i)
            r.values.append(q.value(first + i));
        for (int b = 0; b < query.deferredColumns.size(); ++b) {
            const QVariant size = q.value(first + columns + b);
            if (!size.isNull())
                r.deferred.insert(query.deferredColumns.at(b), size.toLongLong());
        }
        read.rows.append(std::move(r));
    }
    if (q.lastError().isValid())
        return failFromQuery(q);
    q.finish();
    read.table = query.table;
    read.types = query.types;
    return true;
}

void DataSource::replaceRecordSet(RecordSet read)
{
    emit aboutToRefresh();
    cancelEdit();
    m_table = read.table;
    m_fields = read.fields;
    m_fieldIndex.clear();
    for (int i = 0; i < m_fields.size(); ++i) {
        // A name given twice finds its first column.
        if (!m_fieldIndex.contains(m_fields.at(i)))
            m_fieldIndex.insert(m_fields.at(i), i);
    }
    m_declaredTypes = read.types;
    m_rows = std::move(read.rows);
    m_current = 0;
    m_hasRecordSet = true;
    emit refreshed();
    emit currentRowChanged(currentRow());
}

void DataSource::close()
{
    const bool had = m_hasRecordSet;
    cancelEdit();
    if (had)
        emit aboutToRefresh();
    m_rows.clear();
    m_fields.clear();
    m_fieldIndex.clear();
    m_declaredTypes.clear();
    m_table.clear();
    m_current = 0;
    m_hasRecordSet = false;
    releaseConnection();
    if (had) {
        emit refreshed();
        emit currentRowChanged(-1);
    }
}

} // namespace vantoro
