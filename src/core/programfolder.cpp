#include "core/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace vantoro {

namespace {
QString g_resolved;

bool folderIsWritable(const QString &dir)
{
    // QFileInfo::isWritable() trusts the permission bits; a real probe also
    // catches read-only mounts.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".vantoro-probe-XXXXXX")));
    return probe.open();
}

bool copyTree(const QString &from, const QString &to)
{
    const QFileInfo src(from);
    if (src.isDir()) {
        if (!QDir().mkpath(to))
            return false;
        bool ok = true;
        const QDir dir(from);
        for (const QFileInfo &child : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
            ok = copyTree(child.filePath(), QDir(to).filePath(child.fileName())) && ok;
        return ok;
    }
    if (QFileInfo::exists(to))
        return true; // never replace the user's own copy
    return QFile::copy(from, to);
}
} // namespace

QString ProgramFolder::executableFolder()
{
    const QString dir = QCoreApplication::applicationDirPath();
    return dir.isEmpty() ? QDir::currentPath() : dir;
}

QString ProgramFolder::shippedFolder()
{
    const QString exeDir = executableFolder();
#ifdef VANTORO_INSTALLED_DATA
    if (!QFileInfo::exists(QDir(exeDir).filePath(QStringLiteral("Pattern List.MDB")))) {
        const QString installed =
            QDir::cleanPath(QDir(exeDir).filePath(QStringLiteral(VANTORO_INSTALLED_DATA)));
        if (QFileInfo(installed).isDir())
            return installed;
    }
#endif
    return exeDir;
}

QStringList ProgramFolder::seededEntries()
{
    return {QStringLiteral("Pattern List.MDB"), QStringLiteral("Vantoro User Manual.pdf"),
            QStringLiteral("vantoro_advert")};
}

bool ProgramFolder::seed(const QString &from, const QString &to)
{
    bool ok = true;
    for (const QString &name : seededEntries()) {
        const QString src = QDir(from).filePath(name);
        // A pattern database missing beside a converted one that was not yet
        // put in its place is a conversion cut short, finished when the
        // caller opens: a starter database must not take its name.
        const QString target = QDir(to).filePath(name);
        if (QFileInfo::exists(target + QStringLiteral(".converting")))
            continue;
        if (QFileInfo::exists(src))
            ok = copyTree(src, QDir(to).filePath(name)) && ok;
    }
    return ok;
}

QString ProgramFolder::resolve(const QString &home, const QString &exeFolder, const QString &shipped,
                               const QString &userFolder)
{
    QString folder;
    if (!home.isEmpty()) {
        folder = QDir(home).absolutePath();
    } else if (shipped == exeFolder && folderIsWritable(exeFolder)) {
        // A portable copy keeps its files beside the executable. An installed
        // program keeps the user's files apart from its own, even under a
        // prefix the user could write to.
        return exeFolder;
    } else {
        folder = userFolder;
    }
    QDir().mkpath(folder);
    // A new folder starts with the starter database and the manual, whether
    // the user or the environment chose it.
    if (QDir(folder) != QDir(shipped))
        seed(shipped, folder);
    return folder;
}

QString ProgramFolder::path()
{
    if (!g_resolved.isEmpty())
        return g_resolved;
    const QString home = qEnvironmentVariable("VANTORO_HOME");
    QString userDir;
    if (home.isEmpty()) {
        userDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (userDir.isEmpty())
            userDir = QDir::home().filePath(QStringLiteral(".vantoro"));
    }
    g_resolved = resolve(home, executableFolder(), shippedFolder(), userDir);
    return g_resolved;
}

QString ProgramFolder::file(const QString &name)
{
    return QDir(path()).filePath(name);
}

void ProgramFolder::reset()
{
    g_resolved.clear();
}

} // namespace vantoro
