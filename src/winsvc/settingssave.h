#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace vantoro::winsvc {

/// Writes a window's settings line when the window closes. When the file
/// cannot be written (a full disk, a read-only folder), one box names the
/// file before the window goes, so the user knows the window's place and
/// options will not be back at the next start. Returns whether it was written.
bool saveSettingsOnClose(QWidget *window, const QString &path, const QString &line);
/// The same for a settings file of several lines, written as `bytes`.
bool saveSettingsFileOnClose(QWidget *window, const QString &path, const QByteArray &bytes);

} // namespace vantoro::winsvc
