#include "help.h"

#include "messagebox.h"
#include "opendocument.h"
#include "programfolder.h"

namespace vantoro {

QString manualFileName()
{
    return QStringLiteral("Vantoro User Manual.pdf");
}

void showHelp(QWidget *parent)
{
    const QString notFound = QStringLiteral("Vantoro User Manual File Was Not Found");
    // In quotes, so that a "." in a folder name (a hidden folder, first.last)
    // cannot cut the path at the blank in the manual's own name.
    const QString command = QLatin1Char('"') + ProgramFolder::file(manualFileName()) + QLatin1Char('"');
    if (!OpenDocument(command).ok())
        msgbox::show(parent, notFound, QStringLiteral("Help System Error"), msgbox::Icon::Critical);
}

} // namespace vantoro
