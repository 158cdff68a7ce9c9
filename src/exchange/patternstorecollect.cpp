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
#include <cmath>

using namespace vantoro::patterncore;

// Reading patterns out of a pattern database for an export: the steps
// first, then the pictures they show.
namespace vantoro::exchange::store {

namespace {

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

/// Runs `steps` over the steps of the pattern `name` (every pattern when
/// empty), a pattern's steps together and in order.
Result selectSteps(QSqlQuery &steps, const QString &name)
{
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
    return success();
}

/// The step of the row `steps` stands on, of the pattern `patternName`;
/// Invalid when one of its numbers is not one.
Result readStep(const QSqlQuery &steps, const QString &patternName, Step &s)
{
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
    return success();
}

/// Every row of `steps` as a step of its pattern in `out`; `pictureIds`
/// gets each picture number a step shows, once, as the steps show them.
Result readPatterns(QSqlQuery &steps, const IsCancelled &cancelled, ExchangeSet &out, QList<int> &pictureIds)
{
    QHash<QString, qsizetype> index;
    QSet<int> pictures;
    for (int row = 1; steps.next(); ++row) {
        if (row % 1024 == 0 && cancelled && cancelled())
            return failure(Outcome::Cancelled, QStringLiteral("Nothing was exported."));
        const QVariant pattern = steps.value(0);
        if (pattern.isNull() || pattern.toString().trimmed().isEmpty())
            continue; // no pattern to put it in; no selection shows it either
        const QString patternName = pattern.toString();
        Step s;
        const Result read = readStep(steps, patternName, s);
        if (!read.ok())
            return read;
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
            pictureIds.append(s.picture.toInt());
        }
    }
    // A lock taken by another program between two rows ends the walk early.
    if (steps.lastError().isValid())
        return exportError(steps.lastError());
    return success();
}

/// The picture numbered `id`, with its figure script when `haveScripts`,
/// added to `out`; nothing is added when no picture has the number.
Result readPicture(const QSqlDatabase &db, int id, bool haveScripts, ExchangeSet &out)
{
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
        return success(); // the step shows no picture here either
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
        if (!s.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                           .arg(schema::scripts::Script, schema::ScriptsTable, schema::scripts::PictureId)))
            return exportError(s.lastError());
        s.addBindValue(id);
        if (!s.exec())
            return exportError(s.lastError());
        if (s.next() && !s.value(0).isNull())
            p.script = s.value(0).toString();
    }
    out.pictures.append(p);
    return success();
}

/// The pictures numbered `ids` added to `out` in the order of their numbers.
Result readPictures(const QSqlDatabase &db, QList<int> ids, ExchangeSet &out)
{
    std::sort(ids.begin(), ids.end());
    const bool haveScripts = tableExists(db, schema::ScriptsTable);
    for (int id : std::as_const(ids)) {
        const Result read = readPicture(db, id, haveScripts, out);
        if (!read.ok())
            return read;
    }
    return success();
}

/// What an export read: the patterns' names, their steps, their pictures.
Result summary(const ExchangeSet &set)
{
    Result r = success();
    for (const Pattern &p : set.patterns)
        r.patterns << p.name;
    r.steps = set.stepCount();
    r.picturesAdded = int(set.pictures.size());
    return r;
}

} // namespace

Result collect(const QString &databasePath, const QString &name, ExchangeSet &out,
               const IsCancelled &cancelled)
{
    out = ExchangeSet();
    if (!QFileInfo::exists(databasePath))
        return missing(databasePath);
    SqliteConnection connection(databasePath,
                                connectOptions(Options{QStringLiteral("QSQLITE_OPEN_READONLY")}));
    QSqlDatabase db = connection.db();
    if (!db.isOpen())
        return exportError(db.lastError());

    QSqlQuery steps(db);
    QList<int> pictureIds;
    Result r = selectSteps(steps, name);
    if (r.ok())
        r = readPatterns(steps, cancelled, out, pictureIds);
    if (!r.ok())
        return r;
    if (!name.isEmpty() && out.patterns.isEmpty())
        return failure(Outcome::Invalid, QStringLiteral("There is no pattern \"%1\".").arg(name));
    r = readPictures(db, pictureIds, out);
    return r.ok() ? summary(out) : r;
}

} // namespace vantoro::exchange::store
