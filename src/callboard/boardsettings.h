#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <optional>

namespace vantoro::boardsettings {

/// The call board's settings file in the program's folder.
inline const QString FileName = QStringLiteral("Vantoro Call Board.ini");

constexpr int MinimumOpacity = 50;
constexpr int MaximumOpacity = 255;

struct Settings {
    /// The board's place and size on the desktop, in pixels; empty: the default.
    std::optional<QRect> geometry;
    bool dark = false;
    bool onTop = false;
    bool translucent = false;
    int opacity = 200; ///< MinimumOpacity..MaximumOpacity
};

/// The stored place `stored` made to fit `screen` (the screen's available
/// area): no larger than it and no smaller than `minimum`, moved inside it as
/// little as needed. A stored size can be anything a file holds; a window of
/// that size would take gigabytes.
QRect fitInto(const QRect &stored, const QRect &screen, QSize minimum);

/// Reads the INI text of the file. Every key that is missing or does not
/// read keeps its default; unknown keys and sections are passed over.
Settings parse(const QByteArray &text);
/// The file's text for `settings`.
QByteArray format(const Settings &settings);

/// Reads the file at `path`: the defaults when it is missing or unreadable.
Settings read(const QString &path);
/// Writes the file at `path` atomically; false when it could not be written.
bool write(const QString &path, const Settings &settings);

} // namespace vantoro::boardsettings
