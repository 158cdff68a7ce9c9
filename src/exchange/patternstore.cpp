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

    /// The pictures the steps point at, under their numbers in this database.
    bool storePictures(const QList<Picture> &pictures)
    {
        QSet<int> usedIds;
        qint64 lastKnownRow = 0;
        if (!readPictureNumbers(usedIds, lastKnownRow))
            return false;
        bool scriptTableReady = false;
        for (const Picture &p : pictures) {
            if (stop())
                return false;
            if (p.hasImage) {
                int known = 0;
                if (!findKnown(p.image, lastKnownRow, known))
                    return false;
                if (known != 0) {
                    m_newId.insert(p.id, known);
                    ++result.picturesReused;
                    continue;
                }
            }
            const int id = freeId(p.id, usedIds);
            if (id == 0)
                return fail(
                    failure(Outcome::Invalid,
                            QStringLiteral("There is no free picture number left. Nothing was changed.")));
            usedIds.insert(id);
            m_newId.insert(p.id, id);
            if (!insertPicture(id, p) ||
                (!p.script.isNull() && !insertScript(id, p.script, scriptTableReady)))
                return false;
            ++result.picturesAdded;
        }
        return true;
    }

    /// Every step of `set` under the names `decided` gave them.
    bool storeSteps(const ExchangeSet &set, const Plan &decided)
    {
        for (qsizetype i = 0; i < set.patterns.size(); ++i) {
            if (decided.replace.at(i)) {
                QSqlQuery remove(m_db);
                remove.prepare(QStringLiteral("DELETE FROM Pattern_List WHERE Pattern = ?"));
                remove.addBindValue(decided.names.at(i));
                if (!remove.exec())
                    return fail(remove.lastError());
            }
            QSqlQuery insert(m_db);
            if (!insert.prepare(
                    QStringLiteral("INSERT INTO Pattern_List (Pattern, Step, Duration, Text_Spoken, "
                                   "Picture_Num) VALUES (?, ?, ?, ?, ?)")))
                return fail(insert.lastError());
            for (const Step &s : set.patterns.at(i).steps) {
                if ((result.steps & 255) == 0 && stop())
                    return false;
                QVariant picture = s.picture;
                if (!picture.isNull() && m_newId.contains(picture.toInt()))
                    picture = m_newId.value(picture.toInt());
                insert.bindValue(0, decided.names.at(i));
                insert.bindValue(1, s.step);
                insert.bindValue(2, s.duration);
                insert.bindValue(3, s.text);
                insert.bindValue(4, picture);
                if (!insert.exec())
                    return fail(insert.lastError());
                ++result.steps;
            }
        }
        return true;
    }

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
    bool stop()
    {
        m_wasCancelled = m_wasCancelled || (m_cancelled && m_cancelled());
        return m_wasCancelled;
    }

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
    bool m_wasCancelled = false;
};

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
    out = Plan();
    QStringList inUse = taken;
    for (const Pattern &p : set.patterns)
        inUse << p.name;
    for (const Pattern &p : set.patterns) {
        QString target = p.name;
        bool replaceIt = false;
        if (taken.contains(p.name)) {
            switch (askClash ? askClash(p.name) : Clash::Cancel) {
            case Clash::Cancel:
                return Outcome::Cancelled;
            case Clash::Replace:
                replaceIt = true;
                break;
            case Clash::KeepBoth:
                target = freeName(p.name, inUse);
                inUse << target;
                break;
            }
        }
        out.names << target;
        out.replace << replaceIt;
    }
    return Outcome::Done;
}

Result write(const QString &databasePath, const ExchangeSet &set, const Plan &decided,
             const IsCancelled &cancelled, const Options &options)
{
    if (decided.names.size() != set.patterns.size() || decided.replace.size() != set.patterns.size())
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
    Writer writer(db, cancelled);
    if (!writer.storePictures(set.pictures) || !writer.storeSteps(set, decided)) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        if (writer.wasCancelled())
            return cancelledImport();
        return writer.error.isValid() ? fromError(writer.error) : writer.result;
    }
    QSqlQuery commit(db);
    if (!commit.exec(QStringLiteral("COMMIT"))) {
        const QSqlError error = commit.lastError();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return fromError(error);
    }
    Result r = writer.result;
    r.outcome = Outcome::Done;
    r.patterns = decided.names;
    return r;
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
