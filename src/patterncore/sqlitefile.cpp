/*
 * Opens existing SQLite files through Qt and turns SQLite's error codes into the program's
 * failures. A Connection registers a uniquely named Qt connection, opens it with open() and keeps
 * the failure if that does not work; its destructor closes and unregisters it. Codes are reduced
 * to their low byte before they are compared, so extended codes fall under their primary one.
 */
#include "patterncore/sqlitefile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <atomic>

namespace vantoro::sqlitefile {

using namespace patternerror;

int primaryResult(const QSqlError &error)
{
    // Qt hands the code over as text; text that is no number gives 0, which matches none of the
    // codes listed in Result.
    return primaryResult(error.nativeErrorCode().toInt());
}

bool isBusy(int nativeCode)
{
    // An extended code such as 517 (5 | 2 << 8) reduces to 5 and so counts as Busy.
    const int primary = primaryResult(nativeCode);
    return primary == Busy || primary == Locked;
}

bool isLockOrReadOnly(int nativeCode)
{
    return isBusy(nativeCode) || primaryResult(nativeCode) == ReadOnly;
}

QString lockWaitOption(int ms)
{
    return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(ms);
}

bool open(QSqlDatabase &db, const QString &path, int lockWaitMs, Access access)
{
    // A URI with a mode never creates the file, should it vanish before the open.
    const bool readOnly = access == Access::ReadOnly;
    // Full encoding keeps characters such as "?" or "#" in a file name from being read as the end
    // of the URI's path.
    db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                       (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
    // Without QSQLITE_OPEN_URI, SQLite may take the whole URI for a plain file name. The options
    // are separated by semicolons.
    db.setConnectOptions((readOnly ? QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;")
                                   : QStringLiteral("QSQLITE_OPEN_URI;")) +
                         lockWaitOption(lockWaitMs));
    return db.open();
}

Failure failure(const QString &sqlError, int nativeCode, const QString &path, Code otherwise)
{
    static const QRegularExpression noTable(QStringLiteral("no such table: ([^\\s]+)"));
    static const QRegularExpression noColumn(QStringLiteral("no such column: ([^\\s]+)"));
    // The code is tried before the text. A missing table and a missing column share SQLite's
    // general error code, so the message has to tell them apart.
    switch (primaryResult(nativeCode)) {
    case NotADatabase:
        return make(patternerror::NotADatabase, QDir::toNativeSeparators(path));
    case Busy:
    case Locked:
        return make(DatabaseBusy);
    case ReadOnly:
        // A file deleted or moved while open is read-only to SQLite; say it is gone.
        if (nativeCode == ReadOnlyDbMoved || !QFileInfo::exists(path))
            return make(DatabaseGone, QDir::toNativeSeparators(path));
        return make(DatabaseReadOnly);
    case CantOpen:
        return make(DatabaseCannotOpen, QDir::toNativeSeparators(path));
    default:
        break;
    }
    // "no such table: Steps" gives the name "Steps"; the capture ends at the first white space.
    if (const auto m = noTable.match(sqlError); m.hasMatch())
        return make(TableMissing, m.captured(1));
    if (const auto m = noColumn.match(sqlError); m.hasMatch())
        return make(ColumnMissing, m.captured(1));
    return make(otherwise, sqlError);
}

Failure failure(const QSqlError &error, const QString &path, Code otherwise)
{
    // databaseText() is SQLite's own message, without the driver's text, as the patterns above
    // expect.
    return failure(error.databaseText(), error.nativeErrorCode().toInt(), path, otherwise);
}

Connection::Connection(const QString &path, int lockWaitMs, Access access)
{
    // Qt finds connections by name, and reusing a name would replace the earlier connection. The
    // atomic counter keeps names distinct across threads too.
    static std::atomic<quint64> count{0};
    m_name = QStringLiteral("vantoro-sqlite-%1").arg(++count);
    const QFileInfo info(path);
    // Checked first, so that a missing file is named as such.
    if (!info.exists() || !info.isFile()) {
        m_failure = make(DatabaseNotFound, QDir::toNativeSeparators(path));
        return;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    if (!open(db, path, lockWaitMs, access))
        m_failure = make(DatabaseCannotOpen, QDir::toNativeSeparators(path));
}

Connection::~Connection()
{
    // A file that was not found returned before addDatabase(), so there is nothing to remove.
    if (!QSqlDatabase::contains(m_name))
        return;
    // The temporary handle is gone by the end of this statement, as removeDatabase() needs. Copies
    // taken from db() must be gone by then as well.
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Connection::db() const
{
    // The false keeps Qt from trying to open a closed connection here. If the file was not found,
    // the result is an invalid database.
    return QSqlDatabase::database(m_name, false);
}

} // namespace vantoro::sqlitefile
