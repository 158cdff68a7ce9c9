#include "exchangeui/filedialogs.h"

#include <QFileDialog>

namespace vantoro::exchangedialogs {

namespace {
Handler &handlerSlot()
{
    static Handler h;
    return h;
}
} // namespace

void setHandler(Handler handler)
{
    handlerSlot() = std::move(handler);
}

QString choose(QWidget *parent, const Request &request)
{
    if (handlerSlot())
        return handlerSlot()(request);
    return request.save
               ? QFileDialog::getSaveFileName(parent, request.title, request.fileName, request.filter)
               : QFileDialog::getOpenFileName(parent, request.title, request.fileName, request.filter);
}

} // namespace vantoro::exchangedialogs
