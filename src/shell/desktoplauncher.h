#pragma once

#include "shell/documentlauncher.h"

#include <chrono>

namespace vantoro::shell {

/// Opens documents with the desktop's default application
/// (QDesktopServices, or xdg-open on Linux) and starts programs with QProcess
/// from an argument list.
class DesktopLauncher : public DocumentLauncher
{
public:
    /// `settleTime`: how long xdg-open may run before a viewer counts as
    /// started (see openDocumentLater).
    explicit DesktopLauncher(std::chrono::milliseconds settleTime = std::chrono::seconds(10))
        : m_settleTime(settleTime)
    {
    }

    /// Fails for a missing file; otherwise whatever the desktop services report.
    bool openDocument(const QString &file, const QString &parameters, const QString &workingDirectory,
                      QString *error) override;
    /// On Linux runs xdg-open and waits for its exit code without blocking:
    /// starting it says nothing, as it fails only afterwards (code 3 when the
    /// desktop has no application for the type). An exit code of 0 is taken,
    /// any other refuses; an xdg-open still running after the settle time is
    /// running the viewer it started (on some desktops it waits for the
    /// viewer to close) and counts as taken. Elsewhere the desktop services
    /// answer at once.
    void openDocumentLater(const QString &file, const QString &parameters, const QString &workingDirectory,
                           const OpenAnswer &answer) override;
    /// QProcess::startDetached with the arguments as they are.
    bool startProgram(const QString &program, const QStringList &arguments, const QString &workingDirectory,
                      QString *error) override;

private:
    std::chrono::milliseconds m_settleTime;
};

} // namespace vantoro::shell
