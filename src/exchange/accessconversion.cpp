#include "exchange/accessconversion.h"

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

namespace vantoro::exchange::access {

namespace {

quint16 u16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 u32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

bool isImage(const QByteArray &b)
{
    return b.startsWith("BM") || b.startsWith("\x89PNG\r\n\x1a\n") || b.startsWith("\xFF\xD8\xFF") ||
           b.startsWith("GIF87a") || b.startsWith("GIF89a");
}

/// A bitmap file names its own length; anything after it is not part of it.
QByteArray trimmedImage(const QByteArray &b)
{
    if (b.startsWith("BM") && b.size() >= 6) {
        const quint32 size = u32(b, 2);
        if (size >= 26 && size <= quint32(b.size()))
            return b.left(size);
    }
    return b;
}

const QString &CreateSteps = schema::CreateStepsTable;
const QString &CreatePictures = schema::CreatePicturesTable;

bool exec(QSqlQuery &q, const QString &sql, QString *error)
{
    if (q.exec(sql))
        return true;
    *error = q.lastError().text();
    return false;
}

} // namespace

Format detect(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Format::None;
    const QByteArray head = f.read(0x18);
    if (head.size() < 0x18 || u32(head, 0) != 0x100)
        return Format::None;
    const QByteArray engine = head.mid(4, 16);
    const quint8 version = quint8(head.at(0x14));
    if (engine == QByteArray("Standard Jet DB\0", 16))
        return version == 0 ? Format::Jet3 : version == 1 ? Format::Jet4 : Format::None;
    if (engine == QByteArray("Standard ACE DB\0", 16))
        return version >= 2 ? Format::Ace : Format::None;
    return Format::None;
}

QString formatName(Format format)
{
    switch (format) {
    case Format::Jet3:
        return QStringLiteral("Access 97 (Jet 3)");
    case Format::Jet4:
        return QStringLiteral("Access 2000-2003 (Jet 4)");
    case Format::Ace:
        return QStringLiteral("Access 2007 or later (ACE)");
    case Format::None:
        break;
    }
    return QString();
}

QStringList stepColumns()
{
    return {QStringLiteral("Pattern"),      QStringLiteral("Step"),        QStringLiteral("Duration"),
            QStringLiteral("Text_Spoken"),  QStringLiteral("Picture_Num"), QStringLiteral("Start_Sec"),
            QStringLiteral("Var_Start_Sec")};
}

QStringList pictureColumns()
{
    return {QStringLiteral("ID"), QStringLiteral("Description"), QStringLiteral("Picture")};
}

QByteArray unwrapPicture(const QByteArray &bytes, bool *unwrapped)
{
    *unwrapped = false;
    // An OLE object as Access stores it: a header (signature 0x1C15 and its
    // size), then an OLE 1.0 stream: version, format 2 (embedded), class,
    // topic and item names, and the native data, which for a bitmap image
    // is the bitmap file itself.
    if (bytes.size() < 4 || u16(bytes, 0) != 0x1C15)
        return bytes;
    qsizetype at = u16(bytes, 2);
    const auto lengthPrefixed = [&](QByteArray *out) {
        if (at + 4 > bytes.size())
            return false;
        const quint32 n = u32(bytes, at);
        at += 4;
        if (n > quint32(bytes.size() - at))
            return false;
        if (out)
            *out = bytes.mid(at, n);
        at += n;
        return true;
    };
    if (at + 8 > bytes.size() || u32(bytes, at + 4) != 2)
        return bytes;
    at += 8;
    if (!lengthPrefixed(nullptr) || !lengthPrefixed(nullptr) || !lengthPrefixed(nullptr))
        return bytes;
    QByteArray native;
    if (!lengthPrefixed(&native) || !isImage(native))
        return bytes;
    *unwrapped = true;
    return trimmedImage(native);
}

QString stepName(Step step)
{
    switch (step) {
    case Step::Read:
        return QStringLiteral("reading the Access file");
    case Step::Write:
        return QStringLiteral("writing the new pattern database");
    case Step::Check:
        return QStringLiteral("checking the new pattern database");
    case Step::KeepOriginal:
        return QStringLiteral("renaming the original");
    case Step::PutInPlace:
        return QStringLiteral("putting the new pattern database in its place");
    }
    return QString();
}

QString keptName(const QString &path)
{
    const QFileInfo info(path);
    const QDir dir = info.absoluteDir();
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString name = base + QStringLiteral(" (Access)") + suffix;
    for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n)
        name = base + QStringLiteral(" (Access %1)").arg(n) + suffix;
    return name;
}

