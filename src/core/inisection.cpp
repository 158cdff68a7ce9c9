/*
 * Reads and writes one section of INI text as an ordered list of key and value pairs, and converts
 * single values strictly. Unusable input gives an empty result and no reason.
 */
#include "core/inisection.h"

#include <QFile>

namespace vantoro::core::inisection {

Entries read(const QByteArray &text, const QByteArray &section)
{
    Entries entries;
    bool inSection = false;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // The section name is compared with its brackets, so callers pass "[Name]"; write()
            // expects the same form.
            inSection = line == section;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // Drops lines without "=" (-1) and lines with an empty key (0).
        if (!inSection || eq <= 0)
            continue;
        // Only the first "=" splits: "a=b=c" gives "a" and "b=c". Repeated keys are all kept, in
        // order.
        entries.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return entries;
}

QByteArray readFile(const QString &path, qint64 largest)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > largest)
        return {};
    return f.read(largest);
}

QByteArray write(const QByteArray &section, const Entries &entries)
{
    QByteArray text = section + "\r\n";
    for (const auto &[key, value] : entries)
        text += key + '=' + value + "\r\n";
    return text;
}

// Both bounds are allowed values.
std::optional<int> integer(const QByteArray &value, int lowest, int highest)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || n < lowest || n > highest)
        return std::nullopt;
    return n;
}

std::optional<bool> truth(const QByteArray &value)
{
    const QByteArray t = value.toLower();
    if (t == "true" || t == "1")
        return true;
    if (t == "false" || t == "0")
        return false;
    return std::nullopt;
}

} // namespace vantoro::core::inisection
