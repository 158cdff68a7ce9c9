#include "callboard/boardsettings.h"

#include "core/settingsfile.h"

#include <QFile>
#include <QList>

namespace vantoro::boardsettings {

namespace {
const QByteArray Section = "[Call Board]";
/// A settings file is a few lines; anything far larger is not ours.
constexpr qint64 LargestFile = 64 * 1024;

std::optional<int> integer(const QByteArray &v, int lowest, int highest)
{
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok || n < lowest || n > highest)
        return std::nullopt;
    return n;
}

std::optional<bool> truth(const QByteArray &v)
{
    const QByteArray t = v.toLower();
    if (t == "true" || t == "1")
        return true;
    if (t == "false" || t == "0")
        return false;
    return std::nullopt;
}
} // namespace

Settings parse(const QByteArray &text)
{
    Settings s;
    bool inSection = false;
    std::optional<int> left, top, width, height;
    constexpr int Far = 100000;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            inSection = line == Section;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!inSection || eq <= 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (key == "Left")
            left = integer(value, -Far, Far);
        else if (key == "Top")
            top = integer(value, -Far, Far);
        else if (key == "Width")
            width = integer(value, 1, Far);
        else if (key == "Height")
            height = integer(value, 1, Far);
        else if (key == "Dark")
            s.dark = truth(value).value_or(s.dark);
        else if (key == "StaysOnTop")
            s.onTop = truth(value).value_or(s.onTop);
        else if (key == "Translucent")
            s.translucent = truth(value).value_or(s.translucent);
        else if (key == "Opacity")
            s.opacity = integer(value, MinimumOpacity, MaximumOpacity).value_or(s.opacity);
    }
    if (left && top && width && height)
        s.geometry = QRect(*left, *top, *width, *height);
    return s;
}

QByteArray format(const Settings &s)
{
    QList<QByteArray> lines{Section};
    if (s.geometry) {
        lines << "Left=" + QByteArray::number(s.geometry->x()) << "Top=" + QByteArray::number(s.geometry->y())
              << "Width=" + QByteArray::number(s.geometry->width())
              << "Height=" + QByteArray::number(s.geometry->height());
    }
    auto flag = [](bool b) { return QByteArray(b ? "true" : "false"); };
    lines << "Dark=" + flag(s.dark) << "StaysOnTop=" + flag(s.onTop) << "Translucent=" + flag(s.translucent)
          << "Opacity=" + QByteArray::number(s.opacity);
    return lines.join("\r\n") + "\r\n";
}

Settings read(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > LargestFile)
        return {};
    return parse(f.read(LargestFile));
}

bool write(const QString &path, const Settings &settings)
{
    return settingsfile::writeFile(path, format(settings));
}

} // namespace vantoro::boardsettings
