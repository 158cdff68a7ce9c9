#include "exchange/accessconversion.h"

#include "exchange/exchangeio.h"
#include "patterncore/patternschema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QtEndian>

#include <cstdio>
#include <sys/stat.h>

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

} // namespace

Format detect(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Format::None;
    return detectHeader(f.read(0x18));
}

Format detectHeader(const QByteArray &head)
{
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

bool canRead()
{
#ifdef VANTORO_HAVE_ACCESS_READER
    return true;
#else
    return false;
#endif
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
    case Step::Finish:
        return QStringLiteral("clearing up");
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

QByteArray Report::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("ok"), ok);
    o.insert(QStringLiteral("noPatternTables"), noPatternTables);
    o.insert(QStringLiteral("damaged"), damaged);
    o.insert(QStringLiteral("failedStep"), int(failedStep));
    o.insert(QStringLiteral("error"), error);
    o.insert(QStringLiteral("originalName"), originalName);
    o.insert(QStringLiteral("patterns"), patterns);
    o.insert(QStringLiteral("steps"), steps);
    o.insert(QStringLiteral("pictures"), pictures);
    o.insert(QStringLiteral("unwrapped"), unwrapped);
    o.insert(QStringLiteral("skipped"), QJsonArray::fromStringList(skipped));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

bool Report::fromJson(const QByteArray &json, Report *out)
{
    QJsonParseError parsed;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parsed);
    if (parsed.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    const int step = o.value(QStringLiteral("failedStep")).toInt(-1);
    if (!o.value(QStringLiteral("ok")).isBool() || step < int(Step::Read) || step > int(Step::Finish))
        return false;
    Report r;
    r.ok = o.value(QStringLiteral("ok")).toBool();
    r.noPatternTables = o.value(QStringLiteral("noPatternTables")).toBool();
    r.damaged = o.value(QStringLiteral("damaged")).toBool();
    r.failedStep = Step(step);
    r.error = o.value(QStringLiteral("error")).toString();
    r.originalName = o.value(QStringLiteral("originalName")).toString();
    r.patterns = o.value(QStringLiteral("patterns")).toInt();
    r.steps = o.value(QStringLiteral("steps")).toInt();
    r.pictures = o.value(QStringLiteral("pictures")).toInt();
    r.unwrapped = o.value(QStringLiteral("unwrapped")).toInt();
    const QJsonArray skipped = o.value(QStringLiteral("skipped")).toArray();
    for (qsizetype i = 0; i < skipped.size(); ++i)
        r.skipped << skipped.at(i).toString();
    *out = r;
    return true;
}

WorkFiles::WorkFiles(const QString &path)
    : database(QFileInfo(path).absoluteFilePath()), temporary(database + QStringLiteral(".converting")),
      journal(database + QStringLiteral(".conversion")), lock(database + QStringLiteral(".lock"))
{
}

bool looksConverted(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

namespace {

/// A converted database that was written whole: both tables are there.
bool isCompleteDatabase(const QString &path)
{
    if (!looksConverted(path) || QFileInfo::exists(path + QStringLiteral("-journal")))
        return false;
    SqliteConnection connection(path, QStringLiteral("QSQLITE_OPEN_READONLY"));
    QSqlQuery q(connection.db());
    return q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                 "('Pattern_List', 'Picture_List')")) &&
           q.next() && q.value(0).toInt() == 2;
}

/// The two names lead to the same file, or to two files with the same bytes.
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {
    };
    struct stat sb {
    };
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino)
        return true;
    if (sa.st_size != sb.st_size)
        return false;
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    while (!fa.atEnd()) {
        const QByteArray chunk = fa.read(1 << 20);
        if (chunk.isEmpty() || chunk != fb.read(chunk.size()))
            return false;
    }
    return fb.atEnd();
}

bool renameOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

/// The kept name the journal records; only a plain file name counts.
QString journalledName(const WorkFiles &files)
{
    QByteArray bytes;
    if (!readWholeFile(files.journal, 4096, bytes).isEmpty())
        return QString();
    const QString name = QString::fromUtf8(bytes).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QString();
    return name;
}

/// The Access original that an older conversion renamed before it was cut
/// short: the newest file with a kept name that is an Access file.
QString newestKeptOriginal(const QString &path)
{
    const QFileInfo info(path);
    const QString pattern = info.completeBaseName() + QStringLiteral(" (Access*)") +
                            (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
    QFileInfo newest;
    for (const QFileInfo &candidate : info.absoluteDir().entryInfoList({pattern}, QDir::Files)) {
        if (detect(candidate.filePath()) == Format::None)
            continue;
        if (!newest.exists() || candidate.lastModified() > newest.lastModified())
            newest = candidate;
    }
    return newest.exists() ? newest.fileName() : QString();
}

} // namespace

Recovery recover(const QString &path)
{
    const WorkFiles files(path);
    const QString temporaryJournal = files.temporary + QStringLiteral("-journal");
    const bool hasJournal = QFileInfo::exists(files.journal);
    const bool hasTemporary = QFileInfo::exists(files.temporary) || QFileInfo::exists(temporaryJournal);
    Recovery result;
    if (!hasJournal && !hasTemporary)
        return result;

    const QDir dir = QFileInfo(files.database).absoluteDir();
    const QString keptName = hasJournal ? journalledName(files) : QString();
    const QString kept = keptName.isEmpty() ? QString() : dir.filePath(keptName);
    const bool keptExists = !kept.isEmpty() && QFileInfo::exists(kept);
    const auto tidy = [&] {
        QFile::remove(files.temporary);
        QFile::remove(temporaryJournal);
        QFile::remove(files.journal);
    };
    const auto finished = [&](const QString &original) {
        tidy();
        result.outcome = Recovery::Outcome::Finished;
        result.originalName = original;
        return result;
    };
    const auto undone = [&] {
        tidy();
        result.outcome = Recovery::Outcome::Undone;
        return result;
    };
    const auto failed = [&](const QString &error) {
        result.outcome = Recovery::Outcome::Failed;
        result.error = error;
        return result;
    };

    if (looksConverted(files.database)) // only the clearing up was left
        return finished(keptExists ? keptName : QString());

    if (QFileInfo::exists(files.database)) {
        // Still the original. The new database was checked before the
        // journal was written, so with the original kept it can go in.
        const bool originalKept = keptExists && sameFile(kept, files.database);
        if (hasJournal && originalKept && isCompleteDatabase(files.temporary)) {
            if (!renameOver(files.temporary, files.database))
                return failed(QStringLiteral("the new pattern database could not be put in its place"));
            return finished(keptName);
        }
        if (originalKept && QFileInfo(kept) != QFileInfo(files.database))
            QFile::remove(kept); // the second name of the original, or a copy of it
        return undone();
    }

    // No pattern database at all: an older conversion renamed the original
    // and was cut short before the new file took its name.
    if (isCompleteDatabase(files.temporary)) {
        if (!renameOver(files.temporary, files.database))
            return failed(QStringLiteral("the new pattern database could not be put in its place"));
        return finished(keptExists ? keptName : newestKeptOriginal(files.database));
    }
    const QString original = keptExists && detect(kept) != Format::None ? keptName : newestKeptOriginal(path);
    if (original.isEmpty())
        return failed(QStringLiteral("neither the new pattern database nor the Access original was found"));
    if (!renameOver(dir.filePath(original), files.database))
        return failed(QStringLiteral("\"%1\" could not be renamed back").arg(original));
    return undone();
}

} // namespace vantoro::exchange::access
