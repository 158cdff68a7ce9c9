// How long the sponsor window (its own process) takes to show its page, and
// how much memory the program and its sponsor process hold with the window
// open and after it has closed.
//   bench_sponsor [rounds]     (needs a display, or QT_QPA_PLATFORM=offscreen)
// The pages come from the "vantoro_advert" folder of the build's program
// folder unless VANTORO_SPONSOR_URL says otherwise.

#include "sponsor/sponsorhost.h"
#include "winsvc/programwindows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUrl>
#include <cstdio>

using namespace vantoro;

namespace {
/// Resident memory of this process and all its descendants, in MiB (Linux).
double treeMiB()
{
#ifdef Q_OS_LINUX
    QHash<int, int> parentOf;
    QHash<int, qint64> rssKiB;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (!ok)
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("PPid:"))
                parentOf[pid] = line.mid(5).trimmed().toInt();
            else if (line.startsWith("VmRSS:"))
                rssKiB[pid] = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    const int self = int(QCoreApplication::applicationPid());
    qint64 total = 0;
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
        int p = it.key();
        while (p > 1 && p != self)
            p = parentOf.value(p, 0);
        if (p == self)
            total += rssKiB.value(it.key());
    }
    return total / 1024.0;
#else
    return 0;
#endif
}

void waitMs(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}
} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("VANTORO_SPONSOR_URL"))
        qputenv("VANTORO_SPONSOR_URL", QUrl::fromLocalFile(QStringLiteral(VANTORO_BIN_DIR)).toEncoded());
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    AppState state;
    NoProgramWindows windows;

    std::printf("memory before any sponsor window: %.0f MiB\n", treeMiB());
    for (int round = 1; round <= rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        // A host of its own, to see this round's page load.
        SponsorHost host(state, windows, QStringLiteral(VANTORO_SPONSOR_PROGRAM));
        host.show();
        while (!host.pageShownThisRun() && host.isOpen() && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const bool ok = host.pageShownThisRun();
        const qint64 shown = clock.elapsed();
        waitMs(500);
        const double open = treeMiB();
        host.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        waitMs(2000);
        std::printf("round %d: page %d %s in %lld ms; memory open %.0f MiB, closed %.0f MiB\n", round,
                    int(state.sponsorPage), ok ? "shown" : "FAILED", static_cast<long long>(shown), open,
                    treeMiB());
    }
    return 0;
}
