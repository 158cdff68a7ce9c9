#include "pictures/filechooser.h"

#include <QFileDialog>
#include <QFileInfo>

namespace vantoro::pictures::filechooser {

namespace {
Handler &slot()
{
    static Handler h;
    return h;
}
} // namespace

void setHandler(Handler handler)
{
    slot() = std::move(handler);
}

QString open(QWidget *parent, const Request &request)
{
    if (slot())
        return slot()(request);
    QFileDialog dialog(parent, request.title);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(request.filter.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(request.defaultSuffix);
    const QFileInfo preset(request.fileName);
    if (preset.dir().exists())
        dialog.setDirectory(preset.dir());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return request.fileName;
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

} // namespace vantoro::pictures::filechooser
