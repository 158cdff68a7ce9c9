#include "desktoplauncher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace vantoro {

namespace {
DesktopLauncher g_desktop;
DocumentLauncher *g_current = nullptr;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}
} // namespace

DocumentLauncher &DocumentLauncher::current()
{
    return g_current ? *g_current : g_desktop;
}

void DocumentLauncher::setCurrent(DocumentLauncher *launcher)
{
    g_current = launcher;
}

bool DesktopLauncher::openDocument(const QString &file, const QString &parameters,
                                   const QString &workingDirectory, QString *error)
{
    Q_UNUSED(parameters) // a document has nothing to take them
    const QFileInfo info(QDir(workingDirectory).filePath(file));
    // The desktop services only start the opener and cannot see it fail on a
    // missing file, so look first.
    if (!info.exists()) {
        setError(error, QStringLiteral("File not found: %1").arg(QDir::toNativeSeparators(info.filePath())));
        return false;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()))) {
        setError(error, QStringLiteral("No application is set up to open %1")
                            .arg(QDir::toNativeSeparators(info.absoluteFilePath())));
        return false;
    }
    return true;
}

bool DesktopLauncher::startProgram(const QString &program, const QStringList &arguments,
                                   const QString &workingDirectory, QString *error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    if (!process.startDetached()) {
        setError(error, QStringLiteral("Cannot start %1: %2").arg(program, process.errorString()));
        return false;
    }
    return true;
}

} // namespace vantoro
