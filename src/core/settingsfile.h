#pragma once

#include <QByteArray>
#include <QString>

namespace vantoro::core {

/// Reads and writes the one-line settings files.
namespace settingsfile {

enum class ReadStatus {
    Ok,         ///< a first line was read (it may still be empty)
    NotFound,   ///< the file does not exist
    EndOfFile,  ///< the file exists but holds nothing to read
    Unreadable, ///< the file exists but cannot be opened or read
};

struct ReadResult {
    ReadStatus status = ReadStatus::NotFound;
    QString line; ///< the first line without its line end
};

/// The first line of the file; CR LF, LF or CR end it. Bytes are taken as Latin-1.
ReadResult readFirstLine(const QString &path);

/// Replaces the file's content with `bytes`; every file the program writes
/// goes through here. The new content is written to a temporary file beside
/// it, flushed and synced before it replaces the old file, which keeps its
/// permissions. Any failure (a full disk included) returns false, leaves the
/// old file byte for byte as it was and puts the system's reason in `error`.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

/// Replaces the file's content with `line` (as Latin-1) and CR LF, as
/// writeFile() does.
bool writeLine(const QString &path, const QString &line);

} // namespace settingsfile
} // namespace vantoro::core
