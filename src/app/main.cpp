#include "application.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantoro"));
    QApplication::setOrganizationName(QStringLiteral("Vantoro"));
    QApplication::setApplicationVersion(QStringLiteral(VANTORO_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("vantoro"));
    // The installed icon from the desktop's theme, or the one the build made.
    QIcon icon = QIcon::fromTheme(QStringLiteral("vantoro"));
    if (icon.isNull()) {
        const QString built = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("../icons/hicolor/256x256/apps/vantoro.png"));
        if (QFileInfo::exists(built))
            icon = QIcon(built);
    }
    QApplication::setWindowIcon(icon);
    // The timer window ends the program when it closes, whatever else is open.
    QApplication::setQuitOnLastWindowClosed(false);

    vantoro::Application program;
    program.start();
    return app.exec();
}
