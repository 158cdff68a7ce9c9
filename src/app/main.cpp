#include "app/application.h"
#include "audio/soundserver.h"
#include "core/programicon.h"
#include "winsvc/sessionplatform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // In a Wayland session the windows go to its X display where there is one.
    vantoro::winsvc::session::StartArguments start(argc, argv);
    QApplication app(start.argc(), start.argv());
    QApplication::setApplicationName(QStringLiteral("Vantoro"));
    QApplication::setOrganizationName(QStringLiteral("Vantoro"));
    QApplication::setApplicationVersion(QStringLiteral(VANTORO_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("vantoro"));
    QApplication::setWindowIcon(vantoro::core::programIcon());
    // The timer window ends the program when it closes, whatever else is open.
    QApplication::setQuitOnLastWindowClosed(false);
    vantoro::audio::soundserver::describeProgram();

    vantoro::app::Application program;
    program.start();
    return app.exec();
}
