#include "exchange/patternstore.h"

#include "exchange/exchangeio.h"
#include "patterncore/patternschema.h"
#include "patterncore/sqlitefile.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <optional>

using namespace vantoro::patterncore;

namespace vantoro::exchange::store {

namespace {

/// A lock held by another program is waited for briefly, then reported.
const QString BusyWait = sqlitefile::lockWaitOption(100);

Result failure(Outcome outcome, const QString &message)
{
    Result r;
    r.outcome = outcome;
    r.message = message;
    return r;
}

Result fromError(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt();
    if (sqlitefile::isBusy(code))
        return failure(
            Outcome::Locked,
            QStringLiteral("The pattern database is in use by another program. Nothing was changed."));
    if (sqlitefile::primaryResult(code) == sqlitefile::ReadOnly)
        return failure(Outcome::ReadOnly,
                       QStringLiteral("The pattern database is read-only. Nothing was changed."));
    return failure(Outcome::Failed,
                   QStringLiteral("The pattern database could not be used (%1). Nothing was changed.")
                       .arg(error.text()));
}

/// A failed read for an export: the same words, but it is the export that did not happen.
Result exportError(const QSqlError &error)
{
    Result r = fromError(error);
    r.message.replace(QStringLiteral("Nothing was changed."), QStringLiteral("Nothing was exported."));
    return r;
}

/// A stored value as a number: numbers as they are, numeric text converted.
bool toNumber(const QVariant &v, QVariant &out, bool whole)
{
    if (v.isNull()) {
        out = QVariant();
        return true;
    }
    bool ok = false;
    double d = 0;
    if (v.typeId() == QMetaType::QString) {
        d = v.toString().trimmed().toDouble(&ok);
    } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
        out = v.toLongLong();
        if (whole && !schema::checkStep(schema::StepNumber::Picture, double(out.toLongLong())).fits())
            return false;
        return true;
    } else {
        d = v.toDouble(&ok);
    }
    if (!ok || !std::isfinite(d))
        return false;
    if (whole) {
        if (!schema::checkStep(schema::StepNumber::Picture, d).fits())
            return false;
        out = qint64(d);
    } else {
        out = d;
    }
    return true;
}

bool tableExists(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"));
    q.addBindValue(table);
    return q.exec() && q.next();
}

} // namespace

QString freeName(const QString &name, const QStringList &taken)
{
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(name).arg(n);
        if (!taken.contains(candidate))
            return candidate;
    }
}

