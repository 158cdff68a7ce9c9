// A conversion killed on purpose: converts the Access file it is given as
// the conversion program does, holding the conversion lock as the program
// does, and kills itself with SIGKILL when the conversion reaches its Nth
// step (counted from 1, each time a step begins). For the tests of what
// the next start finds.
#include "exchange/accessconvert.h"

#include <QCoreApplication>
#include <QLockFile>

#include <csignal>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: convertkilled <Access file> <step to die at>\n");
        return 64;
    }
    using namespace vantoro::exchange::access;
    QLockFile lock(WorkFiles(arguments.at(1)).lock);
    if (!lock.tryLock(0))
        return 65;
    const int dieAt = arguments.at(2).toInt();
    int reached = 0;
    const Report report = convert(arguments.at(1), [&](Step) {
        if (++reached == dieAt)
            std::raise(SIGKILL);
        return false;
    });
    return report.ok ? 0 : 1;
}
