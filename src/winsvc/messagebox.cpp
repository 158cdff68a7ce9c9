#include "winsvc/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <algorithm>

namespace vantoro::winsvc::msgbox {

namespace {
Handler &handlerSlot()
{
    static Handler h;
    return h;
}
} // namespace

QString programTitle()
{
    return QStringLiteral("Vantoro");
}

void setHandler(Handler handler)
{
    handlerSlot() = std::move(handler);
}

namespace {
Answer present(QWidget *parent, const Request &req)
{
    if (handlerSlot())
        return handlerSlot()(req);

    QMessageBox box(parent);
    // A box must not hide behind one of the program's windows that stays on top.
    const auto windows = QApplication::topLevelWidgets();
    if (std::any_of(windows.begin(), windows.end(), [](const QWidget *w) {
            return w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        }))
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setWindowTitle(req.title);
    // Texts carry names and texts from imported files: never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(req.text);
    switch (req.icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    if (req.buttons == Buttons::YesNoCancel) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        const QMessageBox::StandardButton order[] = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
        for (int i = 0; i < 3 && i < req.buttonTexts.size(); ++i)
            if (!req.buttonTexts.at(i).isEmpty())
                box.button(order[i])->setText(req.buttonTexts.at(i));
        box.setDefaultButton(QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        if (!req.checkBoxText.isEmpty())
            box.setCheckBox(new QCheckBox(req.checkBoxText, &box));
        const int pressed = box.exec();
        if (box.checkBox() && req.checkBoxChecked)
            *req.checkBoxChecked = box.checkBox()->isChecked();
        return pressed == QMessageBox::Yes  ? Answer::Yes
               : pressed == QMessageBox::No ? Answer::No
                                            : Answer::Cancel;
    }
    if (req.buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(req.defaultNo ? QMessageBox::No : QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return Answer::Ok;
}
} // namespace

Answer show(QWidget *parent, const QString &text, const QString &title, Icon icon, Buttons buttons,
            bool defaultNo)
{
    return present(
        parent,
        Request{text, title.isEmpty() ? programTitle() : title, icon, buttons, defaultNo, {}, {}, nullptr});
}

Answer ask(QWidget *parent, const QString &text, const QString &title, Icon icon,
           const QStringList &buttonTexts)
{
    return ask(parent, text, title, icon, buttonTexts, QString(), nullptr);
}

Answer ask(QWidget *parent, const QString &text, const QString &title, Icon icon,
           const QStringList &buttonTexts, const QString &checkBoxText, bool *checked)
{
    if (checked)
        *checked = false;
    return present(parent, Request{text, title.isEmpty() ? programTitle() : title, icon, Buttons::YesNoCancel,
                                   false, buttonTexts, checkBoxText, checked});
}

} // namespace vantoro::winsvc::msgbox
