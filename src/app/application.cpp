#include "application.h"

#include "aboutbox.h"
#include "beeper.h"
#include "help.h"
#include "sponsorhost.h"
#include "timerwindow.h"

#include <QApplication>

namespace vantoro {

struct Application::Parts {
    explicit Parts(Application &app) : sponsor(app.m_state, app) {}
    Beeper beeper;
    SponsorHost sponsor;
    QPointer<TimerWindow> timer;
};

Application::Application() : m_parts(std::make_unique<Parts>(*this)) {}

Application::~Application() { delete m_parts->timer; }

void Application::start()
{
    auto *timer = new TimerWindow(m_state, *this, [this] { m_parts->beeper.beep(); });
    m_parts->timer = timer;
    QObject::connect(timer, &TimerWindow::unloaded, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(timer, &TimerWindow::helpRequested, timer, [timer] { showHelp(timer); });
    QObject::connect(timer, &TimerWindow::aboutRequested, timer, [this, timer] { showAboutBox(timer, *this); });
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
void Application::showSponsorWindow() { m_parts->sponsor.show(); }
void Application::closeSponsorWindow() { m_parts->sponsor.close(); }

} // namespace vantoro
