/*
 * Stores an import in the database so that it either lands whole or leaves no trace. write() opens
 * an immediate transaction, then lets a Source push its content through two callbacks into a
 * Writer, which keeps the numbering, the counts and the failure. Pictures must arrive before
 * patterns, because storing them fills the map from incoming to stored numbers that the steps are
 * rewritten with. A callback answers false to end the reading; the Writer's state then tells a
 * cancel, a database error and changed content apart. A set already in memory takes the same path
 * through SetSource.
 */
#include "exchange/patternstore.h"

#include "exchange/exchangeio.h"
#include "exchange/patternstoreresults.h"
#include "patterncore/patternschema.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <optional>

using namespace vantoro::patterncore;

// Writing an import into a pattern database, in one transaction: the
// pictures under numbers of this database, then the steps that show them.
namespace vantoro::exchange::store {

namespace {

/// One import's writing, inside the transaction its caller opened.
class Writer
{
public:
    Writer(QSqlDatabase &db, const IsCancelled &cancelled) : m_db(db), m_cancelled(cancelled) {}

    Result result;
    /// Set when a step ended early: the error to report (invalid when the
    /// step failed for a reason of its own, already in `result`).
    QSqlError error;
    bool failed = false;

    /// Reads what the database holds before anything is added.
    bool begin() { return readPictureNumbers(m_usedIds, m_lastKnownRow); }

    /// A picture the steps point at, under its number in this database.
    bool storePicture(const Picture &p)
    {
        if (stop())
            return false;
        // A match means the file's picture is not inserted: its number is mapped to the stored
        // one, and its description and script are not written.
        if (p.hasImage) {
            int known = 0;
            if (!findKnown(p.image, m_lastKnownRow, known))
                return false;
            if (known != 0) {
                m_newId.insert(p.id, known);
                ++result.picturesReused;
                return true;
            }
        }
        const int id = freeId(p.id, m_usedIds);
        if (id == 0)
            return fail(
                failure(Outcome::Invalid,
                        QStringLiteral("There is no free picture number left. Nothing was changed.")));
        // Taken at once so that later pictures steer round it. With 12 as the highest number and 7
        // in use, an incoming 7 becomes 13; an incoming 13 after it finds 13 taken and becomes 14.
        m_usedIds.insert(id);
        m_newId.insert(p.id, id);
        if (!insertPicture(id, p) || (!p.script.isNull() && !insertScript(id, p.script, m_scriptTableReady)))
            return false;
        ++result.picturesAdded;
        return true;
    }

    /// The steps of `pattern` under the name `name`, replacing what it held when `replace`.
    bool storePattern(const Pattern &pattern, const QString &name, bool replace)
    {
        // The old steps go before the new ones are inserted, since both carry the same name and a
        // later delete would take the new ones too.
        if (replace) {
            QSqlQuery remove(m_db);
            remove.prepare(QStringLiteral("DELETE FROM Pattern_List WHERE Pattern = ?"));
            remove.addBindValue(name);
            if (!remove.exec())
                return fail(remove.lastError());
        }
        // Prepared once and kept for the later patterns of the import; the loop below rebinds all
        // five values for each row.
        if (!m_insert) {
            m_insert.emplace(m_db);
            if (!m_insert->prepare(
                    QStringLiteral("INSERT INTO Pattern_List (Pattern, Step, Duration, Text_Spoken, "
                                   "Picture_Num) VALUES (?, ?, ?, ?, ?)")))
                return fail(m_insert->lastError());
        }
        QSqlQuery &insert = *m_insert;
        for (const Step &s : pattern.steps) {
            // The count runs across patterns, so a cancel is asked for at steps 0, 256 and 512 of
            // the whole import; after a pattern of 300 steps the next check comes at 512.
            if ((result.steps & 255) == 0 && stop())
                return false;
            // A picture number that came with no picture in the import has no entry in the map and
            // is stored unchanged.
            QVariant picture = s.picture;
            if (!picture.isNull() && m_newId.contains(picture.toInt()))
                picture = m_newId.value(picture.toInt());
            insert.bindValue(0, name);
            insert.bindValue(1, s.step);
            insert.bindValue(2, s.duration);
            insert.bindValue(3, s.text);
            insert.bindValue(4, picture);
            if (!insert.exec())
                return fail(insert.lastError());
            ++result.steps;
        }
        return true;
    }

