#include "shell/aboutbox.h"

#include "winsvc/messagebox.h"
#include "winsvc/programwindows.h"

#include <QStringList>

using namespace vantoro::winsvc;

namespace vantoro::shell {

QString aboutTitle()
{
    return QStringLiteral("Vantoro  %1.%2.%3")
        .arg(VANTORO_VERSION_MAJOR)
        .arg(VANTORO_VERSION_MINOR)
        .arg(VANTORO_VERSION_PATCH);
}

QString aboutText()
{
    const QStringList lines = {
        QStringLiteral(
            "The Vantoro/Pattern Caller was written to help people in RC flying simulators keep track "
            "of the time flying."),
        QStringLiteral("Vantoro is free to use, for as long as you like."),
        QStringLiteral("You may share it freely, as long as it is passed on unchanged."),
        QStringLiteral("Get the latest version at " VANTORO_WEBSITE),
        QStringLiteral("Copyright (C) %1 The Vantoro Developers.").arg(VANTORO_VERSION_MAJOR),
    };
    return lines.join(QStringLiteral("\r\n"));
}

void showAboutBox(QWidget *parent, ProgramWindows &windows)
{
    windows.showSponsorWindow();
    msgbox::show(parent, aboutText(), aboutTitle(), msgbox::Icon::Information);
}

} // namespace vantoro::shell
