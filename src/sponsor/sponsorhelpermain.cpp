// vantoro-sponsor: the sponsor window in a process of its own, so that the
// program itself never loads the web engine. The program starts it and talks
// to it over its standard input and output (see sponsorprotocol.h).

#include "core/programicon.h"
#include "sponsor/sponsorhelper.h"
#include "sponsor/webengineprep.h"
#include "winsvc/sessionplatform.h"

#include <QApplication>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#ifdef Q_OS_WIN
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define fdopen _fdopen
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {
FILE *s_toProgram = stdout;

/// Keeps standard output for the conversation alone: whatever the web engine
/// or a library prints there goes to standard error instead.
void keepOutputForTheProgram()
{
    const int copy = dup(fileno(stdout));
    FILE *out = copy >= 0 ? fdopen(copy, "wb") : nullptr;
    if (!out)
        return;
    std::fflush(stdout);
    if (dup2(fileno(stderr), fileno(stdout)) < 0) {
        std::fclose(out);
        return;
    }
    s_toProgram = out;
}

void writeLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), s_toProgram);
    std::fflush(s_toProgram);
}

} // namespace

int main(int argc, char *argv[])
{
    keepOutputForTheProgram();
    vantoro::prepareWebEngine();
    // The same window system as the program's: on XWayland the window never
    // takes the keyboard from the simulator.
    vantoro::session::StartArguments start(argc, argv);
    QApplication app(start.argc(), start.argv());
    QApplication::setApplicationName(QStringLiteral("Vantoro"));
    QApplication::setOrganizationName(QStringLiteral("Vantoro"));
    QGuiApplication::setDesktopFileName(QStringLiteral("vantoro"));
    QApplication::setWindowIcon(vantoro::programIcon());
    QApplication::setQuitOnLastWindowClosed(false);

    // Never deleted: lines the reader hands over after the conversation has
    // ended find it still there, and the helper gone.
    auto *relay = new QObject;
    auto *helper = new vantoro::SponsorHelper(writeLine);
    QPointer<vantoro::SponsorHelper> alive = helper;
    QObject::connect(helper, &vantoro::SponsorHelper::finished, &app,
                     [](int code) { QCoreApplication::exit(code); });

    // Standard input is read by a thread of its own: a blocking read works
    // on every platform, where a socket notifier does not watch pipes on all.
    std::thread([relay, alive] {
        std::string line;
        while (std::getline(std::cin, line)) {
            QByteArray bytes(line.data(), qsizetype(line.size()));
            QMetaObject::invokeMethod(
                relay,
                [alive, bytes] {
                    if (alive)
                        alive->receive(bytes);
                },
                Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(
            relay,
            [alive] {
                if (alive)
                    alive->inputEnded();
            },
            Qt::QueuedConnection);
    }).detach();

    helper->start();
    const int code = QApplication::exec();
    delete helper;
    return code;
}
