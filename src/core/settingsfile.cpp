#include "core/settingsfile.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

namespace vantoro::core::settingsfile {

namespace {

/// Forces the written bytes onto the device, so that the rename in commit()
/// cannot reach the disk before the content does. A file system that cannot
/// sync (EINVAL) counts as synced; any other error is a failed write.
bool syncToDisk(QSaveFile &f)
{
#ifdef Q_OS_UNIX
    if (::fsync(f.handle()) == 0)
        return true;
    return errno == EINVAL;
#elif defined(Q_OS_WIN)
    // commit() flushes the buffers too; without a descriptor leave it to that.
    const int fd = f.handle();
    return fd < 0 || ::_commit(fd) == 0;
#else
    Q_UNUSED(f)
    return true;
#endif
}

/// Gives the new file the old one's mode. QSaveFile copies the mode through
/// QFileInfo, whose "current user" bits make a read-only file writable again
/// when root saves it. Best effort: a file system without modes keeps its own.
void keepPermissions(QSaveFile &f, const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat old;
    if (::stat(QFile::encodeName(path).constData(), &old) == 0)
        (void)::fchmod(f.handle(), old.st_mode & 07777);
#else
    Q_UNUSED(f)
    Q_UNUSED(path)
#endif
}

} // namespace

ReadResult readFirstLine(const QString &path)
{
    ReadResult r;
    QFile f(path);
    if (!f.exists()) {
        r.status = ReadStatus::NotFound;
        return r;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        r.status = ReadStatus::Unreadable;
        return r;
    }
    // A settings line is short; a huge file must not be read whole.
    const QByteArray head = f.read(64 * 1024);
    if (head.isEmpty()) {
        r.status = f.error() == QFileDevice::NoError ? ReadStatus::EndOfFile : ReadStatus::Unreadable;
        return r;
    }
    qsizetype end = head.size();
    for (qsizetype i = 0; i < head.size(); ++i) {
        if (head.at(i) == '\r' || head.at(i) == '\n') {
            end = i;
            break;
        }
    }
    r.status = ReadStatus::Ok;
    r.line = QString::fromLatin1(head.constData(), end);
    return r;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile f(path);
    auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!f.open(QIODevice::WriteOnly))
        return failed(f.errorString());
    // A short file only reaches the write buffer here; a full disk shows when
    // the buffer is flushed, and commit() would rename a short or empty
    // temporary file over the old one without noticing. So flush and check
    // before anything replaces the old file.
    const bool written = f.write(bytes) == bytes.size() && f.flush() && f.error() == QFileDevice::NoError;
    if (!written) {
        const QString why = f.errorString();
        f.cancelWriting();
        return failed(why);
    }
    if (!syncToDisk(f)) {
        const QString why = qt_error_string(errno);
        f.cancelWriting();
        return failed(why);
    }
    keepPermissions(f, path);
    if (!f.commit())
        return failed(f.errorString());
    return true;
}

bool writeLine(const QString &path, const QString &line)
{
    return writeFile(path, line.toLatin1() + "\r\n");
}

} // namespace vantoro::core::settingsfile
