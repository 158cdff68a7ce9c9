// The data source's edits: the edit buffer of the current row, writing rows,
// adding and deleting them, and batches of updates in one transaction.
#include "patterncore/datasource.h"

#include "patterncore/datasourcequery.h"

#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>

namespace vantoro {

using namespace patternerror;
using namespace datasourcequery;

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
    if (const auto found = m_prepared.find(sql); found != m_prepared.end())
        return found->second.get();
    auto q = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_connection, false));
    if (!q->prepare(sql)) {
        failFromQuery(*q);
        return nullptr;
    }
    return m_prepared.insert_or_assign(sql, std::move(q)).first->second.get();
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
        if (const auto found = m_updates.find(key); found != m_updates.end())
            return found->second.get();
    }
    QString sql = QStringLiteral("UPDATE ") + bracketed(m_table) + QStringLiteral(" SET ");
    for (int i = 0; i < sortedValues.size(); ++i) {
        if (i)
            sql += QStringLiteral(", ");
        sql += bracketed(m_fields.at(sortedValues.at(i).first)) + QStringLiteral("=?");
    }
    sql += QStringLiteral(" WHERE rowid=?");
    auto q = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_connection, false));
    if (!q->prepare(sql)) {
        failFromQuery(*q);
        return nullptr;
    }
    if (cacheable)
        return m_updates.insert_or_assign(key, std::move(q)).first->second.get();
    m_uncachedUpdate = std::move(q);
    return m_uncachedUpdate.get();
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
        return fail(UpdateFailed, QStringLiteral("the record no longer exists in the database."));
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
        return fail(TransactionFailed,
                    QStringLiteral("rows cannot be added while a schedule is being written."));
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
        return fail(TransactionFailed,
                    QStringLiteral("rows cannot be deleted while a schedule is being written."));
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
        return fail(TransactionFailed, QStringLiteral("a batch is already open."));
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
        return fail(TransactionFailed, QStringLiteral("no batch is open."));
    if (m_batchToFile) {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        for (const auto &prepared : m_prepared)
            prepared.second->finish();
        for (const auto &update : m_updates)
            update.second->finish();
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

} // namespace vantoro
