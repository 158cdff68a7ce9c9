#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vantoro::shell {

/// Hands a document or a program over to the system. The program opens its
/// manual through this seam, so tests can watch what would be opened without
/// starting a viewer.
class DocumentLauncher
{
public:
    virtual ~DocumentLauncher() = default;

    /// Opens `file` with the desktop's default application for its type.
    /// A relative `file` is taken from `workingDirectory`. Returns false, with
    /// the reason in `error`, when the file is missing or nothing took it.
    virtual bool openDocument(const QString &file, const QString &parameters, const QString &workingDirectory,
                              QString *error) = 0;

    /// The desktop's answer to openDocumentLater: whether it took the
    /// document, and when not, why.
    using OpenAnswer = std::function<void(bool opened, const QString &error)>;

    /// Like openDocument, for a desktop that answers only once its opener
    /// has run: returns at once and calls `answer` exactly once, on this
    /// thread, when the answer is known, possibly before returning. The window
    /// stays responsive meanwhile. By default it asks openDocument.
    virtual void openDocumentLater(const QString &file, const QString &parameters,
                                   const QString &workingDirectory, const OpenAnswer &answer);

    /// Starts `program` with `arguments` (never through a shell) in
    /// `workingDirectory`. Returns false, with the reason in `error`, when
    /// nothing could be started.
    virtual bool startProgram(const QString &program, const QStringList &arguments,
                              const QString &workingDirectory, QString *error) = 0;

    /// The launcher the program uses: the desktop launcher unless a test has
    /// put another in its place.
    static DocumentLauncher &current();
    /// Tests: routes every launch to `launcher`; nullptr restores the desktop launcher.
    static void setCurrent(DocumentLauncher *launcher);
};

} // namespace vantoro::shell