Result collect(const QString &databasePath, const QString &name, ExchangeSet &out,
               const IsCancelled &cancelled)
{
    out = ExchangeSet();
    if (!QFileInfo::exists(databasePath))
        return failure(Outcome::Missing, QStringLiteral("The pattern database \"%1\" does not exist.")
                                             .arg(QFileInfo(databasePath).fileName()));
    SqliteConnection connection(databasePath, BusyWait + QStringLiteral(";QSQLITE_OPEN_READONLY"));
    QSqlDatabase db = connection.db();
    if (!db.isOpen())
        return exportError(db.lastError());

    QSqlQuery steps(db);
    steps.setForwardOnly(true);
    QString sql =
        QStringLiteral("SELECT Pattern, Step, Duration, Text_Spoken, Picture_Num FROM Pattern_List");
    if (!name.isEmpty())
        sql += QStringLiteral(" WHERE Pattern = ?");
    sql += QStringLiteral(" ORDER BY Pattern, Step");
    // A lock held by another program can refuse the statement already here.
    if (!steps.prepare(sql))
        return exportError(steps.lastError());
    if (!name.isEmpty())
        steps.addBindValue(name);
    if (!steps.exec())
        return exportError(steps.lastError());
    QHash<QString, qsizetype> index;
    QList<int> pictureOrder;
    QSet<int> pictures;
    for (int row = 1; steps.next(); ++row) {
        if (row % 1024 == 0 && cancelled && cancelled())
            return failure(Outcome::Cancelled, QStringLiteral("Nothing was exported."));
        const QVariant pattern = steps.value(0);
        if (pattern.isNull() || pattern.toString().trimmed().isEmpty())
            continue; // no pattern to put it in; no selection shows it either
        const QString patternName = pattern.toString();
        Step s;
        s.text = steps.value(3).isNull() ? QVariant() : QVariant(steps.value(3).toString());
        const auto bad = [&](const QString &field, int column) {
            return failure(
                Outcome::Invalid,
                QStringLiteral("Pattern \"%1\", step %2: the %3 \"%4\" is not a number that can be "
                               "exported.")
                    .arg(patternName, steps.value(1).toString(), field, steps.value(column).toString()));
        };
        if (!toNumber(steps.value(1), s.step, false))
            return bad(QStringLiteral("Step"), 1);
        if (!toNumber(steps.value(2), s.duration, false))
            return bad(QStringLiteral("Duration"), 2);
        if (!toNumber(steps.value(4), s.picture, true))
            return bad(QStringLiteral("Picture_Num"), 4);
        if (s.duration.isValid())
            s.duration = s.duration.toDouble();
        if (!index.contains(patternName)) {
            index.insert(patternName, out.patterns.size());
            out.patterns.append(Pattern{patternName, {}});
        }
        Pattern &p = out.patterns[index.value(patternName)];
        if (p.steps.size() >= MaxSteps)
            return failure(
                Outcome::Invalid,
                QStringLiteral("Pattern \"%1\" has more than %2 steps.").arg(patternName).arg(MaxSteps));
        p.steps.append(s);
        if (!s.picture.isNull() && !pictures.contains(s.picture.toInt())) {
            pictures.insert(s.picture.toInt());
            pictureOrder.append(s.picture.toInt());
        }
    }
    // A lock taken by another program between two rows ends the walk early.
    if (steps.lastError().isValid())
        return exportError(steps.lastError());
    if (!name.isEmpty() && out.patterns.isEmpty())
        return failure(Outcome::Invalid, QStringLiteral("There is no pattern \"%1\".").arg(name));

    std::sort(pictureOrder.begin(), pictureOrder.end());
    const bool haveScripts = tableExists(db, schema::ScriptsTable);
    for (int id : std::as_const(pictureOrder)) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Of two rows with one number, the first is the one a step shows.
        if (!q.prepare(QStringLiteral(
                "SELECT ID, Description, Picture FROM Picture_List WHERE ID = ? ORDER BY rowid LIMIT 1")))
            return exportError(q.lastError());
        q.addBindValue(id);
        if (!q.exec())
            return exportError(q.lastError());
        if (!q.next())
            continue; // the step shows no picture here either
        Picture p;
        p.id = id;
        p.description = q.value(1).isNull() ? QVariant() : QVariant(q.value(1).toString());
        p.hasImage = !q.value(2).isNull();
        p.image = q.value(2).toByteArray();
        if (p.image.size() > MaxPictureBytes)
            return failure(Outcome::Invalid,
                           QStringLiteral("Picture %1 is larger than 10 MB and cannot be exported.").arg(id));
        if (haveScripts) {
            QSqlQuery s(db);
            if (!s.prepare(
                    QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                        .arg(schema::scripts::Script, schema::ScriptsTable, schema::scripts::PictureId)))
                return exportError(s.lastError());
            s.addBindValue(id);
            if (!s.exec())
                return exportError(s.lastError());
            if (s.next() && !s.value(0).isNull())
                p.script = s.value(0).toString();
        }
        out.pictures.append(p);
    }
    Result r;
    r.outcome = Outcome::Done;
    for (const Pattern &p : std::as_const(out.patterns))
        r.patterns << p.name;
    r.steps = out.stepCount();
    r.picturesAdded = int(out.pictures.size());
    return r;
}

