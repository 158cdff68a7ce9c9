#include "shell/opendocument.h"

#include "shell/documentlauncher.h"

#include <QDir>
#include <QProcess>
#include <limits>

namespace vantoro::shell {

namespace {
// Positions in a command text are 16-bit numbers.
constexpr qsizetype MaxPosition = std::numeric_limits<qint16>::max();

bool isSeparator(QChar c, PathStyle style)
{
    return c == QLatin1Char('/') || (style == PathStyle::Windows && c == QLatin1Char('\\'));
}

QString currentDirectory(PathStyle style)
{
    QString dir = QDir::currentPath();
    if (style == PathStyle::Windows)
        dir.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return dir;
}

DocumentCommand refused(const QString &text, const QString &why)
{
    DocumentCommand c;
    c.commandText = text;
    c.error = why;
    return c;
}
} // namespace

DocumentCommand splitDocumentCommand(const QString &commandText,
                                     const std::optional<QString> &workingDirectory, PathStyle style)
{
    QString text = commandText;
    if (text.size() >= MaxPosition)
        return refused(text, QStringLiteral("Overflow: the command text is too long"));

    // Positions below are 0-based; `split` is where the parameters begin.
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    qsizetype split = -1;
    if (text.startsWith(QLatin1Char('"'))) {
        const qsizetype close = text.indexOf(QLatin1Char('"'), 1);
        if (close >= 0) {
            text = text.mid(1, close - 1) + text.mid(close + 1);
            split = close - 1;
        }
    } else {
        // Without a "." there is nothing to tell the file from its parameters.
        if (dot < 0)
            return refused(text, QStringLiteral("Invalid procedure call or argument: no file name in \"%1\"")
                                     .arg(commandText));
        split = text.indexOf(QLatin1Char(' '), dot);
    }
    if (split < 0)
        split = text.size();

    DocumentCommand c;
    c.valid = true;
    c.commandText = text;
    c.file = text.left(split);
    qsizetype from = split;
    while (from < text.size() && text.at(from) == QLatin1Char(' '))
        ++from;
    c.parameters = text.mid(from);

    if (workingDirectory) {
        c.workingDirectory = *workingDirectory;
    } else {
        qsizetype sep = split - 1;
        while (sep >= 0 && !isSeparator(text.at(sep), style))
            --sep;
        if (sep < 0)
            c.workingDirectory = currentDirectory(style);
        else if (sep == 0 || text.at(sep - 1) == QLatin1Char(':'))
            c.workingDirectory = text.left(sep + 1); // a root keeps its separator
        else
            c.workingDirectory = text.left(sep);
    }
    return c;
}

namespace {
// What follows the desktop's answer: when it refused, perhaps the file is a
// program. Its parameters become an argument list, so nothing in them reaches
// a shell.
OpenDocumentResult afterDesktopAnswer(const DocumentCommand &c, DocumentLauncher &launcher, bool opened,
                                      const QString &openError)
{
    OpenDocumentResult result;
    if (opened) {
        result.status = OpenDocumentResult::Status::Opened;
        return result;
    }
    QString startError;
    if (launcher.startProgram(c.file, QProcess::splitCommand(c.parameters), c.workingDirectory,
                              &startError)) {
        result.status = OpenDocumentResult::Status::ProgramStarted;
        return result;
    }
    result.error = openError.isEmpty() ? startError : openError;
    return result;
}

OpenDocumentResult refusedCommand(const DocumentCommand &c)
{
    OpenDocumentResult result;
    result.error = c.error;
    return result;
}
} // namespace

OpenDocumentResult OpenDocument(const QString &commandText, DocumentLauncher &launcher,
                                const std::optional<QString> &workingDirectory)
{
    const DocumentCommand c = splitDocumentCommand(commandText, workingDirectory);
    if (!c.valid)
        return refusedCommand(c);
    QString openError;
    const bool opened = launcher.openDocument(c.file, c.parameters, c.workingDirectory, &openError);
    return afterDesktopAnswer(c, launcher, opened, openError);
}

void OpenDocumentLater(const QString &commandText, DocumentLauncher &launcher,
                       const std::function<void(const OpenDocumentResult &)> &done,
                       const std::optional<QString> &workingDirectory)
{
    const DocumentCommand c = splitDocumentCommand(commandText, workingDirectory);
    if (!c.valid) {
        done(refusedCommand(c));
        return;
    }
    launcher.openDocumentLater(c.file, c.parameters, c.workingDirectory,
                               [c, &launcher, done](bool opened, const QString &openError) {
                                   done(afterDesktopAnswer(c, launcher, opened, openError));
                               });
}

OpenDocumentResult OpenDocument(const QString &commandText, const std::optional<QString> &workingDirectory)
{
    return OpenDocument(commandText, DocumentLauncher::current(), workingDirectory);
}

} // namespace vantoro::shell
