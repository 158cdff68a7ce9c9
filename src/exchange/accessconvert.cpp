/*
 * Carries an Access pattern list over into a new SQLite file and swaps that file in under the same
 * name. One object does a single conversion: rows are read whole into memory, written to a
 * temporary database in one transaction, counted against memory, and only then are files beside
 * the original touched. The steps share the row tables, the file names and one report, and they
 * must run in order, since each relies on what the one before left on disk. The first failing step
 * ends the run after clearing up its own files. The column lists and page size at the end also
 * serve the reader.
 */
#include "exchange/accessconvert.h"

#include "core/settingsfile.h"
#include "exchange/exchangeio.h"
#include "patterncore/patternschema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace vantoro::exchange::access {

namespace {

// The table layout comes from the schema header; the column lists of the INSERT statements below
// have to fit it.
const QString &CreateSteps = schema::CreateStepsTable;
const QString &CreatePictures = schema::CreatePicturesTable;

/// Names that the report lists one by one; the rest are counted.
constexpr int MostSkippedListed = 20;

// On success `error` stays untouched, so in a chain joined with && the text left behind belongs to
// the statement that failed.
bool exec(QSqlQuery &q, const QString &sql, QString *error)
{
    if (q.exec(sql))
        return true;
    *error = q.lastError().text();
    return false;
}

// Call it directly after the failing system call: a later library call may overwrite errno.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

/// The conversion of one file, step by step. Each step returns false with
/// the report filled in when it fails, and undoes what it began.
class Conversion
{
public:
    Conversion(const QString &path, const FailAt &failAt) : m_files(path), m_failAt(failAt) {}

    Report run()
    {
        // The && chain stops at the first step that returns false, so a later step can rely on all
        // earlier ones having succeeded.
        if (read() && write() && check() && keepOriginal() && putInPlace())
            finish();
        return m_report;
    }

private:
    // The test for an empty function comes first because calling an empty std::function throws.
    bool injected(Step step) const { return m_failAt && m_failAt(step); }

    // Returns false so that a step can end with "return fail(...)". Counts already gathered stay
    // in the report.
    bool fail(Step step, const QString &error)
    {
        m_report.ok = false;
        m_report.failedStep = step;
        m_report.error = error;
        return false;
    }

    // SQLite's rollback journal goes too: left behind, it could be taken for the journal of the
    // next database created under this name. Files that do not exist are no error here.
    void dropTemporary() const
    {
        QFile::remove(m_files.temporary);
        QFile::remove(m_files.temporary + QStringLiteral("-journal"));
    }

    bool read()
    {
        QString error;
        const ReadStatus status =
            injected(Step::Read) ? ReadStatus::Failed : readTables(m_files.database, m_tables, &error);
        switch (status) {
        case ReadStatus::Ok:
            break;
        case ReadStatus::NoPatternTables:
            m_report.noPatternTables = true;
            return fail(Step::Read, error);
        case ReadStatus::Damaged:
            m_report.damaged = true;
            return fail(Step::Read, error);
        case ReadStatus::Failed:
            return fail(Step::Read, error.isEmpty() ? QStringLiteral("the file could not be read") : error);
        }
        // A pattern spans several rows, so distinct names are counted and rows with a null name
        // add none. Rows named A, A, B and null give 2 patterns and 4 steps.
        QSet<QString> names;
        for (const QVariantList &row : std::as_const(m_tables.steps))
            if (!row.at(0).isNull())
                names.insert(row.at(0).toString());
        m_report.patterns = int(names.size());
        m_report.steps = int(m_tables.steps.size());
        m_report.pictures = int(m_tables.pictures.size());
        return true;
    }

    bool write()
    {
        dropTemporary(); // left over from a conversion that was cut short
        QString error;
        bool ok = false;
        {
            // The inner block ends the query and the connection before dropTemporary() deletes the
            // file they work on.
            SqliteConnection target(m_files.temporary);
            QSqlDatabase db = target.db();
            QSqlQuery q(db);
            ok = db.isOpen() && exec(q, CreateSteps, &error) && exec(q, CreatePictures, &error) &&
                 exec(q, QStringLiteral("BEGIN"), &error);
            // With no open database the chain above ran no statement and `error` is still empty,
            // so the text is taken from the connection.
            if (!db.isOpen())
                error = db.lastError().text();
            // All rows go into one transaction, which spares SQLite a commit for each row.
            ok = ok && insertSteps(db, &error) && insertPictures(db, &error);
            if (ok && injected(Step::Write)) {
                error = QStringLiteral("stopped on purpose");
                ok = false;
            }
            if (ok)
                ok = exec(q, QStringLiteral("COMMIT"), &error);
            // The result is ignored, since the whole file is deleted just below.
            if (!ok)
                q.exec(QStringLiteral("ROLLBACK"));
        }
        if (!ok) {
            dropTemporary();
            return fail(Step::Write, error);
        }
        return true;
    }

