#include "patterncore/figurescriptstore.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

#include <atomic>
#include <functional>

namespace vantoro {

using namespace patternerror;

const QString FigureScriptStore::CreateTable =
    QStringLiteral("CREATE TABLE IF NOT EXISTS Figure_Script (Picture_ID INTEGER PRIMARY KEY, Script TEXT)");

namespace {

enum : int {
    SqliteBusy = 5,
    SqliteLocked = 6,
    SqliteReadOnly = 8,
    SqliteNotADatabase = 26,
};

void setFailure(FigureScriptStore::Failure *why, const FigureScriptStore::Failure &failure)
{
    if (why)
        *why = failure;
}

/// A failed statement as the user reads it: locked and read-only files by name.
FigureScriptStore::Failure sqlFailure(const QSqlError &error, const QString &path)
{
    switch (error.nativeErrorCode().toInt() & 0xff) {
    case SqliteBusy:
    case SqliteLocked:
        return make(DatabaseBusy);
    case SqliteReadOnly:
        return make(DatabaseReadOnly);
    case SqliteNotADatabase:
        return make(NotADatabase, QDir::toNativeSeparators(path));
    default:
        return make(TransactionFailed, error.databaseText());
    }
}

/// Runs `work` on a connection of its own to `path`, closed again after it.
bool withConnection(const QString &path, FigureScriptStore::Failure *why,
                    const std::function<bool(QSqlDatabase &, FigureScriptStore::Failure *)> &work)
{
    const QFileInfo info(path);
    // Checked first: SQLite would make a new, empty file.
    if (!info.exists() || !info.isFile()) {
        setFailure(why, make(DatabaseNotFound, QDir::toNativeSeparators(path)));
        return false;
    }
    static std::atomic<quint64> count{0};
    const QString name = QStringLiteral("vantoro-figure-scripts-%1").arg(++count);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // mode=rw never creates the file; a write-protected file opens for reading.
        db.setDatabaseName(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?mode=rw"));
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(FigureScriptStore::LockWaitMs));
        if (!db.open()) {
            setFailure(why, make(DatabaseCannotOpen, QDir::toNativeSeparators(path)));
        } else {
            FigureScriptStore::Failure failure;
            ok = work(db, &failure);
            if (!ok)
                setFailure(why, failure);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool hasScriptTable(QSqlDatabase &db, bool *has, const QString &path, FigureScriptStore::Failure *why)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(
            "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'Figure_Script'")) ||
        !q.next()) {
        *why = sqlFailure(q.lastError(), path);
        return false;
    }
    *has = q.value(0).toInt() > 0;
    return true;
}

} // namespace

FigureScriptStore::FigureScriptStore(const QString &databasePath) : m_path(databasePath) {}

bool FigureScriptStore::pictures(QVector<Picture> *out, Failure *why) const
{
    QVector<Picture> list;
    const bool ok = withConnection(m_path, why, [&](QSqlDatabase &db, Failure *failure) {
        bool scripts = false;
        if (!hasScriptTable(db, &scripts, m_path, failure))
            return false;
        QSqlQuery q(db);
        const QString sql =
            scripts ? QStringLiteral("SELECT p.ID, p.Description, s.Script FROM Picture_List AS p LEFT JOIN "
                                     "Figure_Script AS s ON s.Picture_ID = p.ID ORDER BY p.ID, p.rowid")
                    : QStringLiteral("SELECT ID, Description, NULL FROM Picture_List ORDER BY ID, rowid");
        if (!q.exec(sql)) {
            *failure = sqlFailure(q.lastError(), m_path);
            return false;
        }
        while (q.next()) {
            const int id = q.value(0).toInt();
            // The caller shows the first row of a number; so does the list.
            if (!list.isEmpty() && list.constLast().id == id)
                continue;
            Picture p;
            p.id = id;
            p.description = q.value(1).toString();
            if (!q.value(2).isNull())
                p.script = q.value(2).toString();
            list.append(p);
        }
        return true;
    });
    if (ok)
        *out = list;
    return ok;
}

QByteArray FigureScriptStore::pictureBytes(int id, Failure *why) const
{
    QByteArray bytes;
    withConnection(m_path, why, [&](QSqlDatabase &db, Failure *failure) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT Picture FROM Picture_List WHERE ID = ? ORDER BY rowid LIMIT 1"));
        q.addBindValue(id);
        if (!q.exec()) {
            *failure = sqlFailure(q.lastError(), m_path);
            return false;
        }
        if (q.next())
            bytes = q.value(0).toByteArray();
        return true;
    });
    return bytes;
}

bool FigureScriptStore::save(int *id, const QString &description, const QByteArray &bitmap,
                             const QString &script, Failure *why)
{
    int saved = *id;
    const bool ok = withConnection(m_path, why, [&](QSqlDatabase &db, Failure *failure) {
        QSqlQuery q(db);
        // The write lock at once: both rows or neither.
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            *failure = sqlFailure(q.lastError(), m_path);
            return false;
        }
        const auto fail = [&](const QSqlQuery &failed) {
            *failure = sqlFailure(failed.lastError(), m_path);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return false;
        };
        if (!q.exec(CreateTable))
            return fail(q);
        if (saved <= 0) {
            if (!q.exec(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM Picture_List")) || !q.next())
                return fail(q);
            saved = q.value(0).toInt();
            if (saved > LargestPictureId) {
                *failure = make(TransactionFailed,
                                QStringLiteral("picture numbers go up to %1.").arg(LargestPictureId));
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                return false;
            }
        }
        q.prepare(QStringLiteral("UPDATE Picture_List SET Description = ?, Picture = ? WHERE ID = ?"));
        q.addBindValue(description);
        q.addBindValue(bitmap);
        q.addBindValue(saved);
        if (!q.exec())
            return fail(q);
        if (q.numRowsAffected() == 0) {
            q.prepare(QStringLiteral("INSERT INTO Picture_List (ID, Description, Picture) VALUES (?, ?, ?)"));
            q.addBindValue(saved);
            q.addBindValue(description);
            q.addBindValue(bitmap);
            if (!q.exec())
                return fail(q);
        }
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO Figure_Script (Picture_ID, Script) VALUES (?, ?)"));
        q.addBindValue(saved);
        q.addBindValue(script);
        if (!q.exec())
            return fail(q);
        if (!q.exec(QStringLiteral("COMMIT")))
            return fail(q);
        return true;
    });
    if (ok)
        *id = saved;
    return ok;
}

} // namespace vantoro
