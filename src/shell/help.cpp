#include "shell/help.h"

#include "core/programfolder.h"
#include "manualviewer/manualviewer.h"
#include "shell/documentlauncher.h"
#include "shell/opendocument.h"
#include "winsvc/messagebox.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

using namespace vantoro::core;
using namespace vantoro::manualviewer;
using namespace vantoro::winsvc;

namespace vantoro::shell {

QString manualFileName()
{
    return QStringLiteral("Vantoro User Manual.pdf");
}

namespace {

QString manualFailureText(const QString &manual, const QString &reason)
{
    if (!QFileInfo::exists(manual))
        return QStringLiteral("Vantoro User Manual File Was Not Found");
    // The file is there but damaged, empty or unreadable: saying it was not
    // found would send the user looking for a file that is in its place.
    QString text =
        QStringLiteral("The user manual \"%1\" could not be read.").arg(QDir::toNativeSeparators(manual));
    if (!reason.isEmpty())
        text += QLatin1Char(' ') + reason;
    return text;
}

} // namespace

void showHelp(QWidget *parent)
{
    const QString manual = ProgramFolder::file(manualFileName());
    // In quotes, so that a "." in a folder name (a hidden folder, first.last)
    // cannot cut the path at the blank in the manual's own name.
    const QString command = QLatin1Char('"') + manual + QLatin1Char('"');
    QPointer<QWidget> owner(parent);
    OpenDocumentLater(command, DocumentLauncher::current(),
                      [owner, manual](const OpenDocumentResult &result) {
                          if (result.ok())
                              return;
                          // A desktop without a viewer for PDF documents: show it ourselves.
                          QString reason;
                          if (ManualViewer::showManual(manual, &reason))
                              return;
                          msgbox::show(owner, manualFailureText(manual, reason),
                                       QStringLiteral("Help System Error"), msgbox::Icon::Critical);
                      });
}

} // namespace vantoro::shell
