#pragma once

#include "patterncore/patternerrors.h"
#include "patterncore/sqlitefile.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

namespace vantoro {

/// The figure scripts kept beside the pictures of a pattern database: the
/// scripts table (schema::ScriptsTable: Picture_ID integer primary key, Script text), one
/// script for a row of Picture_List. Older databases have no such table;
/// reading one then finds no scripts, and the first save creates it, so a
/// database nothing is saved to stays as it was.
///
/// Each operation opens the file for itself and closes it again, waiting at
/// most the lock wait (LockWaitMs unless given) for another program's lock,
/// so the window never waits longer than that. The file is never created.
class FigureScriptStore
{
public:
    using Failure = patternerror::Failure;

    /// The longest wait for another program's lock.
    static constexpr int LockWaitMs = 100;
    /// One row of Picture_List, with its script when it has one.
    struct Picture {
        int id = 0;
        QString description;
        std::optional<QString> script;
    };

    /// One diagram as it is drawn: its script, when it has one, and its stored bitmap.
    struct Figure {
        std::optional<QString> script;
        QByteArray picture;
    };

    explicit FigureScriptStore(const QString &databasePath, int lockWaitMs = LockWaitMs,
                               sqlitefile::Access access = sqlitefile::Access::ReadWrite);

    QString databasePath() const { return m_path; }

    /// Every picture, by ID, with its script. False (and `why`) when the file
    /// cannot be read.
    bool pictures(QVector<Picture> *out, Failure *why = nullptr) const;
    /// The stored bitmap of picture `id` (empty when it has none).
    QByteArray pictureBytes(int id, Failure *why = nullptr) const;
    /// The script and the bitmap of picture `id`, read together (nothing of
    /// either when it has none). False (and `why`) when the file cannot be read.
    bool figure(int id, Figure *out, Failure *why = nullptr) const;

    /// Writes `description` and `bitmap` into the rows of picture `*id` and
    /// `script` into the scripts table, in one transaction, creating the table
    /// when it is missing. With `*id` 0 or less, or an ID no row has yet, a
    /// new row is added: with the next free ID for 0 or less (set into
    /// `*id`). When anything fails (a lock held by another program, a
    /// read-only file) the file keeps what it held and `why` says why.
    bool save(int *id, const QString &description, const QByteArray &bitmap, const QString &script,
              Failure *why = nullptr);

private:
    /// Runs `work` on a connection of its own to the file, closed again after it.
    bool withConnection(Failure *why, const std::function<bool(QSqlDatabase &, Failure *)> &work) const;

    QString m_path;
    int m_lockWaitMs;
    sqlitefile::Access m_access;
};

} // namespace vantoro