namespace {

QString connectOptions(const Options &options)
{
    return options.connectOptions.isEmpty() ? BusyWait : BusyWait + QLatin1Char(';') + options.connectOptions;
}

Result missing(const QString &databasePath)
{
    return failure(Outcome::Missing, QStringLiteral("The pattern database \"%1\" does not exist.")
                                         .arg(QFileInfo(databasePath).fileName()));
}

Result cancelledImport()
{
    return failure(Outcome::Cancelled, QStringLiteral("Nothing was imported."));
}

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
        if (replace) {
            QSqlQuery remove(m_db);
            remove.prepare(QStringLiteral("DELETE FROM Pattern_List WHERE Pattern = ?"));
            remove.addBindValue(name);
            if (!remove.exec())
                return fail(remove.lastError());
        }
        if (!m_insert) {
            m_insert.emplace(m_db);
            if (!m_insert->prepare(
                    QStringLiteral("INSERT INTO Pattern_List (Pattern, Step, Duration, Text_Spoken, "
                                   "Picture_Num) VALUES (?, ?, ?, ?, ?)")))
                return fail(m_insert->lastError());
        }
        QSqlQuery &insert = *m_insert;
        for (const Step &s : pattern.steps) {
            if ((result.steps & 255) == 0 && stop())
                return false;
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
    bool fail(const QSqlError &e)
    {
        error = e;
        failed = true;
        return false;
    }
    bool fail(const Result &r)
    {
        result = r;
        failed = true;
        return false;
    }

public:
    bool stop()
    {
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
        insert.addBindValue(p.hasImage ? QVariant(p.image) : QVariant(QMetaType(QMetaType::QByteArray)));
        return insert.exec() || fail(insert.lastError());
    }

    bool insertScript(int id, const QVariant &script, bool &tableReady)
    {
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

Result takenNames(const QString &databasePath, QStringList &out, const Options &options)
{
    out.clear();
    if (!QFileInfo::exists(databasePath))
        return missing(databasePath);
    SqliteConnection connection(databasePath, connectOptions(options));
    QSqlDatabase db = connection.db();
    if (!db.isOpen())
        return fromError(db.lastError());
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT DISTINCT Pattern FROM Pattern_List WHERE Pattern IS NOT NULL")))
        return fromError(q.lastError());
    while (q.next())
        out << q.value(0).toString();
    Result r;
    r.outcome = Outcome::Done;
    return r;
}

Outcome plan(const ExchangeSet &set, const QStringList &taken, const AskClash &askClash, Plan &out)
{
    QStringList names;
    for (const Pattern &p : set.patterns)
        names << p.name;
    return plan(names, taken, askClash, out);
}

Outcome plan(const QStringList &names, const QStringList &taken, const AskClash &askClash, Plan &out)
{
    out = Plan();
    QStringList inUse = taken + names;
    for (const QString &name : names) {
        QString target = name;
        bool replaceIt = false;
        if (taken.contains(name)) {
            switch (askClash ? askClash(name) : Clash::Cancel) {
            case Clash::Cancel:
                return Outcome::Cancelled;
            case Clash::Replace:
                replaceIt = true;
                break;
            case Clash::KeepBoth:
                target = freeName(name, inUse);
                inUse << target;
                break;
            }
        }
        out.names << target;
        out.replace << replaceIt;
        out.original << name;
    }
    return Outcome::Done;
}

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
    if (decided.replace.size() != decided.names.size() || decided.original.size() != decided.names.size())
        return failure(Outcome::Failed, QStringLiteral("The import was not planned. Nothing was changed."));
    if (!QFileInfo::exists(databasePath))
        return missing(databasePath);
    SqliteConnection connection(databasePath, connectOptions(options));
    QSqlDatabase db = connection.db();
    if (!db.isOpen())
        return fromError(db.lastError());
    QSqlQuery begin(db);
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
            if (next >= decided.names.size() || p.name != decided.original.at(next))
                return writer.refuse(changedWhileImported());
            const bool stored = writer.storePattern(p, decided.names.at(next), decided.replace.at(next));
            ++next;
            return stored;
        };
        bool read = writer.begin() && source.read(takePicture, takePattern, [&] { return writer.stop(); });
        if (read && next != decided.names.size())
            read = writer.refuse(changedWhileImported());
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
        if (!done) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            if (writer.wasCancelled())
                return cancelledImport();
            return writer.error.isValid() ? fromError(writer.error) : writer.result;
        }
        return writer.result;
    }
}

Result store(const QString &databasePath, const ExchangeSet &set, const AskClash &askClash,
             const Options &options)
{
    QStringList taken;
    const Result read = takenNames(databasePath, taken, options);
    if (!read.ok())
        return read;
    Plan decided;
    if (plan(set, taken, askClash, decided) == Outcome::Cancelled)
        return cancelledImport();
    return write(databasePath, set, decided, {}, options);
}

} // namespace vantoro::exchange::store
