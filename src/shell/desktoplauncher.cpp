#include "shell/desktoplauncher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace vantoro::shell {

namespace {
DesktopLauncher g_desktop;

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
// The openers still running. They are never deleted while they run, so the
// program's end does not kill a viewer that xdg-open waits for; the set
// itself is never freed, so they stay reachable to the end.
QSet<QProcess *> &runningOpeners()
{
    static auto *running = new QSet<QProcess *>;
    return *running;
}
#endif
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

void DocumentLauncher::openDocumentLater(const QString &file, const QString &parameters,
                                         const QString &workingDirectory, const OpenAnswer &answer)
{
    QString error;
    const bool opened = openDocument(file, parameters, workingDirectory, &error);
    answer(opened, error);
}

void DesktopLauncher::openDocumentLater(const QString &file, const QString &parameters,
                                        const QString &workingDirectory, const OpenAnswer &answer)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QFileInfo info(QDir(workingDirectory).filePath(file));
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!info.exists() || opener.isEmpty()) {
        DocumentLauncher::openDocumentLater(file, parameters, workingDirectory, answer);
        return;
    }
    const QString path = info.absoluteFilePath();
    // Not parented and not deleted while it runs: on desktops where xdg-open
    // waits for the viewer, ending the program must leave the viewer alone.
    // Its output goes where the program's goes, never into a pipe that
    // closes with the program.
    auto *process = new QProcess;
    runningOpeners().insert(process);
    auto release = [process] {
        runningOpeners().remove(process);
        process->deleteLater();
    };
    process->setProgram(opener);
    process->setArguments({path});
    process->setWorkingDirectory(info.absolutePath());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    auto answered = std::make_shared<bool>(false);
    auto reply = [answered, answer](bool opened, const QString &error) {
        if (*answered)
            return;
        *answered = true;
        answer(opened, error);
    };
    QObject::connect(
        process, &QProcess::finished, process, [release, reply, path](int code, QProcess::ExitStatus status) {
            if (status == QProcess::NormalExit && code == 0)
                reply(true, QString());
            else
                reply(false,
                      QStringLiteral("No application is set up to open %1 (xdg-open ended with code %2)")
                          .arg(QDir::toNativeSeparators(path))
                          .arg(status == QProcess::NormalExit ? code : -1));
            release();
        });
    QObject::connect(
        process, &QProcess::errorOccurred, process, [process, release, reply](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            reply(false, QStringLiteral("Cannot start xdg-open: %1").arg(process->errorString()));
            release();
        });
    QTimer::singleShot(m_settleTime, process, [reply] { reply(true, QString()); });
    process->start();
#else
    DocumentLauncher::openDocumentLater(file, parameters, workingDirectory, answer);
#endif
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

} // namespace vantoro::shell
