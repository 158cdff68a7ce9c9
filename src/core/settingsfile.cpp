#include "settingsfile.h"

#include <QFile>
#include <QSaveFile>

namespace vantoro::settingsfile {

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

bool writeLine(const QString &path, const QString &line)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = line.toLatin1() + "\r\n";
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace vantoro::settingsfile
