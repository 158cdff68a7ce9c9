#pragma once

#include <QString>

namespace vantoro {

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

/// Replaces the file's content with `line` and CR LF. The old file stays intact
/// unless the new one was written completely. Returns false on failure.
bool writeLine(const QString &path, const QString &line);

} // namespace settingsfile
} // namespace vantoro
