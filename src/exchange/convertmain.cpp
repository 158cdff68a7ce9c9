// vantoro-convert: converts the Access pattern list it is given in place
// and writes one report line on its standard output. The program starts it
// for each conversion, with limits on its time and memory: a damaged file
// that crashes or hangs the reader takes only this program down.
#include "exchange/accessconvert.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: vantoro-convert <Access pattern list>\n");
        return 64;
    }
    using namespace vantoro::exchange::access;
    const Report report = convert(arguments.at(1));
    const QByteArray line = "vantoro-convert-report " + report.toJson() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
    return report.ok ? 0 : report.noPatternTables ? 2 : 1;
}
