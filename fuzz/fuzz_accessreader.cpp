// The Access reader of the conversion program, on any file: the conversion
// either converts it (the new database holds the rows read, the original is
// kept byte for byte under its kept name) or leaves the file byte for byte
// where it was, with nothing beside it; the rows read always have the
// columns asked for.
//
// libmdb itself crashes, loops or exits on some damaged files (which is why
// the program reads them in a process of its own). So each input is first
// read in a child process, as the conversion program would read it: a fault
// inside libmdb, or libmdb giving up, makes the input uninteresting, while a
// fault in our own code, or a sanitizer's report, is a finding. Inputs that
// libmdb reads are then read and converted here, where the fuzzer sees our
// code's coverage and the sanitizers watch it.
#include "exchange/accessconvert.h"
#include "fuzzcheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>
#include <utility>

using namespace vantoro::exchange::access;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

/// libmdb writes a line to standard error for each thing it finds odd, and
/// dumps pages to standard output: on some damaged files millions of lines,
/// and writing them, not reading, takes the time. Its output goes nowhere
/// while it reads; the sanitizers still report to the real standard error,
/// kept in `reportFd`.
int reportFd = 2;

class QuietLibrary
{
public:
    QuietLibrary() : m_savedOut(dup(1)), m_savedErr(dup(2))
    {
        std::fflush(stdout);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
            close(null);
        }
    }
    ~QuietLibrary()
    {
        std::fflush(stdout);
        for (const auto &[fd, saved] : {std::pair{1, m_savedOut}, std::pair{2, m_savedErr}}) {
            if (saved >= 0) {
                dup2(saved, fd);
                close(saved);
            }
        }
    }
    QuietLibrary(const QuietLibrary &) = delete;
    QuietLibrary &operator=(const QuietLibrary &) = delete;

private:
    int m_savedOut;
    int m_savedErr;
};

/// How a child that read the file ended.
enum ChildStatus : int {
    ReadIt = 0,
    SlowRead = 76,       ///< read, but slower than SlowReadMs
    LibraryFault = 77,   ///< a signal inside libmdb, or glib's abort when memory runs out
    SanitizerReport = 99 ///< the sanitizer found a fault
};

/// libmdb loops on some damaged files; the conversion program's time limit
/// ends those. Short, since libFuzzer runs an input again when it looks for a
/// leak and counts both runs against its own time limit, under the sanitizers
/// and on a busy machine.
constexpr int ChildSeconds = 1;
/// An input whose first read took longer is left alone as well: the reads
/// and the conversion that follow it here take about three times as long, and
/// with other fuzz targets busy beside it an input read in 0.7 s went past
/// libFuzzer's 10 s limit. A read that slow is not what this target looks for.
constexpr qint64 SlowReadMs = 250;

void *faultAddress(void *context)
{
    auto *uc = static_cast<ucontext_t *>(context);
#if defined(__x86_64__)
    return reinterpret_cast<void *>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<void *>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return nullptr;
#endif
}

void onFault(int signal, siginfo_t *, void *context)
{
    Dl_info where{};
    if (dladdr(faultAddress(context), &where) && where.dli_fname && std::strstr(where.dli_fname, "libmdb"))
        _exit(LibraryFault);
    // Our own code: die of the signal, for the parent to see.
    std::signal(signal, SIG_DFL);
    raise(signal);
}

/// Reads the file in a child process; true when libmdb got through it in time.
/// A fault of ours in the child aborts the run.
bool libraryReads(const QString &path)
{
    const pid_t child = fork();
    FUZZ_REQUIRE(child >= 0, QStringLiteral("fork failed"));
    if (child == 0) {
        __sanitizer_set_death_callback([] { _exit(SanitizerReport); });
        struct sigaction fault {
        };
        fault.sa_sigaction = onFault;
        fault.sa_flags = SA_SIGINFO;
        for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
            sigaction(s, &fault, nullptr);
        std::signal(SIGABRT, [](int) { _exit(LibraryFault); });
        // libmdb calls exit() when a page cannot be read; the fuzzer's own
        // exit handler, registered before, must not take that for a finding.
        std::atexit([] { _exit(LibraryFault); });
        std::signal(SIGALRM, SIG_DFL); // the fuzzer's own timer is of the parent
        alarm(ChildSeconds);
        const QuietLibrary quiet;
        Tables tables;
        QString error;
        QElapsedTimer took;
        took.start();
        readTables(path, tables, &error);
        _exit(took.elapsed() > SlowReadMs ? SlowRead : ReadIt);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        return false; // libmdb loops; the program's time limit ends that
    FUZZ_REQUIRE(!WIFSIGNALED(status), QStringLiteral("the reader died of signal %1 outside libmdb")
                                           .arg(WIFSIGNALED(status) ? WTERMSIG(status) : 0));
    FUZZ_REQUIRE(WEXITSTATUS(status) != SanitizerReport, QStringLiteral("the sanitizer reported a fault"));
    return WEXITSTATUS(status) == ReadIt;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The database driver is a plugin, loaded through the application.
    static QCoreApplication app(*argc, *argv);
    reportFd = dup(2);
    __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<intptr_t>(reportFd)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes = fuzz::bytes(data, size);
    const QString path = dir.filePath(QStringLiteral("Pattern List.MDB"));
    for (const QString &name : filesIn(dir.path()))
        QFile::remove(dir.filePath(name));
    {
        QFile f(path);
        FUZZ_REQUIRE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size(), path);
    }

    if (!libraryReads(path))
        return 0;

    Tables tables;
    QString error;
    ReadStatus status;
    Report report;
    {
        const QuietLibrary quiet;
        status = readTables(path, tables, &error);
        report = convert(path);
    }
    for (const QVariantList &row : std::as_const(tables.steps))
        FUZZ_REQUIRE(row.size() == stepColumns().size(), error);
    for (const QVariantList &row : std::as_const(tables.pictures))
        FUZZ_REQUIRE(row.size() == pictureColumns().size(), error);
    FUZZ_REQUIRE(status == ReadStatus::Ok || !error.isEmpty(), QStringLiteral("no reason given"));

    if (report.ok) {
        FUZZ_REQUIRE(status == ReadStatus::Ok, report.originalName);
        FUZZ_REQUIRE(filesIn(dir.path()) ==
                         (QStringList{report.originalName, QStringLiteral("Pattern List.MDB")}),
                     filesIn(dir.path()).join(QLatin1Char(',')));
        FUZZ_REQUIRE(readAll(dir.filePath(report.originalName)) == bytes, report.originalName);
        FUZZ_REQUIRE(looksConverted(path), path);
        FUZZ_REQUIRE(report.steps == tables.steps.size() && report.pictures == tables.pictures.size(),
                     QString::number(report.steps));
    } else {
        FUZZ_REQUIRE(!report.error.isEmpty(), QStringLiteral("a failure without a reason"));
        FUZZ_REQUIRE(filesIn(dir.path()) == QStringList{QStringLiteral("Pattern List.MDB")},
                     filesIn(dir.path()).join(QLatin1Char(',')));
        FUZZ_REQUIRE(readAll(path) == bytes, report.error);
    }
    return 0;
}
