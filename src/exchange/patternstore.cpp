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

Result collect(const QString &databasePath, const QString &name, ExchangeSet &out)
{
    out = ExchangeSet();
    if (!QFileInfo::exists(databasePath))
        return failure(Outcome::Missing, QStringLiteral("The pattern database \"%1\" does not exist.")
                                             .arg(QFileInfo(databasePath).fileName()));
    SqliteConnection connection(databasePath, BusyWait + QStringLiteral(";QSQLITE_OPEN_READONLY"));
    QSqlDatabase db = connection.db();
    if (!db.isOpen())
        return fromError(db.lastError());

    QSqlQuery steps(db);
    steps.setForwardOnly(true);
    QString sql =
        QStringLiteral("SELECT Pattern, Step, Duration, Text_Spoken, Picture_Num FROM Pattern_List");
    if (!name.isEmpty())
        sql += QStringLiteral(" WHERE Pattern = ?");
    sql += QStringLiteral(" ORDER BY Pattern, Step");
    steps.prepare(sql);
    if (!name.isEmpty())
        steps.addBindValue(name);
    if (!steps.exec())
        return fromError(steps.lastError());
    QHash<QString, qsizetype> index;
    QList<int> pictureOrder;
    QSet<int> pictures;
    while (steps.next()) {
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
    if (!name.isEmpty() && out.patterns.isEmpty())
        return failure(Outcome::Invalid, QStringLiteral("There is no pattern \"%1\".").arg(name));

    std::sort(pictureOrder.begin(), pictureOrder.end());
    const bool haveScripts = tableExists(db, schema::ScriptsTable);
    for (int id : std::as_const(pictureOrder)) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Of two rows with one number, the first is the one a step shows.
        q.prepare(QStringLiteral(
            "SELECT ID, Description, Picture FROM Picture_List WHERE ID = ? ORDER BY rowid LIMIT 1"));
        q.addBindValue(id);
        if (!q.exec())
            return fromError(q.lastError());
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
            s.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                          .arg(schema::scripts::Script, schema::ScriptsTable, schema::scripts::PictureId));
            s.addBindValue(id);
            if (!s.exec())
                return fromError(s.lastError());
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

Result store(const QString &databasePath, const ExchangeSet &set, const AskClash &askClash,
             const Options &options)
{
    if (!QFileInfo::exists(databasePath))
        return failure(Outcome::Missing, QStringLiteral("The pattern database \"%1\" does not exist.")
                                             .arg(QFileInfo(databasePath).fileName()));
    SqliteConnection connection(databasePath, options.connectOptions.isEmpty()
                                                  ? BusyWait
                                                  : BusyWait + QLatin1Char(';') + options.connectOptions);
    QSqlDatabase db = connection.db();
    if (!db.isOpen())
        return fromError(db.lastError());

    // The questions come before the transaction: no lock is held while the user thinks.
    QStringList taken;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT DISTINCT Pattern FROM Pattern_List WHERE Pattern IS NOT NULL")))
            return fromError(q.lastError());
        while (q.next())
            taken << q.value(0).toString();
    }
    const QStringList existing = taken;
    for (const Pattern &p : set.patterns)
        taken << p.name;
    QStringList names;
    QList<bool> replace;
    for (const Pattern &p : set.patterns) {
        QString target = p.name;
        bool replaceIt = false;
        if (existing.contains(p.name)) {
            switch (askClash ? askClash(p.name) : Clash::Cancel) {
            case Clash::Cancel:
                return failure(Outcome::Cancelled, QStringLiteral("Nothing was imported."));
            case Clash::Replace:
                replaceIt = true;
                break;
            case Clash::KeepBoth:
                target = freeName(p.name, taken);
                taken << target;
                break;
            }
        }
        names << target;
        replace << replaceIt;
    }

    QSqlQuery begin(db);
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fromError(begin.lastError());
    Result r;
    const auto rollback = [&](const QSqlError &error) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return fromError(error);
    };

    // Pictures the steps point at get their numbers in this database.
    QSet<int> usedIds;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT ID FROM Picture_List WHERE ID IS NOT NULL")))
            return rollback(q.lastError());
        while (q.next())
            usedIds.insert(q.value(0).toInt());
    }
    // Only pictures that were there before count as known: two equal
    // pictures in the file stay two, as they were where they came from.
    qint64 lastKnownRow = 0;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM Picture_List")) || !q.next())
            return rollback(q.lastError());
        lastKnownRow = q.value(0).toLongLong();
    }
    QHash<int, int> newId;
    bool scriptTableReady = false;
    for (const Picture &p : set.pictures) {
        if (p.hasImage) {
            QSqlQuery same(db);
            same.setForwardOnly(true);
            same.prepare(QStringLiteral(
                "SELECT ID FROM Picture_List WHERE Picture = ? AND ID IS NOT NULL AND rowid <= ? "
                "ORDER BY rowid LIMIT 1"));
            same.addBindValue(p.image);
            same.addBindValue(lastKnownRow);
            if (!same.exec())
                return rollback(same.lastError());
            if (same.next()) {
                newId.insert(p.id, same.value(0).toInt());
                ++r.picturesReused;
                continue;
            }
        }
        int id = p.id;
        if (usedIds.contains(id)) {
            id = usedIds.isEmpty() ? 1 : *std::max_element(usedIds.cbegin(), usedIds.cend()) + 1;
            if (id > schema::LargestPictureNumber) {
                id = 1;
                while (id <= schema::LargestPictureNumber && usedIds.contains(id))
                    ++id;
            }
            if (id > schema::LargestPictureNumber) {
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                return failure(Outcome::Invalid,
                               QStringLiteral("There is no free picture number left. Nothing was changed."));
            }
        }
        usedIds.insert(id);
        newId.insert(p.id, id);
        QSqlQuery insert(db);
        insert.prepare(
            QStringLiteral("INSERT INTO Picture_List (ID, Description, Picture) VALUES (?, ?, ?)"));
        insert.addBindValue(id);
        insert.addBindValue(p.description.isNull() ? QVariant(QMetaType(QMetaType::QString)) : p.description);
        insert.addBindValue(p.hasImage ? QVariant(p.image) : QVariant(QMetaType(QMetaType::QByteArray)));
        if (!insert.exec())
            return rollback(insert.lastError());
        ++r.picturesAdded;
        if (p.script.isNull())
            continue;
        if (!scriptTableReady) {
            QSqlQuery create(db);
            if (!create.exec(schema::CreateScriptsTable))
                return rollback(create.lastError());
            scriptTableReady = true;
        }
        QSqlQuery script(db);
        script.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (%2, %3) VALUES (?, ?)")
                           .arg(schema::ScriptsTable, schema::scripts::PictureId, schema::scripts::Script));
        script.addBindValue(id);
        script.addBindValue(p.script);
        if (!script.exec())
            return rollback(script.lastError());
    }

    for (qsizetype i = 0; i < set.patterns.size(); ++i) {
        if (replace.at(i)) {
            QSqlQuery remove(db);
            remove.prepare(QStringLiteral("DELETE FROM Pattern_List WHERE Pattern = ?"));
            remove.addBindValue(names.at(i));
            if (!remove.exec())
                return rollback(remove.lastError());
        }
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO Pattern_List (Pattern, Step, Duration, Text_Spoken, "
                                      "Picture_Num) VALUES (?, ?, ?, ?, ?)"));
        for (const Step &s : set.patterns.at(i).steps) {
            QVariant picture = s.picture;
            if (!picture.isNull() && newId.contains(picture.toInt()))
                picture = newId.value(picture.toInt());
            insert.bindValue(0, names.at(i));
            insert.bindValue(1, s.step);
            insert.bindValue(2, s.duration);
            insert.bindValue(3, s.text);
            insert.bindValue(4, picture);
            if (!insert.exec())
                return rollback(insert.lastError());
            ++r.steps;
        }
    }
    QSqlQuery commit(db);
    if (!commit.exec(QStringLiteral("COMMIT")))
        return rollback(commit.lastError());
    r.outcome = Outcome::Done;
    r.patterns = names;
    return r;
}

} // namespace vantoro::exchange::store
