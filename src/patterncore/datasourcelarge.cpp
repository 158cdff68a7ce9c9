// Values left in the file: a blob over DeferredBytes in an updatable record
// set is read only when asked for, by the window's thread (value(), field())
// or by a worker with a connection of its own (readLargeValue()).
#include "patterncore/datasource.h"

#include "patterncore/datasourcequery.h"
#include "patterncore/sqlitefile.h"

#include <QFileInfo>
#include <QSqlError>
#include <QUrl>

#include <atomic>

namespace vantoro {

using namespace datasourcequery;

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
        if (sqlitefile::open(db, where.path, LargeValueLockWaitMs, sqlitefile::Access::ReadOnly)) {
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

} // namespace vantoro
