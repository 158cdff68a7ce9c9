#include "help.h"

#include "documentlauncher.h"
#include "manualviewer.h"
#include "messagebox.h"
#include "opendocument.h"
#include "programfolder.h"

#include <QPointer>
#include <QWidget>

namespace vantoro {

QString manualFileName()
{
    return QStringLiteral("Vantoro User Manual.pdf");
}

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
                          if (ManualViewer::showManual(manual))
                              return;
                          msgbox::show(owner, QStringLiteral("Vantoro User Manual File Was Not Found"),
                                       QStringLiteral("Help System Error"), msgbox::Icon::Critical);
                      });
}

} // namespace vantoro
