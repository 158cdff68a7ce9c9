#include "exchangeui/filedialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vantoro::exchangedialogs {

namespace {
Handler &handlerSlot()
{
    static Handler h;
    return h;
}
TextHandler &textHandlerSlot()
{
    static TextHandler h;
    return h;
}
} // namespace

void setTextHandler(TextHandler handler)
{
    textHandlerSlot() = std::move(handler);
}

std::optional<QString> askText(QWidget *parent, const TextRequest &request)
{
    if (textHandlerSlot())
        return textHandlerSlot()(request);
    QDialog dialog(parent);
    dialog.setWindowTitle(request.title);
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(request.label, &dialog);
    label->setWordWrap(true);
    auto *field = new QLineEdit(request.text, &dialog);
    field->setObjectName(request.name);
    field->setMinimumWidth(420);
    field->selectAll();
    label->setBuddy(field);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(field);
    layout->addWidget(buttons);
    field->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return field->text();
}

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
