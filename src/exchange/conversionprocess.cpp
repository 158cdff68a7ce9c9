#include "exchange/conversionprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTORO_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VANTORO_UNDER_ASAN 1
#endif

namespace vantoro::exchange {

namespace {

int s_timeLimit = 30000;
QString s_program;

constexpr qint64 MemoryLimit = qint64(512) * 1024 * 1024;
/// What is kept of the conversion program's error output, at its start and at its end.
constexpr int ErrorsKept = 4096;
/// The report is one short line; anything much longer is not one.
constexpr int OutputKept = 1 << 20;

const QByteArray ReportMark = "vantoro-convert-report ";

/// The last report line the program wrote; libraries may write to the same output.
bool reportIn(const QByteArray &output, access::Report *report)
{
    const QList<QByteArray> lines = output.split('\n');
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines.at(i).startsWith(ReportMark))
            return access::Report::fromJson(lines.at(i).mid(ReportMark.size()), report);
    return false;
}

} // namespace

ConversionProcess::ConversionProcess(QObject *parent) : QObject(parent)
{
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        m_process.kill();
    });
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &ConversionProcess::readOutput);
    connect(&m_process, &QProcess::readyReadStandardError, this, &ConversionProcess::readErrors);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        access::Report report;
        report.error =
            QStringLiteral("the conversion program could not be started (%1)").arg(m_process.errorString());
        ended(report);
    });
    connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        readOutput();
        readErrors();
        ended(reportOfExit(code, status));
    });

    // In the conversion program, between fork and exec: the limits, and it
    // goes when this program goes, so it never converts on its own.
    m_process.setChildProcessModifier([] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
#ifndef VANTORO_UNDER_ASAN
        const rlimit memory{rlim_t(MemoryLimit), rlim_t(MemoryLimit)};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
    });
#ifdef VANTORO_UNDER_ASAN
    // The sanitizer reserves far more address space than the limit allows;
    // it keeps the limit on resident memory itself.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString options = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               options + (options.isEmpty() ? QString() : QStringLiteral(":")) +
                   QStringLiteral("hard_rss_limit_mb=%1").arg(MemoryLimit / (1024 * 1024)));
    m_process.setProcessEnvironment(env);
#endif
}

ConversionProcess::~ConversionProcess()
{
    disconnect(&m_process, nullptr, this, nullptr);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(100); // killed: it ends at once
        access::recover(m_path);
    }
}

void ConversionProcess::start(const QString &path)
{
    m_path = path;
    m_output.clear();
    m_errorsHead.clear();
    m_errorsTail.clear();
    m_cancelled = false;
    m_timedOut = false;
    m_ended = false;
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.start(program(), {QFileInfo(path).absoluteFilePath()}, QIODevice::ReadOnly);
    if (!m_ended)
        m_limit.start(s_timeLimit);
}

void ConversionProcess::cancel()
{
    if (m_ended)
        return;
    m_cancelled = true;
    m_process.kill();
}

bool ConversionProcess::isRunning() const
{
    return !m_ended;
}

void ConversionProcess::readOutput()
{
    const QByteArray bytes = m_process.readAllStandardOutput();
    m_output += bytes.left(OutputKept - m_output.size());
}

void ConversionProcess::readErrors()
{
    // A reader caught in a loop may write without end: only the start and
    // the end are kept.
    const QByteArray bytes = m_process.readAllStandardError();
    if (m_errorsHead.size() < ErrorsKept) {
        m_errorsHead += bytes.left(ErrorsKept - m_errorsHead.size());
        return;
    }
    m_errorsTail = (m_errorsTail + bytes).right(ErrorsKept);
}

access::Report ConversionProcess::reportOfExit(int code, QProcess::ExitStatus status)
{
    access::Report report;
    if (m_cancelled) {
        report.cancelled = true;
        report.error = QStringLiteral("cancelled");
        return report;
    }
    const auto damaged = [&report](const QString &why) {
        report.damaged = true;
        report.error = why;
        return report;
    };
    if (m_timedOut)
        return damaged(
            QStringLiteral("reading it took longer than %1 seconds").arg((s_timeLimit + 999) / 1000));
    const QByteArray errors = (m_errorsHead + m_errorsTail).toLower();
    const bool outOfMemory = errors.contains("failed to allocate") || errors.contains("bad_alloc") ||
                             errors.contains("out of memory") || errors.contains("rss limit");
    if (outOfMemory)
        return damaged(
            QStringLiteral("reading it needed more than %1 MB of memory").arg(MemoryLimit / (1024 * 1024)));
    // A sanitized build reports a crash and exits instead of dying of the signal.
    if (status == QProcess::CrashExit || errors.contains("deadlysignal") ||
        errors.contains("sanitizer: segv"))
        return damaged(QStringLiteral("the reader crashed on it"));
    if (!reportIn(m_output, &report))
        return damaged(QStringLiteral("the reader gave up on it (status %1)").arg(code));
    return report;
}

void ConversionProcess::ended(const access::Report &report)
{
    if (m_ended)
        return;
    m_ended = true;
    m_limit.stop();
    // A conversion program that was ended may have left its work half done.
    const access::Recovery recovery = report.ok ? access::Recovery() : access::recover(m_path);
    QMetaObject::invokeMethod(
        this, [this, report, recovery] { emit finished(report, recovery); }, Qt::QueuedConnection);
}

QString ConversionProcess::defaultProgram()
{
    const QString name = QStringLiteral("vantoro-convert");
    const QDir folder(QCoreApplication::applicationDirPath());
    const QString beside = folder.filePath(name);
#ifdef VANTORO_INSTALLED_HELPER_DIR
    if (!QFileInfo::exists(beside)) {
        const QString installed =
            QDir::cleanPath(folder.filePath(QStringLiteral(VANTORO_INSTALLED_HELPER_DIR "/") + name));
        if (QFileInfo::exists(installed))
            return installed;
    }
#endif
    return beside;
}

QString ConversionProcess::program()
{
    return s_program.isEmpty() ? defaultProgram() : s_program;
}

void ConversionProcess::setProgram(const QString &path)
{
    s_program = path;
}

int ConversionProcess::timeLimit()
{
    return s_timeLimit;
}

void ConversionProcess::setTimeLimit(int milliseconds)
{
    s_timeLimit = milliseconds;
}

qint64 ConversionProcess::memoryLimit()
{
    return MemoryLimit;
}

} // namespace vantoro::exchange
