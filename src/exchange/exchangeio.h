#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

namespace vantoro::exchange {

/// A connection of its own to one SQLite file, closed and removed when it goes.
class SqliteConnection
{
public:
    /// `options`: Qt's connect options, e.g. "QSQLITE_OPEN_READONLY".
    explicit SqliteConnection(const QString &path, const QString &options = QString());
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;
    QSqlDatabase db() const;

private:
    QString m_name;
};

/// Reads all of the file `path` of at most `maxBytes` into `bytes`; on failure
/// returns what went wrong, for the user.
QString readWholeFile(const QString &path, qint64 maxBytes, QByteArray &bytes);

} // namespace vantoro::exchange
