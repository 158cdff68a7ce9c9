#pragma once

#include "exchange/exchangeset.h"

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

/// What reading a whole file came to.
struct FileBytes {
    QByteArray bytes;
    QString problem; ///< what went wrong, for the user; empty when the bytes were read
    bool cancelled = false;
};

/// Reads all of the regular file `path` of at most `maxBytes`. A folder, a
/// device, a named pipe or a socket is refused by what it is before it is
/// opened (nothing is read from it and nothing waits for it); a file that
/// grows past `maxBytes` while it is read is refused as well.
FileBytes readWholeFile(const QString &path, qint64 maxBytes, const IsCancelled &cancelled = {});
/// The same into `bytes`; returns what went wrong, for the user, or an empty text.
QString readWholeFile(const QString &path, qint64 maxBytes, QByteArray &bytes);

/// `text` cut to `most` characters with "..." after it, for a message.
QString elided(const QString &text, int most = 40);

} // namespace vantoro::exchange
