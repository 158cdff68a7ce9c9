// The timer window and its settings dialog started as the program starts
// them (the same choice of window system), with the Controls dialog, for
// the desktop-session test: it prints what came up as "name=value" lines and
// ends. With --stay N it stays N seconds more, for a screenshot.

#include "controls/controlshub.h"
#include "controlsui/controlsdialog.h"
#include "core/programfolder.h"
#include "fakewindows.h"
#include "settings/settingsdialog.h"
#include "timer/timerwindow.h"
#include "winsvc/sessionplatform.h"
#include "winsvc/windowplacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>
#include <QTimer>
#include <cstdio>

using namespace vantoro;

namespace {
void say(const QString &name, const QString &value)
{
    std::printf("%s=%s\n", qPrintable(name), qPrintable(value));
    std::fflush(stdout);
}
QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}
QString size(const QSize &s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}
} // namespace

int main(int argc, char *argv[])
{
    session::StartArguments start(argc, argv);
    QApplication app(start.argc(), start.argv());
    int stay = 0;
    const QStringList args = QCoreApplication::arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--stay")); at >= 0 && at + 1 < args.size())
        stay = args.at(at + 1).toInt();

    AppState state;
    test::FakeWindows windows;
    TimerWindow timer(state, windows, [] {});
    windows.timer = &timer;
    timer.load();
    timer.show();
    SettingsDialog dialog(state, &timer);
    dialog.setModal(false);
    controls::ControlsHub hub(ProgramFolder::file(controls::Bindings::fileName()));
    controls::ControlsDialog controlsDialog(hub);

    // The window manager frames the windows a little after they are shown;
    // what is reported is what the window has once its size stopped changing.
    // A window that never settles is reported as it is after 15 s.
    QElapsedTimer settled, waited;
    settled.start();
    waited.start();
    QSize last;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const QSize now = timer.frameGeometry().size();
        if ((now != last || !timer.isVisible()) && waited.elapsed() < 15000) {
            last = now;
            settled.restart();
            return;
        }
        if (settled.elapsed() < 1500 && waited.elapsed() < 15000)
            return;
        poll.stop();
        dialog.show();
        QTimer::singleShot(1000, &app, [&] {
            say(QStringLiteral("platform"), QGuiApplication::platformName());
            say(QStringLiteral("onTop.enabled"), flag(dialog.onTopOption->isEnabled()));
            say(QStringLiteral("onTop.checked"), flag(dialog.onTopOption->isChecked()));
            say(QStringLiteral("translucent.enabled"), flag(dialog.translucentOption->isEnabled()));
            say(QStringLiteral("translucent.checked"), flag(dialog.translucentOption->isChecked()));
            say(QStringLiteral("opacity.enabled"), flag(dialog.opacitySlider->isEnabled()));
            say(QStringLiteral("note.visible"), flag(dialog.effectsNote->isVisible()));
            say(QStringLiteral("note"), dialog.effectsNote->text());
            say(QStringLiteral("timer.inner"), size(timer.size()));
            say(QStringLiteral("timer.outer"), size(timer.frameGeometry().size()));
            // The room the digits have below the menu bar, and what they take.
            QLabel *display = timer.display();
            say(QStringLiteral("digits.room"),
                QString::number(timer.height() - timer.menuBar()->height() - display->y()));
            say(QStringLiteral("digits.height"), QString::number(QFontMetrics(display->font()).ascent()));
            say(QStringLiteral("digits.text"), display->text());
            auto *keyStatus = controlsDialog.findChild<QLabel *>(QStringLiteral("lblKeyStatus"));
            say(QStringLiteral("keys.status"),
                keyStatus ? keyStatus->text().replace(u'\n', u' ') : QString());
            QTimer::singleShot(stay * 1000, &app, &QCoreApplication::quit);
        });
    });
    poll.start();
    return QApplication::exec();
}
