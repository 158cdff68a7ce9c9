#include "exchange/exchangeio.h"

#include <QFile>
#include <QUuid>

namespace vantoro::exchange {

SqliteConnection::SqliteConnection(const QString &path, const QString &options)
    : m_name(QStringLiteral("vantoro-exchange-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    db.setConnectOptions(options);
    db.open();
}

SqliteConnection::~SqliteConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase SqliteConnection::db() const
{
    return QSqlDatabase::database(m_name, false);
}

QString readWholeFile(const QString &path, qint64 maxBytes, QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("the file cannot be opened (%1)").arg(f.errorString());
    if (f.size() > maxBytes)
        return QStringLiteral("the file is larger than %1 MB").arg(maxBytes / (1024 * 1024));
    bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return QStringLiteral("the file cannot be read (%1)").arg(f.errorString());
    return QString();
}

} // namespace vantoro::exchange
