/*
 * Turns an SQL script into a finished database in one transaction on a temporary file beside the
 * target. The script's statements run first, then each picture row they made gets its PNG and
 * figure script, then the listed sequences add their own pictures, scripts and steps, and last the
 * steps are checked against the pictures. A failure at any stage puts its text in the caller's
 * error string and returns false up to the build method, which deletes the temporary file.
 */
#include "starterdatabase.h"

#include "aresti/arestirenderer.h"
#include "aresti/figurecatalog.h"
#include "aresti/figurescript.h"
#include "patterncore/figurescriptstore.h"
#include "patterncore/patternschema.h"
#include "sequence/sequencepattern.h"
#include "sequence/sequencesource.h"
#include "sqlscript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace vantoro::tools {

namespace {
// Names the connection for both addDatabase and removeDatabase, and keeps it apart from Qt's
// default one.
const QString Connection = QStringLiteral("vantoro_starterdb");

// Returns false so that a caller can report and leave in one statement. The error pointer is
// written without a check, so it must not be null.
bool fail(QString *error, const QString &text)
{
    *error = text;
    return false;
}

/// The patterns the script lists in Starter_Sequence as sequence links,
/// each figure drawn, called and timed as an imported sequence is; the list
/// itself does not stay in the database.
bool addSequences(QSqlDatabase &db, QString *error)
{
    // The list is optional: a script that makes no such table has no sequences to add, which
    // counts as success.
    if (!db.tables().contains(QStringLiteral("Starter_Sequence")))
        return true;
    QSqlQuery list(db);
    if (!list.exec(QStringLiteral("SELECT Pattern, Link FROM Starter_Sequence ORDER BY rowid")))
        return fail(error, list.lastError().text());
    QSqlQuery top(db);
    // New pictures are numbered after the highest existing ID: with 90 the first is 91, and
    // COALESCE makes an empty table start at 1.
    if (!top.exec(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM Picture_List")) || !top.next())
        return fail(error, top.lastError().text());
    int nextPicture = top.value(0).toInt() + 1;
    top.finish();
    QSqlQuery picture(db);
    picture.prepare(QStringLiteral("INSERT INTO Picture_List (ID, Description, Picture) VALUES (?, ?, ?)"));
    QSqlQuery script(db);
    script.prepare(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                       .arg(schema::ScriptsTable, schema::scripts::PictureId, schema::scripts::Script));
    QSqlQuery step(db);
    step.prepare(
        QStringLiteral("INSERT INTO Pattern_List (Pattern, Step, Duration, Text_Spoken, Picture_Num, "
                       "Start_Sec, Var_Start_Sec) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    while (list.next()) {
        const QString pattern = list.value(0).toString();
        const sequence::SourceResult source = sequence::readLink(list.value(1).toString());
        // One unreadable link or unbuildable sequence stops the whole build, with the pattern's
        // name in the message.
        if (!source.ok)
            return fail(error, QStringLiteral("%1: %2").arg(pattern, source.error));
        const sequence::PatternResult built = sequence::buildPattern(source.source.text);
        if (!built.ok)
            return fail(error, QStringLiteral("%1: %2").arg(pattern, built.error));
        // Start time of the next figure, counted from second 1 anew for each pattern. Figures of
        // 8, 12 and 10 seconds start at 1, 9 and 21.
        double due = 1;
        for (const sequence::PatternStep &s : built.steps) {
            // The same number goes into all three tables and ties the step to its picture and
            // script. It runs on across patterns, so no two figures share one.
            const int id = nextPicture++;
            // Values bind by position, so these calls must keep the column order of the prepared
            // statements. After an exec, the next addBindValue starts again at the first
            // placeholder.
            picture.addBindValue(id);
            picture.addBindValue(
                QStringLiteral("%1 %2: %3").arg(pattern).arg(s.figure.number).arg(s.figure.notation));
            picture.addBindValue(s.picture);
            script.addBindValue(id);
            script.addBindValue(s.script);
            step.addBindValue(pattern);
            step.addBindValue(s.figure.number);
            step.addBindValue(s.figure.seconds);
            step.addBindValue(s.figure.call);
            step.addBindValue(id);
            // The fixed and the variable start time begin equal.
            step.addBindValue(due);
            step.addBindValue(due);
            due += s.figure.seconds;
            for (QSqlQuery *q : {&picture, &script, &step}) {
                if (!q->exec())
                    return fail(error, QStringLiteral("%1: %2").arg(pattern, q->lastError().text()));
            }
        }
    }
    // SQLite refuses to drop a table while a SELECT on the database is still active, so the
    // queries are finished first.
    list.finish();
    for (QSqlQuery *q : {&picture, &script, &step})
        q->finish();
    QSqlQuery drop(db);
    if (!drop.exec(QStringLiteral("DROP TABLE Starter_Sequence")))
        return fail(error, drop.lastError().text());
    return true;
}

// Expects an open database. An early return leaves the transaction uncommitted, and the caller
// then closes the connection and discards the file.
bool fillDatabase(QSqlDatabase &db, const QStringList &statements, QString *error)
{
    if (!db.transaction())
        return fail(error, db.lastError().text());
    QSqlQuery query(db);
    // The statements run inside the transaction opened above, so the script must not contain its
    // own BEGIN. An error quotes at most the first 200 characters of the statement.
    for (const QString &statement : statements) {
        if (!query.exec(statement))
            return fail(error,
                        QStringLiteral("%1\nin: %2").arg(query.lastError().text(), statement.left(200)));
    }

    // One picture per row of Picture_List, stored as the bytes of a PNG file,
    // and the figure's script beside it, from which the picture is drawn.
    if (!query.exec(schema::CreateScriptsTable))
        return fail(error, query.lastError().text());
    QSqlQuery rows(db);
    // The rowid picks the row to update, while ID is the number under which the script is kept.
    if (!rows.exec(QStringLiteral("SELECT rowid, ID, Description FROM Picture_List ORDER BY ID")))
        return fail(error, rows.lastError().text());
    QSqlQuery store(db);
    store.prepare(QStringLiteral("UPDATE Picture_List SET Picture = ? WHERE rowid = ?"));
    QSqlQuery keep(db);
    keep.prepare(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                     .arg(schema::ScriptsTable, schema::scripts::PictureId, schema::scripts::Script));
    while (rows.next()) {
        const QString name = rows.value(2).toString();
        // The description is the key into the figure catalog, so changing a description in the SQL
        // script changes which figure is drawn or stops the build.
        const aresti::Figure *figure = aresti::FigureCatalog::find(name);
        if (!figure)
            return fail(
                error,
                QStringLiteral("picture %1: no figure named \"%2\"").arg(rows.value(1).toString(), name));
        const QString script = figure->script();
        aresti::FigureScript::Figure drawn;
        QString why;
        // The text drawn here is the same text stored below, so picture and script agree.
        if (!aresti::FigureScript::read(script, &drawn, &why))
            return fail(error, QStringLiteral("figure \"%1\": %2").arg(name, why));
        const QByteArray png = aresti::ArestiRenderer::png(drawn);
        if (png.isEmpty())
            return fail(error, QStringLiteral("figure \"%1\": the picture could not be written").arg(name));
        store.addBindValue(png);
        store.addBindValue(rows.value(0));
        if (!store.exec())
            return fail(error, store.lastError().text());
        keep.addBindValue(rows.value(1));
        keep.addBindValue(script);
        if (!keep.exec())
            return fail(
                error,
                QStringLiteral("picture %1: %2").arg(rows.value(1).toString(), keep.lastError().text()));
    }

    // This comes after the loop because imported rows already bring their picture and script and
    // need no catalog lookup.
    if (!addSequences(db, error))
        return false;

    // Every step must find its picture.
    QSqlQuery orphans(db);
    if (!orphans.exec(QStringLiteral("SELECT Pattern, Step, Picture_Num FROM Pattern_List WHERE Picture_Num "
                                     "NOT IN (SELECT ID FROM Picture_List)")))
        return fail(error, orphans.lastError().text());
    // One such row is enough to fail, and only the first is named. The check covers the script's
    // own steps and the imported ones alike.
    if (orphans.next())
        return fail(error, QStringLiteral("%1, step %2: no picture number %3")
                               .arg(orphans.value(0).toString(), orphans.value(1).toString(),
                                    orphans.value(2).toString()));
    if (!db.commit())
        return fail(error, db.lastError().text());
    return true;
}
} // namespace

// Reads and splits the script before touching the output folder, so a missing or unfinished script
// changes nothing on disk.
bool StarterDatabase::build(const QString &scriptPath, const QString &output, QString *error)
{
    QFile file(scriptPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("%1: %2").arg(scriptPath, file.errorString()));
    bool complete = false;
    const QStringList statements = SqlScript::statements(QString::fromUtf8(file.readAll()), &complete);
    if (!complete)
        return fail(error, QStringLiteral("%1: the script ends inside a quote or a comment").arg(scriptPath));

    // Build beside the target and move it into place at the end, so that a
    // failed build never leaves half a database behind.
    QDir().mkpath(QFileInfo(output).absolutePath());
    const QString partial = output + QStringLiteral(".partial");
    // A file left by an interrupted run would still hold its tables and make the script's CREATE
    // statements fail.
    QFile::remove(partial);
    bool ok = false;
    {
        // The handle goes out of scope before removeDatabase, as Qt requires, and the file is
        // closed before it is renamed or deleted.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Connection);
        db.setDatabaseName(partial);
        if (!db.open())
            fail(error, QStringLiteral("%1: %2").arg(partial, db.lastError().text()));
        else
            ok = fillDatabase(db, statements, error);
        db.close();
    }
    QSqlDatabase::removeDatabase(Connection);
    if (ok) {
        // QFile::rename does not overwrite an existing file, so the old database has to go first.
        // This is reached only after a successful commit.
        QFile::remove(output);
        ok = QFile::rename(partial, output);
        if (!ok)
            fail(error, QStringLiteral("%1: cannot be replaced").arg(output));
    }
    // Also covers a failed rename, so the temporary file goes in either case.
    if (!ok)
        QFile::remove(partial);
    return ok;
}

} // namespace vantoro::tools
