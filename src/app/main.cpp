#include "application.h"
#include "webengineprep.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    vantoro::prepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantoro"));
    QApplication::setOrganizationName(QStringLiteral("Vantoro"));
    QApplication::setApplicationVersion(QStringLiteral(VANTORO_VERSION));
    // The timer window ends the program when it closes, whatever else is open.
    QApplication::setQuitOnLastWindowClosed(false);

    vantoro::Application program;
    program.start();
    return app.exec();
}
