// Writes the starter pattern database at build time:
//   vantoro_makedb <script.sql> <Pattern List.MDB>

#include "starterdatabase.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // The labels of the pictures need fonts, hence a GUI application (run
    // it with QT_QPA_PLATFORM=offscreen).
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: vantoro_makedb <script.sql> <database>\n";
        return 2;
    }
    QString error;
    if (!vantoro::tools::StarterDatabase::build(args.at(1), args.at(2), &error)) {
        err << "vantoro_makedb: " << error << "\n";
        return 1;
    }
    return 0;
}
