#include "callboard/boardsettings.h"

#include "core/inisection.h"
#include "core/settingsfile.h"

namespace vantoro::boardsettings {

namespace {
const QByteArray Section = "[Call Board]";
} // namespace

QRect fitInto(const QRect &stored, const QRect &screen, QSize minimum)
{
    const QSize size = stored.size().boundedTo(screen.size()).expandedTo(minimum);
    QRect fitted(stored.topLeft(), size);
    // Right and bottom first, so that a board larger than the screen (no
    // smaller than its minimum) keeps its top left corner in view.
    if (fitted.right() > screen.right())
        fitted.moveRight(screen.right());
    if (fitted.bottom() > screen.bottom())
        fitted.moveBottom(screen.bottom());
    if (fitted.left() < screen.left())
        fitted.moveLeft(screen.left());
    if (fitted.top() < screen.top())
        fitted.moveTop(screen.top());
    return fitted;
}

Settings parse(const QByteArray &text)
{
    using inisection::integer;
    using inisection::truth;
    Settings s;
    std::optional<int> left, top, width, height;
    constexpr int Far = 100000;
    for (const auto &[key, value] : inisection::read(text, Section)) {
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
    using inisection::flag;
    inisection::Entries entries;
    if (s.geometry) {
        entries << std::pair{QByteArray("Left"), QByteArray::number(s.geometry->x())}
                << std::pair{QByteArray("Top"), QByteArray::number(s.geometry->y())}
                << std::pair{QByteArray("Width"), QByteArray::number(s.geometry->width())}
                << std::pair{QByteArray("Height"), QByteArray::number(s.geometry->height())};
    }
    entries << std::pair{QByteArray("Dark"), flag(s.dark)}
            << std::pair{QByteArray("StaysOnTop"), flag(s.onTop)}
            << std::pair{QByteArray("Translucent"), flag(s.translucent)}
            << std::pair{QByteArray("Opacity"), QByteArray::number(s.opacity)};
    return inisection::write(Section, entries);
}

Settings read(const QString &path)
{
    return parse(inisection::readFile(path));
}

bool write(const QString &path, const Settings &settings)
{
    return settingsfile::writeFile(path, format(settings));
}

} // namespace vantoro::boardsettings
