#pragma once

#include "patterncore/patternerrors.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

/// SQLite files as the program opens them: never created by an open, with a
/// wait for another program's lock, and SQLite's errors as the failures a
/// user reads.
namespace vantoro::sqlitefile {

/// SQLite's primary result codes (the low byte of an extended code), as sqlite3.h numbers them.
enum Result : int {
    Busy = 5,
    Locked = 6,
    ReadOnly = 8,
    CantOpen = 14,
    NotADatabase = 26,
    // Extended: the file was deleted or moved while open.
    ReadOnlyDbMoved = ReadOnly | (4 << 8),
};
inline int primaryResult(int nativeCode)
{
    return nativeCode & 0xff;
}
/// The primary result code of a failed statement or open.
int primaryResult(const QSqlError &error);
/// True when another program holds the file (busy or locked).
bool isBusy(int nativeCode);
/// True for the errors that name the file as locked or read-only rather than a failed save.
bool isLockOrReadOnly(int nativeCode);

enum class Access {
    ReadWrite, ///< a write-protected file still opens, for reading
    ReadOnly,
};

/// Qt's connect option that waits at most `ms` for another program's lock.
QString lockWaitOption(int ms);

/// Points `db` at the existing file `path` (never making a new one) with a
/// wait of at most `lockWaitMs` for another program's lock, and opens it.
bool open(QSqlDatabase &db, const QString &path, int lockWaitMs, Access access = Access::ReadWrite);

/// The failure for SQLite's error `sqlError` (`nativeCode`) on the database
/// file `path`. An error of no known kind is `otherwise`, with SQLite's text.
patternerror::Failure failure(const QString &sqlError, int nativeCode, const QString &path,
                              patternerror::Code otherwise = patternerror::QueryFailed);
patternerror::Failure failure(const QSqlError &error, const QString &path,
                              patternerror::Code otherwise = patternerror::QueryFailed);

/// A connection of its own to one existing SQLite file, closed and removed
/// when it goes.
class Connection
{
public:
    Connection(const QString &path, int lockWaitMs, Access access = Access::ReadWrite);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    /// True when the file is open; otherwise failure() says why.
    bool isOpen() const { return !m_failure.isFailure(); }
    const patternerror::Failure &failure() const { return m_failure; }
    QSqlDatabase db() const;

private:
    QString m_name;
    patternerror::Failure m_failure;
};

} // namespace vantoro::sqlitefile
