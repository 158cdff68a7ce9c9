#include "patterncore/figurescriptstore.h"

#include "patterncore/patternschema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace vantoro {

using namespace patternerror;
using namespace schema;

namespace {

void setFailure(FigureScriptStore::Failure *why, const FigureScriptStore::Failure &failure)
{
    if (why)
        *why = failure;
}

/// A failed statement as the user reads it: locked and read-only files by name.
FigureScriptStore::Failure sqlFailure(const QSqlError &error, const QString &path)
{
    return sqlitefile::failure(error, path, TransactionFailed);
}

bool hasScriptTable(QSqlDatabase &db, bool *has, const QString &path, FigureScriptStore::Failure *why)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"));
    q.addBindValue(schema::ScriptsTable);
    if (!q.exec() || !q.next()) {
        *why = sqlFailure(q.lastError(), path);
        return false;
    }
    *has = q.value(0).toInt() > 0;
    return true;
}

/// The stored bytes of picture `id` (the first row with that number); empty
/// when there is none.
bool readPicture(QSqlDatabase &db, int id, QByteArray *bytes, const QString &path,
                 FigureScriptStore::Failure *why)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY rowid LIMIT 1")
                  .arg(pictures::Picture, PicturesTable, pictures::Id));
    q.addBindValue(id);
    if (!q.exec()) {
        *why = sqlFailure(q.lastError(), path);
        return false;
    }
    if (q.next())
        *bytes = q.value(0).toByteArray();
    return true;
}

} // namespace

bool FigureScriptStore::withConnection(Failure *why,
                                       const std::function<bool(QSqlDatabase &, Failure *)> &work) const
{
    sqlitefile::Connection connection(m_path, m_lockWaitMs, m_access);
    if (!connection.isOpen()) {
        setFailure(why, connection.failure());
        return false;
    }
    QSqlDatabase db = connection.db();
    Failure failure;
    const bool ok = work(db, &failure);
    if (!ok)
        setFailure(why, failure);
    return ok;
}

FigureScriptStore::FigureScriptStore(const QString &databasePath, int lockWaitMs, sqlitefile::Access access)
    : m_path(databasePath), m_lockWaitMs(lockWaitMs), m_access(access)
{
}

bool FigureScriptStore::pictures(QVector<Picture> *out, Failure *why) const
{
    QVector<Picture> list;
    const bool ok = withConnection(why, [&](QSqlDatabase &db, Failure *failure) {
        bool scripts = false;
        if (!hasScriptTable(db, &scripts, m_path, failure))
            return false;
        QSqlQuery q(db);
        const QString sql =
            scripts ? QStringLiteral("SELECT p.%1, p.%2, s.%3 FROM %4 AS p LEFT JOIN %5 AS s ON s.%6 = p.%1 "
                                     "ORDER BY p.%1, p.rowid")
                          .arg(pictures::Id, pictures::Description, scripts::Script, PicturesTable,
                               ScriptsTable, scripts::PictureId)
                    : QStringLiteral("SELECT %1, %2, NULL FROM %3 ORDER BY %1, rowid")
                          .arg(pictures::Id, pictures::Description, PicturesTable);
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
    withConnection(why, [&](QSqlDatabase &db, Failure *failure) {
        return readPicture(db, id, &bytes, m_path, failure);
    });
    return bytes;
}

bool FigureScriptStore::figure(int id, Figure *out, Failure *why) const
{
    Figure read;
    const bool ok = withConnection(why, [&](QSqlDatabase &db, Failure *failure) {
        bool scripts = false;
        if (!hasScriptTable(db, &scripts, m_path, failure))
            return false;
        QSqlQuery q(db);
        if (scripts) {
            q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                          .arg(scripts::Script, ScriptsTable, scripts::PictureId));
            q.addBindValue(id);
            if (!q.exec()) {
                *failure = sqlFailure(q.lastError(), m_path);
                return false;
            }
            if (q.next() && !q.value(0).isNull())
                read.script = q.value(0).toString();
        }
        return readPicture(db, id, &read.picture, m_path, failure);
    });
    if (ok)
        *out = read;
    return ok;
}

bool FigureScriptStore::save(int *id, const QString &description, const QByteArray &bitmap,
                             const QString &script, Failure *why)
{
    int saved = *id;
    const bool ok = withConnection(why, [&](QSqlDatabase &db, Failure *failure) {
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
        if (!q.exec(CreateScriptsTable))
            return fail(q);
        if (saved <= 0) {
            if (!q.exec(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2")
                            .arg(pictures::Id, PicturesTable)) ||
                !q.next())
                return fail(q);
            saved = q.value(0).toInt();
            if (saved > LargestPictureNumber) {
                *failure = make(TransactionFailed,
                                QStringLiteral("picture numbers go up to %1.").arg(LargestPictureNumber));
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                return false;
            }
        }
        q.prepare(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ?")
                      .arg(PicturesTable, pictures::Description, pictures::Picture, pictures::Id));
        q.addBindValue(description);
        q.addBindValue(bitmap);
        q.addBindValue(saved);
        if (!q.exec())
            return fail(q);
        if (q.numRowsAffected() == 0) {
            q.prepare(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                          .arg(PicturesTable, pictures::Id, pictures::Description, pictures::Picture));
            q.addBindValue(saved);
            q.addBindValue(description);
            q.addBindValue(bitmap);
            if (!q.exec())
                return fail(q);
        }
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (%2, %3) VALUES (?, ?)")
                      .arg(ScriptsTable, scripts::PictureId, scripts::Script));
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
