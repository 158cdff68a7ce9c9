#include "winsvc/settingssave.h"

#include "core/settingsfile.h"
#include "winsvc/messagebox.h"

#include <QDir>

using namespace vantoro::core;

namespace vantoro::winsvc {

namespace {
void reportUnsaved(QWidget *window, const QString &path)
{
    msgbox::show(
        window,
        QStringLiteral("The settings could not be saved to \"%1\" (the disk may be full or the folder "
                       "read-only). The file keeps the settings it had before.")
            .arg(QDir::toNativeSeparators(path)),
        QString(), msgbox::Icon::Exclamation);
}
} // namespace

bool saveSettingsOnClose(QWidget *window, const QString &path, const QString &line)
{
    if (settingsfile::writeLine(path, line))
        return true;
    reportUnsaved(window, path);
    return false;
}

bool saveSettingsFileOnClose(QWidget *window, const QString &path, const QByteArray &bytes)
{
    if (settingsfile::writeFile(path, bytes))
        return true;
    reportUnsaved(window, path);
    return false;
}

} // namespace vantoro::winsvc
