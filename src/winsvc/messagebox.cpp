#include "messagebox.h"

#include <QApplication>
#include <algorithm>
#include <QMessageBox>

namespace vantoro::msgbox {

namespace {
Handler &handlerSlot()
{
    static Handler h;
    return h;
}
} // namespace

QString programTitle() { return QStringLiteral("Vantoro"); }

void setHandler(Handler handler) { handlerSlot() = std::move(handler); }

Answer show(QWidget *parent, const QString &text, const QString &title, Icon icon, Buttons buttons, bool defaultNo)
{
    Request req{text, title.isEmpty() ? programTitle() : title, icon, buttons, defaultNo};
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
    box.setText(req.text);
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    if (buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(defaultNo ? QMessageBox::No : QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return Answer::Ok;
}

} // namespace vantoro::msgbox
