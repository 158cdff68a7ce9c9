#pragma once

#include "documentlauncher.h"

namespace vantoro {

/// Opens documents with the desktop's default application
/// (QDesktopServices, which runs xdg-open on Linux) and starts programs with
/// QProcess from an argument list.
class DesktopLauncher : public DocumentLauncher
{
public:
    /// Fails for a missing file; otherwise whatever the desktop services report.
    bool openDocument(const QString &file, const QString &parameters, const QString &workingDirectory,
                      QString *error) override;
    /// QProcess::startDetached with the arguments as they are.
    bool startProgram(const QString &program, const QStringList &arguments, const QString &workingDirectory,
                      QString *error) override;
};

} // namespace vantoro
