#pragma once

#include "shell/documentlauncher.h"

#include <QList>

namespace vantoro::test {

/// Records what would be opened or started and answers as told.
class FakeLauncher : public shell::DocumentLauncher
{
public:
    struct Call {
        QString kind; ///< "open" or "start"
        QString file;
        QString parameters;
        QStringList arguments;
        QString workingDirectory;
    };

    bool openAnswer = true;
    bool startAnswer = false;
    QList<Call> calls;

    bool openDocument(const QString &file, const QString &parameters, const QString &workingDirectory,
                      QString *error) override
    {
        calls.append({QStringLiteral("open"), file, parameters, {}, workingDirectory});
        if (!openAnswer && error)
            *error = QStringLiteral("refused");
        return openAnswer;
    }
    bool startProgram(const QString &program, const QStringList &arguments, const QString &workingDirectory,
                      QString *error) override
    {
        calls.append({QStringLiteral("start"), program, {}, arguments, workingDirectory});
        if (!startAnswer && error)
            *error = QStringLiteral("cannot start");
        return startAnswer;
    }
};

/// Puts a launcher in place for one test.
class LauncherScope
{
public:
    explicit LauncherScope(shell::DocumentLauncher *launcher)
    {
        shell::DocumentLauncher::setCurrent(launcher);
    }
    ~LauncherScope() { shell::DocumentLauncher::setCurrent(nullptr); }
};

} // namespace vantoro::test