    bool insertSteps(QSqlDatabase &db, QString *error)
    {
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO Pattern_List (Pattern, Step, Duration, Text_Spoken, "
                                      "Picture_Num, Start_Sec, Var_Start_Sec) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (const QVariantList &row : std::as_const(m_tables.steps)) {
            // Values are bound by position: the order of stepColumns() must equal the column order
            // in the INSERT. A null stays null.
            for (int i = 0; i < row.size(); ++i)
                insert.bindValue(i, row.at(i));
            if (!insert.exec()) {
                *error = insert.lastError().text();
                return false;
            }
        }
        return true;
    }

    bool insertPictures(QSqlDatabase &db, QString *error)
    {
        QSqlQuery insert(db);
        insert.prepare(
            QStringLiteral("INSERT INTO Picture_List (ID, Description, Picture) VALUES (?, ?, ?)"));
        // Counts the pictures beyond the listed ones. With 23 such pictures, 20 get a line of
        // their own and a last line says "3 more such pictures".
        int unlisted = 0;
        for (const QVariantList &row : std::as_const(m_tables.pictures)) {
            QVariant picture = row.at(2);
            if (!picture.isNull()) {
                bool unwrapped = false;
                const QByteArray stored = picture.toByteArray();
                picture = unwrapPicture(stored, &unwrapped);
                m_report.unwrapped += unwrapped ? 1 : 0;
                // The size test keeps the two-byte read inside the data. The picture is still
                // inserted; only a note is added to the report.
                if (!unwrapped && stored.size() >= 2 &&
                    qFromLittleEndian<quint16>(stored.constData()) == 0x1C15) {
                    if (m_report.skipped.size() < MostSkippedListed)
                        m_report.skipped << QStringLiteral("picture %1 holds an OLE object without an image "
                                                           "file; its bytes were copied as they are")
                                                .arg(row.at(0).toString().left(40));
                    else
                        ++unlisted;
                }
            }
            insert.bindValue(0, row.at(0));
            insert.bindValue(1, row.at(1));
            insert.bindValue(2, picture);
            if (!insert.exec()) {
                *error = insert.lastError().text();
                return false;
            }
        }
        if (unlisted > 0)
            m_report.skipped << QStringLiteral("%1 more such pictures").arg(unlisted);
        return true;
    }

    // The file is opened afresh and read-only, so what is checked is what was committed, and the
    // check cannot alter it.
    bool check()
    {
        QString error;
        {
            SqliteConnection check(m_files.temporary, QStringLiteral("QSQLITE_OPEN_READONLY"));
            QSqlDatabase db = check.db();
            QSqlQuery q(db);
            // A query that fails gives -1, which no list size equals, so it is reported as missing
            // rows.
            const auto count = [&](const QString &table) {
                return q.exec(QStringLiteral("SELECT count(*) FROM ") + table) && q.next()
                           ? q.value(0).toLongLong()
                           : -1;
            };
            if (injected(Step::Check))
                error = QStringLiteral("stopped on purpose");
            else if (count(QStringLiteral("Pattern_List")) != m_tables.steps.size() ||
                     count(QStringLiteral("Picture_List")) != m_tables.pictures.size())
                error = QStringLiteral("the new database does not hold every row");
            else if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next() ||
                     q.value(0).toString() != QLatin1String("ok"))
                error = QStringLiteral("the new database is damaged");
        }
        if (!error.isEmpty()) {
            dropTemporary();
            return fail(Step::Check, error);
        }
        return true;
    }