    /// Ends with `r` as the outcome (for a problem the writer itself finds).
    bool refuse(const Result &r) { return fail(r); }

    bool wasCancelled() const { return m_wasCancelled; }

private:
    // Both overloads return false so that a caller can fail and return in one line. This one
    // leaves `result` alone; write() sees the valid error and words it with fromError().
    bool fail(const QSqlError &e)
    {
        error = e;
        failed = true;
        return false;
    }
    // Replaces the whole result, counts included, and does not touch `error`; while that is
    // invalid, write() passes this result on.
    bool fail(const Result &r)
    {
        result = r;
        failed = true;
        return false;
    }

public:
    bool stop()
    {
        // Once true it stays true and the callback is not asked again, so a cancel seen by the
        // source is still known when write() looks for the reason.
        m_wasCancelled = m_wasCancelled || (m_cancelled && m_cancelled());
        return m_wasCancelled;
    }

private:
    bool readPictureNumbers(QSet<int> &usedIds, qint64 &lastKnownRow)
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT ID FROM Picture_List WHERE ID IS NOT NULL")))
            return fail(q.lastError());
        while (q.next())
            usedIds.insert(q.value(0).toInt());
        // Only pictures that were there before count as known: two equal
        // pictures in the file stay two, as they were where they came from.
        QSqlQuery last(m_db);
        if (!last.exec(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM Picture_List")) || !last.next())
            return fail(last.lastError());
        lastKnownRow = last.value(0).toLongLong();
        return true;
    }

    /// The number of a stored picture with these bytes, 0 when there is none.
    bool findKnown(const QByteArray &image, qint64 lastKnownRow, int &known)
    {
        QSqlQuery same(m_db);
        same.setForwardOnly(true);
        same.prepare(
            QStringLiteral("SELECT ID FROM Picture_List WHERE Picture = ? AND ID IS NOT NULL AND rowid <= ? "
                           "ORDER BY rowid LIMIT 1"));
        same.addBindValue(image);
        same.addBindValue(lastKnownRow);
        if (!same.exec())
            return fail(same.lastError());
        known = same.next() ? same.value(0).toInt() : 0;
        return true;
    }

    /// `wanted` when it is free, else the next number after the highest, else
    /// the lowest free one; 0 when every number is taken.
    static int freeId(int wanted, const QSet<int> &usedIds)
    {
        if (!usedIds.contains(wanted))
            return wanted;
        int id = *std::max_element(usedIds.cbegin(), usedIds.cend()) + 1;
        if (id > schema::LargestPictureNumber) {
            // Reached when the highest number is already the largest allowed. With 1, 2 and that
            // largest number in use, an incoming 2 gets 3.
            id = 1;
            while (id <= schema::LargestPictureNumber && usedIds.contains(id))
                ++id;
        }
        return id > schema::LargestPictureNumber ? 0 : id;
    }

    bool insertPicture(int id, const Picture &p)
    {
        QSqlQuery insert(m_db);
        insert.prepare(
            QStringLiteral("INSERT INTO Picture_List (ID, Description, Picture) VALUES (?, ?, ?)"));
        insert.addBindValue(id);
        insert.addBindValue(p.description.isNull() ? QVariant(QMetaType(QMetaType::QString)) : p.description);
        // A null of a given type is bound as SQL NULL; `hasImage`, not the size of the bytes,
        // decides whether the picture has one.
        insert.addBindValue(p.hasImage ? QVariant(p.image) : QVariant(QMetaType(QMetaType::QByteArray)));
        return insert.exec() || fail(insert.lastError());
    }

    bool insertScript(int id, const QVariant &script, bool &tableReady)
    {
        // The statement waits for the first script, so an import without scripts does not create
        // the table.
        if (!tableReady) {
            QSqlQuery create(m_db);
            if (!create.exec(schema::CreateScriptsTable))
                return fail(create.lastError());
            tableReady = true;
        }
        QSqlQuery insert(m_db);
        insert.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (%2, %3) VALUES (?, ?)")
                           .arg(schema::ScriptsTable, schema::scripts::PictureId, schema::scripts::Script));
        insert.addBindValue(id);
        insert.addBindValue(script);
        return insert.exec() || fail(insert.lastError());
    }

