#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace vantoro::shell {

class DocumentLauncher;

/// Which characters separate folders in a command text.
enum class PathStyle {
    Posix,   ///< "/" only
    Windows, ///< "\" and "/"; "C:\" and "\" keep their separator as a root
#ifdef Q_OS_WIN
    Native = Windows,
#else
    Native = Posix,
#endif
};

/// A command text taken apart into what to open, its parameters and the
/// folder to run it in.
struct DocumentCommand {
    bool valid = false;       ///< false when the text cannot be taken apart (see error)
    QString error;            ///< why the text cannot be taken apart
    QString commandText;      ///< the text after a leading quoted part lost its two quotes
    QString file;             ///< the document or program
    QString parameters;       ///< what follows it, leading blanks removed
    QString workingDirectory; ///< given by the caller, or the file's folder
};

/// Takes a command text apart:
/// - a text that starts with a double quote: the quoted part is the file and
///   the rest the parameters (a quote that is never closed makes the whole
///   text, quote included, the file);
/// - otherwise the file ends at the first blank after the first "." (an
///   unquoted text without any "." is refused);
/// - the working directory, unless given, is the file's folder (a root keeps
///   its separator), or the current directory when the file names no folder.
/// Positions in the text are 16-bit numbers, so a text of 32767 characters
/// or more is refused.
DocumentCommand splitDocumentCommand(const QString &commandText,
                                     const std::optional<QString> &workingDirectory = std::nullopt,
                                     PathStyle style = PathStyle::Native);

/// What became of an OpenDocument call.
struct OpenDocumentResult {
    enum class Status {
        Opened,         ///< the desktop took the document
        ProgramStarted, ///< the desktop refused it, but it started as a program
        Failed,         ///< nothing was opened or started
    };
    Status status = Status::Failed;
    QString error; ///< with Failed: why
    /// True when something was opened or started.
    bool ok() const { return status != Status::Failed; }
};

/// Opens the document or program named by `commandText` through `launcher`:
/// first as a document with the desktop's default application; when that is
/// refused, by starting the file as a program with the parameters as its
/// arguments (split like a command line, never handed to a shell).
OpenDocumentResult OpenDocument(const QString &commandText, DocumentLauncher &launcher,
                                const std::optional<QString> &workingDirectory = std::nullopt);

/// The same through the program's current launcher.
OpenDocumentResult OpenDocument(const QString &commandText,
                                const std::optional<QString> &workingDirectory = std::nullopt);

/// OpenDocument for a desktop that answers late: returns at once and calls
/// `done` once, on this thread, when the desktop has taken or refused the
/// document (then the program start has been tried as well). `launcher` must
/// outlive that call.
void OpenDocumentLater(const QString &commandText, DocumentLauncher &launcher,
                       const std::function<void(const OpenDocumentResult &)> &done,
                       const std::optional<QString> &workingDirectory = std::nullopt);

} // namespace vantoro::shell