    /// The original gets its kept name as a second name, so it is under
    /// both until the new database replaces it; the journal names it first,
    /// for a conversion that is cut short from here on.
    bool keepOriginal()
    {
        // The name is chosen before anything is created, and it goes into the journal before the
        // file gets it. In the other order, a cut between the two would leave a second file that
        // no record names.
        const QFileInfo info(m_files.database);
        m_report.originalName = keptName(m_files.database);
        const QString kept = info.absoluteDir().filePath(m_report.originalName);
        // Used while the original still has its own name, so removing the journal and the
        // temporary file is enough. The name is cleared because the report must not point to a
        // kept file.
        const auto undo = [&](const QString &error) {
            QFile::remove(m_files.journal);
            dropTemporary();
            m_report.originalName.clear();
            return fail(Step::KeepOriginal, error);
        };
        if (injected(Step::KeepOriginal))
            return undo(QStringLiteral("\"%1\" could not be renamed").arg(info.fileName()));
        QString error;
        if (!settingsfile::writeFile(m_files.journal, m_report.originalName.toUtf8() + '\n', &error))
            return undo(QStringLiteral("the conversion's journal could not be written (%1)").arg(error));
        if (injected(Step::KeepOriginal))
            return undo(QStringLiteral("\"%1\" could not be renamed").arg(info.fileName()));
        // A hard link adds a name to the same file without copying data, and renaming over the
        // first name later leaves the contents reachable under this one.
        if (::link(QFile::encodeName(m_files.database).constData(), QFile::encodeName(kept).constData()) !=
            0) {
            // A folder that takes no second names gets a copy, written whole
            // before it appears under its name.
            QByteArray original;
            // 1 << 31 does not fit a 32-bit int, hence the qint64. The original is held in memory
            // as a whole here.
            const QString readError = readWholeFile(m_files.database, qint64(1) << 31, original);
            if (!readError.isEmpty())
                return undo(QStringLiteral("\"%1\": %2").arg(info.fileName(), readError));
            if (!settingsfile::writeFile(kept, original, &error))
                return undo(QStringLiteral("the original could not be kept as \"%1\" (%2)")
                                .arg(m_report.originalName, error));
        }
        // Set only once the second name exists; putInPlace() removes this file when the rename
        // fails.
        m_kept = kept;
        return true;
    }

    bool putInPlace()
    {
        const QString name = QFileInfo(m_files.database).fileName();
        const bool stopped = injected(Step::PutInPlace);
        // rename() replaces the original in one step: there is no moment
        // without a file of this name.
        if (stopped || std::rename(QFile::encodeName(m_files.temporary).constData(),
                                   QFile::encodeName(m_files.database).constData()) != 0) {
            // The reason is fetched before the removals below, which may change errno.
            const QString why = stopped ? QStringLiteral("stopped on purpose") : systemError();
            // The database name still holds the original, so only the extra name or copy goes. The
            // journal is removed after it, so that a cut between the two still leaves a record of
            // the name.
            QFile::remove(m_kept);
            QFile::remove(m_files.journal);
            dropTemporary();
            m_report.originalName.clear();
            return fail(Step::PutInPlace,
                        QStringLiteral("the new file could not be renamed to \"%1\" (%2)").arg(name, why));
        }
        return true;
    }

    void finish()
    {
        // The conversion is done; a journal that cannot be removed is found
        // and removed at the next start.
        if (!injected(Step::Finish))
            QFile::remove(m_files.journal);
        // The report becomes ok only here, after the new file has taken the name.
        m_report.ok = true;
    }

    WorkFiles m_files;
    // Held by reference, not copied: the function must outlive this object. convert() meets this
    // by using the object within one expression.
    const FailAt &m_failAt;
    // Kept until check() has compared its row counts with the new database.
    Tables m_tables;
    QString m_kept;
    Report m_report;
};

} // namespace

// The reader fills each row in this order, read() takes the pattern name from position 0, and
// insertSteps() binds by position. A change here needs the same change in those places.
QStringList stepColumns()
{
    return {QStringLiteral("Pattern"),      QStringLiteral("Step"),        QStringLiteral("Duration"),
            QStringLiteral("Text_Spoken"),  QStringLiteral("Picture_Num"), QStringLiteral("Start_Sec"),
            QStringLiteral("Var_Start_Sec")};
}

// insertPictures() relies on these positions: 0 for the ID named in messages, 2 for the bytes to
// unwrap.
QStringList pictureColumns()
{
    return {QStringLiteral("ID"), QStringLiteral("Description"), QStringLiteral("Picture")};
}

// The reader divides the file size by this, so 0 has to be ruled out first. With 4096, a file of
// 10000 bytes leaves a remainder of 1808 and counts as cut short.
int pageSize(const QByteArray &header)
{
    switch (detectHeader(header)) {
    case Format::Jet3:
        return 2048;
    case Format::Jet4:
    case Format::Ace:
        return 4096;
    case Format::None:
        break;
    }
    return 0;
}

Report convert(const QString &path, const FailAt &failAt)
{
    return Conversion(path, failAt).run();
}

} // namespace vantoro::exchange::access
