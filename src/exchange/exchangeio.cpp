#include "exchange/exchangeio.h"

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantoro::exchange {

SqliteConnection::SqliteConnection(const QString &path, const QString &options)
    : m_name(QStringLiteral("vantoro-exchange-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    db.setConnectOptions(options);
    db.open();
}

SqliteConnection::~SqliteConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase SqliteConnection::db() const
{
    return QSqlDatabase::database(m_name, false);
}

namespace {

/// What the file is when it is not a regular file, for the user; empty when it is one.
QString notAFile(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a named pipe (FIFO), not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a file");
    return QStringLiteral("it is not a regular file");
}

QString tooLarge(qint64 maxBytes)
{
    return QStringLiteral("the file is larger than %1 MB").arg(maxBytes / (1024 * 1024));
}

FileBytes failed(const QString &problem)
{
    FileBytes out;
    out.problem = problem;
    return out;
}

/// Opens the regular file `path` of at most `maxBytes` into `file` without
/// waiting on it; returns what went wrong, for the user, or an empty text.
QString openRegular(const QString &path, qint64 maxBytes, QFile &file, qint64 &size)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat before {
    };
    if (::stat(native.constData(), &before) != 0)
        return QStringLiteral("the file cannot be opened (%1)").arg(qt_error_string(errno));
    if (const QString what = notAFile(before.st_mode); !what.isEmpty())
        return what;
    if (before.st_size > maxBytes)
        return tooLarge(maxBytes);
    // Without blocking: the name may have been given to a pipe since it was looked at.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("the file cannot be opened (%1)").arg(qt_error_string(errno));
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QStringLiteral("the file cannot be opened (%1)").arg(file.errorString());
    }
    struct stat opened {
    };
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))
        return notAFile(opened.st_mode);
    if (opened.st_size > maxBytes)
        return tooLarge(maxBytes);
    size = qint64(opened.st_size);
    return {};
}

} // namespace

FileBytes readWholeFile(const QString &path, qint64 maxBytes, const IsCancelled &cancelled)
{
    QFile file;
    qint64 size = 0;
    if (const QString problem = openRegular(path, maxBytes, file, size); !problem.isEmpty())
        return failed(problem);

    FileBytes out;
    out.bytes.reserve(qsizetype(size));
    constexpr qint64 Chunk = 1024 * 1024;
    for (;;) {
        if (cancelled && cancelled()) {
            out.bytes.clear();
            out.cancelled = true;
            return out;
        }
        const qsizetype had = out.bytes.size();
        const qint64 want = qMin<qint64>(Chunk, maxBytes + 1 - had);
        out.bytes.resize(had + qsizetype(want));
        const qint64 got = file.read(out.bytes.data() + had, want);
        if (got < 0)
            return failed(QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
        out.bytes.resize(had + qsizetype(got));
        if (out.bytes.size() > maxBytes)
            return failed(tooLarge(maxBytes));
        if (got == 0)
            return out;
    }
}

QString readWholeFile(const QString &path, qint64 maxBytes, QByteArray &bytes)
{
    FileBytes file = readWholeFile(path, maxBytes);
    bytes = std::move(file.bytes);
    return file.problem;
}

QString MappedFile::open(const QString &path, qint64 maxBytes, const IsCancelled &cancelled)
{
    m_file.close();
    m_copy.clear();
    m_view = {};
    m_cancelled = false;
    qint64 size = 0;
    if (const QString problem = openRegular(path, maxBytes, m_file, size); !problem.isEmpty())
        return problem;
    if (size == 0)
        return {};
    if (const uchar *at = m_file.map(0, size, QFileDevice::MapPrivateOption)) {
        m_view = QByteArrayView(reinterpret_cast<const char *>(at), qsizetype(size));
        return {};
    }
    m_file.close();
    FileBytes whole = readWholeFile(path, maxBytes, cancelled);
    m_cancelled = whole.cancelled;
    if (!whole.problem.isEmpty() || whole.cancelled)
        return whole.problem;
    m_copy = std::move(whole.bytes);
    m_view = QByteArrayView(m_copy);
    return {};
}

QString elided(const QString &text, int most)
{
    if (text.size() <= most)
        return text;
    if (text.at(most - 1).isHighSurrogate())
        --most; // half a character would show as a box
    return text.left(most) + QStringLiteral("...");
}

} // namespace vantoro::exchange
