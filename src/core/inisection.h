#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace vantoro::core::inisection {

/// One section of a small INI file: its keys and values in file order.
using Entries = QList<std::pair<QByteArray, QByteArray>>;

/// The keys and values of `section` ("[Call Board]") in `text`. Blank lines,
/// comments (";" or "#"), other sections and lines without "=" are passed
/// over; keys and values are trimmed. A key that stands twice keeps both.
Entries read(const QByteArray &text, const QByteArray &section);

/// Reads the file at `path` when it exists and is at most `largest` bytes;
/// an empty text otherwise (a missing, unreadable or foreign file).
QByteArray readFile(const QString &path, qint64 largest = 64 * 1024);

/// `section`, then one "key=value" line each, with CR LF line ends.
QByteArray write(const QByteArray &section, const Entries &entries);

/// A whole number within lowest..highest, or nothing.
std::optional<int> integer(const QByteArray &value, int lowest, int highest);
/// "true"/"1" or "false"/"0" in any case, or nothing.
std::optional<bool> truth(const QByteArray &value);
/// The word written for a truth value.
inline QByteArray flag(bool b)
{
    return b ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
}

} // namespace vantoro::core::inisection