    QSqlDatabase &m_db;
    const IsCancelled &m_cancelled;
    QHash<int, int> m_newId;
    QSet<int> m_usedIds;
    qint64 m_lastKnownRow = 0;
    bool m_scriptTableReady = false;
    std::optional<QSqlQuery> m_insert;
    bool m_wasCancelled = false;
};

/// A set held whole, handed over as a Source.
class SetSource : public Source
{
public:
    explicit SetSource(const ExchangeSet &set) : m_set(set) {}
    bool read(const std::function<bool(Picture &&)> &takePicture,
              const std::function<bool(Pattern &&)> &takePattern, const IsCancelled &) override
    {
        // Copies, because the callbacks take over what they are given and the set is const; Qt's
        // shared containers keep the image bytes and step lists from being duplicated.
        for (Picture p : m_set.pictures)
            if (!takePicture(std::move(p)))
                return false;
        for (Pattern p : m_set.patterns)
            if (!takePattern(std::move(p)))
                return false;
        return true;
    }
    QString problem() const override { return {}; }

private:
    const ExchangeSet &m_set;
};

Result changedWhileImported(const QString &why = QString())
{
    return failure(
        Outcome::Invalid,
        why.isEmpty()
            ? QStringLiteral("The file changed while it was imported. Nothing was changed.")
            : QStringLiteral("The file changed while it was imported (%1). Nothing was changed.").arg(why));
}

} // namespace

Result write(const QString &databasePath, const ExchangeSet &set, const Plan &decided,
             const IsCancelled &cancelled, const Options &options)
{
    if (decided.names.size() != set.patterns.size())
        return failure(Outcome::Failed, QStringLiteral("The import was not planned. Nothing was changed."));
    SetSource source(set);
    return write(databasePath, source, decided, cancelled, options);
}

Result write(const QString &databasePath, Source &source, const Plan &decided, const IsCancelled &cancelled,
             const Options &options)
{
    // takePattern indexes all three lists with one counter, so lists of unequal length are turned
    // away before the database is opened.
    if (decided.replace.size() != decided.names.size() || decided.original.size() != decided.names.size())
        return failure(Outcome::Failed, QStringLiteral("The import was not planned. Nothing was changed."));
    if (!QFileInfo::exists(databasePath))
        return missing(databasePath);
    SqliteConnection connection(databasePath, connectOptions(options));
    QSqlDatabase db = connection.db();
    if (!db.isOpen())
        return fromError(db.lastError());
    QSqlQuery begin(db);
    // IMMEDIATE takes SQLite's write lock now, so a busy database is reported before any content
    // is read, and no other writer can use a picture number between begin() and the commit.
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fromError(begin.lastError());
    bool done = false;
    {
        Writer writer(db, cancelled);
        qsizetype next = 0;
        const auto takePicture = [&](Picture &&p) {
            // Pictures come before the first pattern; one after it is no longer what was checked.
            if (next > 0)
                return writer.refuse(changedWhileImported());
            return writer.storePicture(p);
        };
        const auto takePattern = [&](Pattern &&p) {
            // Compared with the name as it came, since the name it is stored under may be a
            // changed one such as "name (2)".
            if (next >= decided.names.size() || p.name != decided.original.at(next))
                return writer.refuse(changedWhileImported());
            const bool stored = writer.storePattern(p, decided.names.at(next), decided.replace.at(next));
            ++next;
            return stored;
        };
        bool read = writer.begin() && source.read(takePicture, takePattern, [&] { return writer.stop(); });
        if (read && next != decided.names.size())
            read = writer.refuse(changedWhileImported());
        // The source stopped by itself, with no failure or cancel in the writer, so its own
        // explanation goes into the message.
        if (!read && !writer.failed && !writer.wasCancelled())
            writer.refuse(changedWhileImported(source.problem()));
        if (read) {
            QSqlQuery commit(db);
            if (commit.exec(QStringLiteral("COMMIT"))) {
                done = true;
                Result r = writer.result;
                r.outcome = Outcome::Done;
                r.patterns = decided.names;
                writer.result = r;
            } else {
                writer.error = commit.lastError();
            }
        }
        // Also reached when COMMIT itself fails. The error was copied before this, so ROLLBACK
        // does not disturb it, and a cancel is answered ahead of an error.
        if (!done) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            if (writer.wasCancelled())
                return cancelledImport();
            return writer.error.isValid() ? fromError(writer.error) : writer.result;
        }
        return writer.result;
    }
}

} // namespace vantoro::exchange::store
