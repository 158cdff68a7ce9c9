#include "datasource.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

#include <algorithm>
#include <atomic>

namespace vantoro {

using namespace patternerror;

namespace {

/// A single-table "SELECT * FROM [table] ..." is updatable: its rows can be
/// found again by their row id. Anything else (DISTINCT, joins) is read-only.
const QRegularExpression &updatableQuery()
{
    static const QRegularExpression re(
        QStringLiteral(
            R"(^(\s*SELECT\s+)\*\s+FROM\s+(\[[^\]]+\]|[A-Za-z_][A-Za-z0-9_]*)(\s+(WHERE|ORDER)\b.*)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re;
}

QString bracketed(const QString &name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QString quotedIdentifier(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

/// SQLite's rule for a column that keeps what it is given as it is: a declared
/// type naming BLOB, or none.
bool hasBlobAffinity(const QString &declaredType)
{
    return declaredType.isEmpty() || declaredType.contains(QLatin1String("BLOB"));
}

/// SQLite stores what it is given; a float or a short from the program is
/// passed as the number it is, not as text.
QVariant normalized(const QVariant &v)
{
    if (v.isNull())
        return v;
    switch (v.typeId()) {
    case QMetaType::Float:
        return QVariant(v.toDouble());
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return QVariant(v.toInt());
    default:
        return v;
    }
}

} // namespace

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

namespace {
// SQLite's primary result codes (the low byte of an extended code), as sqlite3.h numbers them.
enum SqliteResult : int {
    SqliteBusy = 5,
    SqliteLocked = 6,
    SqliteReadOnly = 8,
    SqliteCantOpen = 14,
    SqliteNotADatabase = 26,
    // Extended: the file was deleted or moved while open.
    SqliteReadOnlyDbMoved = SqliteReadOnly | (4 << 8),
};
int primaryResult(int nativeCode) { return nativeCode & 0xff; }
} // namespace

bool DataSource::fail(Code code, const QString &detail) const
{
    m_error = make(code, detail);
    return false;
}

bool DataSource::failFromSql(const QString &sqlError, int nativeCode)
{
    static const QRegularExpression noTable(QStringLiteral("no such table: ([^\\s]+)"));
    static const QRegularExpression noColumn(QStringLiteral("no such column: ([^\\s]+)"));
    switch (primaryResult(nativeCode)) {
    case SqliteNotADatabase:
        return fail(NotADatabase, QDir::toNativeSeparators(m_databaseName));
    case SqliteBusy:
    case SqliteLocked:
        return fail(DatabaseBusy);
    case SqliteReadOnly:
        // A file deleted or moved while open is read-only to SQLite; say it is gone.
        if (nativeCode == SqliteReadOnlyDbMoved || !QFileInfo::exists(m_databaseName))
            return fail(DatabaseGone, QDir::toNativeSeparators(m_databaseName));
        return fail(DatabaseReadOnly);
    case SqliteCantOpen:
        return fail(DatabaseCannotOpen, QDir::toNativeSeparators(m_databaseName));
    default:
        break;
    }
    if (const auto m = noTable.match(sqlError); m.hasMatch())
        return fail(TableMissing, m.captured(1));
    if (const auto m = noColumn.match(sqlError); m.hasMatch())
        return fail(ColumnMissing, m.captured(1));
    return fail(QueryFailed, sqlError);
}

bool DataSource::failWrite(const QSqlError &error)
{
    // A locked or read-only file is named as such; anything else is a failed save.
    const int native = error.nativeErrorCode().toInt();
    const int primary = primaryResult(native);
    if (primary == SqliteBusy || primary == SqliteLocked || primary == SqliteReadOnly)
        return failFromSql(error.databaseText(), native);
    return fail(UpdateFailed, error.databaseText());
}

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
        // mode=rw never creates the file, should it vanish between the check and the open.
        db.setDatabaseName(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?mode=rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(m_lockWait));
        if (!db.open()) {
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
    qDeleteAll(m_prepared);
    m_prepared.clear();
    qDeleteAll(m_updates);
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

bool DataSource::refresh()
{
    if (!openDatabase())
        return false;
    if (m_recordSource.trimmed().isEmpty())
        return fail(RecordSourceNotSet);

    QString sql = m_recordSource;
    QString table;
    const TableInfo *info = nullptr;
    QVector<int> blobColumns; ///< of the table, whose large blobs stay in the file
    if (const auto m = updatableQuery().match(m_recordSource); m.hasMatch()) {
        table = m.captured(2);
        if (table.startsWith(QLatin1Char('[')))
            table = table.mid(1, table.size() - 2);
        info = tableInfo(table);
        // "*" is spelt out when the table is known: a blob column then gives
        // null in place of a large blob, and a second column gives its size.
        QStringList columns{QStringLiteral("rowid")};
        QStringList sizes;
        if (info) {
            const QString large = QStringLiteral("typeof(%1)='blob' AND length(%1)>%2");
            for (int i = 0; i < info->columns.size(); ++i) {
                const QString name = quotedIdentifier(info->columns.at(i));
                if (!hasBlobAffinity(info->types.value(info->columns.at(i)))) {
                    columns << name;
                    continue;
                }
                const QString isLarge = large.arg(name, QString::number(DeferredBytes));
                columns << QStringLiteral("CASE WHEN %1 THEN NULL ELSE %2 END AS %2").arg(isLarge, name);
                sizes << QStringLiteral("CASE WHEN %1 THEN length(%2) END").arg(isLarge, name);
                blobColumns << i;
            }
        } else {
            columns << QStringLiteral("*");
        }
        sql = m.captured(1) + (columns + sizes).join(QStringLiteral(", ")) + m_recordSource.mid(m.capturedEnd(1) + 1);
    }

    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return failFromSql(q.lastError().databaseText(), q.lastError().nativeErrorCode().toInt());
    for (const QVariant &p : std::as_const(m_parameters))
        q.addBindValue(normalized(p));
    if (!q.exec())
        return failFromSql(q.lastError().databaseText(), q.lastError().nativeErrorCode().toInt());

    const QSqlRecord rec = q.record();
    const int first = table.isEmpty() ? 0 : 1;
    QStringList fields;
    for (int i = first; i < rec.count() - blobColumns.size(); ++i)
        fields << rec.fieldName(i);
    const int columns = int(fields.size());

    QVector<Row> rows;
    while (q.next()) {
        Row r;
        if (first)
            r.rowid = q.value(0).toLongLong();
        r.values.reserve(columns);
        for (int i = 0; i < columns; ++i)
            r.values.append(q.value(first + i));
        for (int b = 0; b < blobColumns.size(); ++b) {
            const QVariant size = q.value(first + columns + b);
            if (!size.isNull())
                r.deferred.insert(blobColumns.at(b), size.toLongLong());
        }
        rows.append(std::move(r));
    }
    if (q.lastError().isValid())
        return failFromSql(q.lastError().databaseText(), q.lastError().nativeErrorCode().toInt());
    q.finish();

    const QHash<QString, QString> types = info ? info->types : QHash<QString, QString>();

    emit aboutToRefresh();
    cancelEdit();
    m_table = table;
    m_fields = fields;
    m_fieldIndex.clear();
    for (int i = 0; i < columns; ++i) {
        if (!m_fieldIndex.contains(fields.at(i)))
            m_fieldIndex.insert(fields.at(i), i);
    }
    m_declaredTypes = types;
    m_rows = std::move(rows);
    m_current = 0;
    m_hasRecordSet = true;
    emit refreshed();
    emit currentRowChanged(currentRow());
    return true;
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

bool DataSource::atEnd(bool *ok) const
{
    if (ok)
        *ok = m_hasRecordSet;
    if (!m_hasRecordSet) {
        fail(NoRecordSet);
        return true; // a loop over the rows ends here
    }
    return m_current >= m_rows.size();
}

int DataSource::currentRow() const
{
    return m_hasRecordSet && m_current < m_rows.size() ? m_current : -1;
}

void DataSource::setCurrent(int index)
{
    const int before = currentRow();
    m_current = index;
    cancelEdit();
    if (!m_batch && currentRow() != before)
        emit currentRowChanged(currentRow());
}

bool DataSource::moveFirst()
{
    if (!m_hasRecordSet)
        return fail(NoRecordSet);
    setCurrent(0);
    if (m_rows.isEmpty())
        return fail(NoCurrentRow);
    return true;
}

bool DataSource::moveNext()
{
    if (!m_hasRecordSet)
        return fail(NoRecordSet);
    if (m_current >= m_rows.size())
        return fail(NoCurrentRow);
    setCurrent(m_current + 1);
    return true;
}

bool DataSource::moveTo(int row)
{
    if (!m_hasRecordSet)
        return fail(NoRecordSet);
    if (row < 0 || row >= m_rows.size())
        return fail(NoCurrentRow);
    setCurrent(row);
    return true;
}

int DataSource::currentField(const QString &name) const
{
    if (!m_hasRecordSet)
        return fail(NoRecordSet), -1;
    if (m_current >= m_rows.size())
        return fail(NoCurrentRow), -1;
    const int index = fieldIndex(name);
    if (index < 0)
        return fail(FieldNotFound, name), -1;
    return index;
}

const QVariant *DataSource::editedValue(int column) const
{
    if (m_editing) {
        for (const auto &[edited, value] : m_editBuffer) {
            if (edited == column)
                return &value;
        }
    }
    return nullptr;
}

QVariant DataSource::field(const QString &name, bool *ok) const
{
    const int index = currentField(name);
    if (ok)
        *ok = index >= 0;
    if (index < 0)
        return QVariant();
    if (const QVariant *edited = editedValue(index))
        return *edited;
    return readDeferred(m_rows.at(m_current), index);
}

bool DataSource::fieldIsNull(const QString &name, bool *ok) const
{
    const int index = currentField(name);
    if (ok)
        *ok = index >= 0;
    if (index < 0)
        return true;
    if (const QVariant *edited = editedValue(index))
        return edited->isNull();
    return isNull(m_current, index);
}

QVariant DataSource::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return {};
    return readDeferred(m_rows.at(row), column);
}

bool DataSource::isNull(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return true;
    const Row &r = m_rows.at(row);
    return !r.deferred.contains(column) && r.values.at(column).isNull();
}

std::optional<DataSource::LargeValue> DataSource::largeValue(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return std::nullopt;
    const Row &r = m_rows.at(row);
    const auto size = r.deferred.constFind(column);
    if (size == r.deferred.constEnd())
        return std::nullopt;
    return LargeValue{m_openedPath, m_table, m_fields.at(column), r.rowid, *size};
}

QVariant DataSource::readDeferred(const Row &row, int column) const
{
    if (!row.deferred.contains(column))
        return row.values.at(column);
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?")
                  .arg(quotedIdentifier(m_fields.at(column)), quotedIdentifier(m_table)));
    q.addBindValue(row.rowid);
    if (q.exec() && q.next())
        return q.value(0);
    // Gone or locked: nothing to show, as for a null field.
    return QVariant(QMetaType::fromType<QByteArray>());
}

QByteArray DataSource::readLargeValue(const LargeValue &where, QString *error)
{
    static std::atomic<quint64> readers{0};
    const QString connection = QStringLiteral("vantoro-large-value-%1").arg(++readers);
    QByteArray bytes;
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(where.path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?mode=ro"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1")
                                 .arg(LargeValueLockWaitMs));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?")
                          .arg(quotedIdentifier(where.field), quotedIdentifier(where.table)));
            q.addBindValue(where.rowid);
            if (q.exec() && q.next())
                bytes = q.value(0).toByteArray();
            else if (q.lastError().isValid())
                why = q.lastError().databaseText();
            else
                why = QStringLiteral("the record no longer exists in the database.");
        } else {
            why = db.lastError().databaseText();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (error)
        *error = why;
    return bytes;
}

bool DataSource::edit()
{
    if (!m_hasRecordSet)
        return fail(NoRecordSet);
    if (m_current >= m_rows.size())
        return fail(NoCurrentRow);
    if (!isUpdatable())
        return fail(NotUpdatable);
    m_editing = true;
    m_editBuffer.clear();
    return true;
}

bool DataSource::setField(const QString &name, const QVariant &value)
{
    if (!m_editing)
        return fail(NotInEditMode);
    const int index = fieldIndex(name);
    if (index < 0)
        return fail(FieldNotFound, name);
    for (auto &entry : m_editBuffer) {
        if (entry.first == index) {
            entry.second = value;
            return true;
        }
    }
    m_editBuffer.append({index, value});
    return true;
}

bool DataSource::update()
{
    if (!m_editing)
        return fail(NotInEditMode);
    FieldValues values;
    values.swap(m_editBuffer);
    cancelEdit();
    if (values.isEmpty())
        return true;
    const bool ok = writeRow(m_current, values);
    // The buffer's storage serves the next edit.
    values.clear();
    m_editBuffer.swap(values);
    return ok;
}

void DataSource::cancelEdit()
{
    m_editing = false;
    m_editBuffer.clear();
}

bool DataSource::updateRow(int row, const QHash<QString, QVariant> &values)
{
    if (!isUpdatable())
        return fail(m_hasRecordSet ? NotUpdatable : NoRecordSet);
    if (row < 0 || row >= m_rows.size())
        return fail(NoCurrentRow);
    FieldValues byIndex;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const int index = fieldIndex(it.key());
        if (index < 0)
            return fail(FieldNotFound, it.key());
        byIndex.append({index, it.value()});
    }
    return writeRow(row, std::move(byIndex));
}

QSqlQuery *DataSource::preparedQuery(const QString &sql)
{
    if (QSqlQuery *q = m_prepared.value(sql))
        return q;
    auto *q = new QSqlQuery(QSqlDatabase::database(m_connection, false));
    if (!q->prepare(sql)) {
        failFromSql(q->lastError().databaseText(), q->lastError().nativeErrorCode().toInt());
        delete q;
        return nullptr;
    }
    m_prepared.insert(sql, q);
    return q;
}

QSqlQuery *DataSource::updateQuery(const FieldValues &sortedValues)
{
    // The statement for a set of columns is prepared once; a table of more
    // than 64 columns prepares it each time.
    quint64 key = 0;
    bool cacheable = true;
    for (const auto &v : sortedValues) {
        if (v.first >= 64)
            cacheable = false;
        else
            key |= quint64(1) << v.first;
    }
    if (cacheable) {
        if (QSqlQuery *q = m_updates.value(key))
            return q;
    }
    QString sql = QStringLiteral("UPDATE ") + bracketed(m_table) + QStringLiteral(" SET ");
    for (int i = 0; i < sortedValues.size(); ++i) {
        if (i)
            sql += QStringLiteral(", ");
        sql += bracketed(m_fields.at(sortedValues.at(i).first)) + QStringLiteral("=?");
    }
    sql += QStringLiteral(" WHERE rowid=?");
    auto *q = new QSqlQuery(QSqlDatabase::database(m_connection, false));
    if (!q->prepare(sql)) {
        failFromSql(q->lastError().databaseText(), q->lastError().nativeErrorCode().toInt());
        delete q;
        return nullptr;
    }
    if (cacheable) {
        delete m_updates.value(key);
        m_updates.insert(key, q);
    } else {
        m_uncachedUpdate.reset(q);
    }
    return q;
}

bool DataSource::writeRow(int row, FieldValues values)
{
    for (auto &v : values)
        v.second = normalized(v.second);
    // A batch keeps its changes in the record set whether or not they reach the file.
    auto keep = [&] {
        Row &r = m_rows[row];
        for (const auto &v : std::as_const(values)) {
            r.values[v.first] = v.second;
            r.deferred.remove(v.first);
        }
    };
    if (m_batch && !m_batchToFile) {
        keep();
        return true;
    }
    if (m_openedPath.isEmpty())
        return fail(NoRecordSet);
    std::sort(values.begin(), values.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QSqlQuery *q = updateQuery(values);
    bool ok = q != nullptr;
    if (q) {
        for (const auto &v : std::as_const(values))
            q->addBindValue(v.second);
        q->addBindValue(m_rows.at(row).rowid);
        ok = q->exec();
        if (!ok) {
            const QSqlError err = q->lastError();
            q->finish();
            failWrite(err);
        }
    }
    if (!ok) {
        if (m_batch) {
            abandonBatchTransaction(m_error);
            keep();
        }
        return false;
    }
    const int affected = q->numRowsAffected();
    q->finish();
    if (affected == 0) {
        // Another program deleted the row; a batch still holds its values.
        if (m_batch)
            keep();
        return fail(UpdateFailed, tr("the record no longer exists in the database."));
    }
    keep();
    if (!m_batch)
        emit rowChanged(row);
    return true;
}

bool DataSource::addRow(const QHash<QString, QVariant> &values)
{
    if (!isUpdatable())
        return fail(m_hasRecordSet ? NotUpdatable : NoRecordSet);
    if (m_batch)
        return fail(TransactionFailed, tr("rows cannot be added while a schedule is being written."));
    QStringList names;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (fieldIndex(it.key()) < 0)
            return fail(FieldNotFound, it.key());
        names << it.key();
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    QString sql = QStringLiteral("INSERT INTO ") + bracketed(m_table);
    if (names.isEmpty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList cols, marks;
        for (const QString &n : std::as_const(names)) {
            cols << bracketed(n);
            marks << QStringLiteral("?");
        }
        sql += QStringLiteral(" (") + cols.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
               marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    if (!q.prepare(sql))
        return fail(UpdateFailed, q.lastError().databaseText());
    for (const QString &n : std::as_const(names))
        q.addBindValue(normalized(values.value(n)));
    if (!q.exec()) {
        return failWrite(q.lastError());
    }
    Row r;
    r.rowid = q.lastInsertId().toLongLong();
    r.values.resize(m_fields.size());
    // Read the row back, so that the record set holds what the table stored.
    QSqlQuery back(db);
    back.prepare(QStringLiteral("SELECT * FROM ") + bracketed(m_table) + QStringLiteral(" WHERE rowid=?"));
    back.addBindValue(r.rowid);
    if (back.exec() && back.next()) {
        const QSqlRecord rec = back.record();
        for (int i = 0; i < m_fields.size(); ++i) {
            const int c = rec.indexOf(m_fields.at(i));
            if (c >= 0)
                r.values[i] = back.value(c);
        }
    } else {
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            r.values[fieldIndex(it.key())] = normalized(it.value());
    }
    const int row = int(m_rows.size());
    emit rowAboutToBeAdded(row);
    m_rows.append(std::move(r));
    emit rowAdded(row);
    return true;
}

bool DataSource::deleteRow(int row)
{
    if (!isUpdatable())
        return fail(m_hasRecordSet ? NotUpdatable : NoRecordSet);
    if (m_batch)
        return fail(TransactionFailed, tr("rows cannot be deleted while a schedule is being written."));
    if (row < 0 || row >= m_rows.size())
        return fail(NoCurrentRow);
    QSqlQuery *q =
        preparedQuery(QStringLiteral("DELETE FROM ") + bracketed(m_table) + QStringLiteral(" WHERE rowid=?"));
    if (!q)
        return false;
    q->addBindValue(m_rows.at(row).rowid);
    if (!q->exec()) {
        const QSqlError err = q->lastError();
        q->finish();
        return failWrite(err);
    }
    q->finish();
    const int before = currentRow();
    if (row == m_current)
        cancelEdit();
    emit rowAboutToBeRemoved(row);
    m_rows.removeAt(row);
    if (row < m_current)
        --m_current;
    emit rowRemoved(row);
    if (currentRow() != before || row == before)
        emit currentRowChanged(currentRow());
    return true;
}

bool DataSource::beginBatch()
{
    if (!m_hasRecordSet)
        return fail(NoRecordSet);
    if (m_batch)
        return fail(TransactionFailed, tr("a batch is already open."));
    m_batch = true;
    m_batchToFile = false;
    m_batchFailure = Failure();
    m_batchClock.start();
    // The connection is gone when a refresh found the file missing.
    if (m_openedPath.isEmpty() && !openDatabase()) {
        m_batchFailure = m_error;
        return false;
    }
    // The write lock is taken here, so that the updates after it do not wait.
    QSqlQuery begin(QSqlDatabase::database(m_connection, false));
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        failWrite(begin.lastError());
        m_batchFailure = m_error;
        return false;
    }
    m_batchToFile = true;
    return true;
}

void DataSource::abandonBatchTransaction(const Failure &why)
{
    if (m_batchToFile)
        QSqlQuery(QSqlDatabase::database(m_connection, false)).exec(QStringLiteral("ROLLBACK"));
    m_batchToFile = false;
    m_batchFailure = why;
}

bool DataSource::commitBatch()
{
    if (!m_batch)
        return fail(TransactionFailed, tr("no batch is open."));
    if (m_batchToFile) {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        for (QSqlQuery *q : std::as_const(m_prepared))
            q->finish();
        for (QSqlQuery *q : std::as_const(m_updates))
            q->finish();
        // What is left of the batch's one lock wait.
        setBusyTimeout(int(qMax<qint64>(0, m_lockWait - m_batchClock.elapsed())));
        QSqlQuery commit(db);
        if (commit.exec(QStringLiteral("COMMIT"))) {
            m_batchToFile = false;
        } else {
            failWrite(commit.lastError());
            abandonBatchTransaction(m_error);
        }
        setBusyTimeout(m_lockWait);
    }
    const Failure why = m_batchFailure;
    m_batch = false;
    m_batchFailure = Failure();
    emit rowsChanged();
    emit currentRowChanged(currentRow());
    if (why.isFailure()) {
        m_error = why;
        return false;
    }
    return true;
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
