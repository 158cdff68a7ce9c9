#include "application.h"

#include "beeper.h"
#include "timerwindow.h"

#include <QApplication>

namespace vantoro {

struct Application::Parts {
    Beeper beeper;
    QPointer<TimerWindow> timer;
};

Application::Application() : m_parts(std::make_unique<Parts>()) {}

Application::~Application() { delete m_parts->timer; }

void Application::start()
{
    auto *timer = new TimerWindow(m_state, *this, [this] { m_parts->beeper.beep(); });
    m_parts->timer = timer;
    QObject::connect(timer, &TimerWindow::unloaded, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    timer->load();
    timer->show();
    // The program was just started by the user: its window becomes the active one.
    timer->raise();
    timer->activateWindow();
}

QWidget *Application::timerWindow() const { return m_parts->timer; }
QWidget *Application::patternWindow() const { return nullptr; }
void Application::showPatternWindow() {}
void Application::closePatternWindow() {}
void Application::showSponsorWindow() {}
void Application::closeSponsorWindow() {}

} // namespace vantoro
