// Paints the program's icon for the desktop's icon theme at build time:
//   vantoro_makeicon <folder>
// writes <folder>/<n>x<n>/apps/vantoro.png for the usual sizes.

#include "appicon.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 2) {
        err << "usage: vantoro_makeicon <folder>\n";
        return 2;
    }
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args.at(1)).arg(size);
        const QString file = dir + QStringLiteral("/vantoro.png");
        if (!QDir().mkpath(dir) || !vantoro::tools::AppIcon::render(size).save(file, "PNG")) {
            err << "vantoro_makeicon: cannot write " << file << "\n";
            return 1;
        }
    }
    return 0;
}
