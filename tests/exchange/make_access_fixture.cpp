// Writes the Access fixture to the file named on the command line, for the
// readers that check the Jet 4 writer.
#include "accessfixture.h"

#include <QFile>
#include <QGuiApplication>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QFile f(QString::fromLocal8Bit(argv[1]));
    return f.open(QIODevice::WriteOnly) && f.write(vantoro::test::AccessFixture().file) > 0 ? 0 : 1;
}
