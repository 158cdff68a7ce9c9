#include "core/programicon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vantoro::core {

QIcon programIcon()
{
    QIcon icon = QIcon::fromTheme(QStringLiteral("vantoro"));
    if (icon.isNull()) {
        const QString built = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("../icons/hicolor/256x256/apps/vantoro.png"));
        if (QFileInfo::exists(built))
            icon = QIcon(built);
    }
    return icon;
}

} // namespace vantoro::core
