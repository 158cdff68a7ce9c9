#pragma once

#include "exchange/exchangeset.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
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

/// A regular file's bytes seen through a read-only mapping: the pages come
/// from the disk as they are read and may go again, so a file of hundreds of
/// megabytes is read without a copy of it in memory. The same checks as
/// readWholeFile() come first; where the file system cannot map, the bytes
/// are read whole instead.
class MappedFile
{
public:
    MappedFile() = default;
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    /// Opens and maps `path`; returns what went wrong, for the user, or an empty text.
    QString open(const QString &path, qint64 maxBytes, const IsCancelled &cancelled = {});
    QByteArrayView bytes() const { return m_view; }
    bool cancelled() const { return m_cancelled; }

private:
    QFile m_file;
    QByteArray m_copy; ///< only where mapping failed
    QByteArrayView m_view;
    bool m_cancelled = false;
};

/// `text` cut to `most` characters with "..." after it, for a message.
QString elided(const QString &text, int most = 40);

} // namespace vantoro::exchange