Report convert(const QString &path, const FailAt &failAt)
{
    Report report;
    const auto failed = [&](Step step, const QString &error) {
        report.ok = false;
        report.failedStep = step;
        report.error = error;
        return report;
    };
    const auto injected = [&](Step step) { return failAt && failAt(step); };

    Tables tables;
    QString error;
    const ReadStatus read = injected(Step::Read) ? ReadStatus::Failed : readTables(path, tables, &error);
    if (read == ReadStatus::NoPatternTables) {
        report.noPatternTables = true;
        return failed(Step::Read, error);
    }
    if (read != ReadStatus::Ok)
        return failed(Step::Read, error.isEmpty() ? QStringLiteral("the file could not be read") : error);

    QSet<QString> names;
    for (const QVariantList &row : std::as_const(tables.steps))
        if (!row.at(0).isNull())
            names.insert(row.at(0).toString());
    report.patterns = int(names.size());
    report.steps = int(tables.steps.size());
    report.pictures = int(tables.pictures.size());

    const QFileInfo info(path);
    const QString temporary = info.absoluteDir().filePath(info.fileName() + QStringLiteral(".converting"));
    QFile::remove(temporary); // left over from a conversion that was cut short
    const auto dropTemporary = [&] { QFile::remove(temporary); };

    // Write.
    {
        SqliteConnection target(temporary);
        QSqlDatabase db = target.db();
        QSqlQuery q(db);
        bool ok = db.isOpen() && exec(q, CreateSteps, &error) && exec(q, CreatePictures, &error) &&
                  exec(q, QStringLiteral("BEGIN"), &error);
        if (!db.isOpen())
            error = db.lastError().text();
        if (ok) {
            QSqlQuery insert(db);
            insert.prepare(
                QStringLiteral("INSERT INTO Pattern_List (Pattern, Step, Duration, Text_Spoken, "
                               "Picture_Num, Start_Sec, Var_Start_Sec) VALUES (?, ?, ?, ?, ?, ?, ?)"));
            for (const QVariantList &row : std::as_const(tables.steps)) {
                for (int i = 0; i < row.size(); ++i)
                    insert.bindValue(i, row.at(i));
                if (!insert.exec()) {
                    error = insert.lastError().text();
                    ok = false;
                    break;
                }
            }
        }
        if (ok) {
            QSqlQuery insert(db);
            insert.prepare(
                QStringLiteral("INSERT INTO Picture_List (ID, Description, Picture) VALUES (?, ?, ?)"));
            for (const QVariantList &row : std::as_const(tables.pictures)) {
                QVariant picture = row.at(2);
                if (!picture.isNull()) {
                    bool unwrapped = false;
                    const QByteArray stored = picture.toByteArray();
                    picture = unwrapPicture(stored, &unwrapped);
                    report.unwrapped += unwrapped ? 1 : 0;
                    if (!unwrapped && stored.size() >= 2 && u16(stored, 0) == 0x1C15)
                        report.skipped
                            << QStringLiteral("picture %1 holds an OLE object without an image file; "
                                              "its bytes were copied as they are")
                                   .arg(row.at(0).toString());
                }
                insert.bindValue(0, row.at(0));
                insert.bindValue(1, row.at(1));
                insert.bindValue(2, picture);
                if (!insert.exec()) {
                    error = insert.lastError().text();
                    ok = false;
                    break;
                }
            }
        }
        if (ok && injected(Step::Write)) {
            error = QStringLiteral("stopped on purpose");
            ok = false;
        }
        if (ok)
            ok = exec(q, QStringLiteral("COMMIT"), &error);
        if (!ok) {
            q.exec(QStringLiteral("ROLLBACK"));
            q.finish();
            db.close();
            dropTemporary();
            return failed(Step::Write, error);
        }
    }

    // Check.
    {
        SqliteConnection check(temporary);
        QSqlDatabase db = check.db();
        QSqlQuery q(db);
        const auto count = [&](const QString &table) {
            return q.exec(QStringLiteral("SELECT count(*) FROM ") + table) && q.next()
                       ? q.value(0).toLongLong()
                       : -1;
        };
        if (injected(Step::Check))
            error = QStringLiteral("stopped on purpose");
        else if (count(QStringLiteral("Pattern_List")) != tables.steps.size() ||
                 count(QStringLiteral("Picture_List")) != tables.pictures.size())
            error = QStringLiteral("the new database does not hold every row");
        else if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next() ||
                 q.value(0).toString() != QLatin1String("ok"))
            error = QStringLiteral("the new database is damaged");
        q.finish();
        db.close();
    }
    if (!error.isEmpty()) {
        dropTemporary();
        return failed(Step::Check, error);
    }

    // Keep the original under its new name, then put the new file in its place.
    report.originalName = keptName(path);
    const QString kept = info.absoluteDir().filePath(report.originalName);
    if (injected(Step::KeepOriginal) || !QFile::rename(path, kept)) {
        dropTemporary();
        report.originalName.clear();
        return failed(Step::KeepOriginal, QStringLiteral("\"%1\" could not be renamed").arg(info.fileName()));
    }
    if (injected(Step::PutInPlace) || !QFile::rename(temporary, path)) {
        QFile::rename(kept, path);
        dropTemporary();
        report.originalName.clear();
        return failed(Step::PutInPlace,
                      QStringLiteral("the new file could not be renamed to \"%1\"").arg(info.fileName()));
    }
    report.ok = true;
    return report;
}

} // namespace vantoro::exchange::access
