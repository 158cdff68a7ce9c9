// Takes the screenshots of the user manual: every window as a user sees it,
// with the starter database. Run it from the build folder:
//   QT_QPA_PLATFORM=offscreen build/tools/vantoro_manualshots manual/images
#include "core/appstate.h"
#include "core/monotonicticker.h"
#include "core/programfolder.h"
#include "diagrameditor/diagrameditor.h"
#include "pattern/patternwindow.h"
#include "pattern/tabcontrol.h"
#include "patterncore/callingcommands.h"
#include "patterncore/callingengine.h"
#include "patterncore/datasource.h"
#include "patterncore/patterncaller.h"
#include "settings/settingsdialog.h"
#include "speech/espeakvoice.h"
#include "timer/timerwindow.h"
#include "winsvc/programwindows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace vantoro;

namespace {

// Lets the windows find each other. It holds plain pointers and owns nothing. Each window gets
// this object in its constructor while its own pointer is still null, and main fills the pointer
// in right afterwards.
class Windows : public NoProgramWindows
{
public:
    QWidget *timer = nullptr;
    QWidget *pattern = nullptr;
    QWidget *timerWindow() const override { return timer; }
    QWidget *patternWindow() const override { return pattern; }
};

// Handling events can post new ones, such as a layout change that asks for a repaint, so the queue
// is worked through several times.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Paints the widget into a pixmap with grab(), so no real screen is needed, and lets the suffix of
// the name choose the image format. A failure is printed and returned, and the caller goes on to
// the next shot.
bool save(QWidget *w, const QString &folder, const QString &name)
{
    settle();
    const QString path = QDir(folder).filePath(name);
    const bool ok = w->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    // A fresh program folder with the starter database.
    QTemporaryDir home;
    qputenv("VANTORO_HOME", home.path().toLocal8Bit());
    QFile::copy(QDir(QStringLiteral(VANTORO_BIN_DIR)).filePath(QStringLiteral("Pattern List.MDB")),
                QDir(home.path()).filePath(QStringLiteral("Pattern List.MDB")));

    bool ok = true;
    AppState state;
    Windows windows;

    TimerWindow timer(state, windows, [] {});
    windows.timer = &timer;
    state.countDownMode = true;
    state.startMinutes = 5;
    timer.load();
    timer.resize(timer.width(), 1800 / 15);
    timer.show();
    timer.actionStartStop()->trigger();
    for (int i = 0; i < 12; ++i)
        timer.tickNow();
    ok = save(&timer, out, QStringLiteral("timer-window.png")) && ok;

    {
        SettingsDialog dialog(state, &timer);
        dialog.show();
        ok = save(&dialog, out, QStringLiteral("settings-dialog.png")) && ok;
    }

    auto *pattern = new PatternWindow(state, windows, espeakVoiceFactory());
    windows.pattern = pattern;
    pattern->load();
    pattern->resize(720, 420);
    pattern->show();
    auto *combo = pattern->findChild<QComboBox *>(QStringLiteral("Combo1"));
    const int schedule = combo ? combo->findText(QStringLiteral("F3A P-27 (2026-27)")) : -1;
    if (combo && schedule >= 0) {
        combo->setCurrentIndex(schedule);
        pattern->caller().choosePattern(combo->currentText()); // as the user's choice from the list
    }
    ok = save(pattern, out, QStringLiteral("pattern-select.png")) && ok;

    // A sequence imported from its link: the IMAC Sportsman known, every
    // figure with its call and time (the starter database imports it so).
    const int imported = combo ? combo->findText(QStringLiteral("IMAC 2025 Known Sportsman")) : -1;
    if (combo && imported >= 0) {
        combo->setCurrentIndex(imported);
        pattern->caller().choosePattern(combo->currentText());
        ok = save(pattern, out, QStringLiteral("sequence-imported.png")) && ok;
        combo->setCurrentIndex(schedule);
        pattern->caller().choosePattern(combo->currentText());
    }

    auto *tabs = pattern->findChild<TabControl *>(QStringLiteral("SSTab1"));
    if (tabs) {
        tabs->setCurrentIndex(2);
        ok = save(pattern, out, QStringLiteral("aresti-diagrams.png")) && ok;
        tabs->setCurrentIndex(3);
        ok = save(pattern, out, QStringLiteral("form-settings.png")) && ok;
        tabs->setCurrentIndex(0);
    }

    // Drawing a diagram: P-27's reverse shark fin, whose rolls are not given.
    {
        DiagramEditor editor(pattern->caller().pictureList().databaseName(), 90, pattern);
        editor.resize(900, 480);
        editor.show();
        ok = save(&editor, out, QStringLiteral("draw-diagram.png")) && ok;
    }

    // Calling with diagrams on: the caller shows the "Pattern Maneuvers" tab.
    if (auto *aresti = pattern->findChild<QCheckBox *>(QStringLiteral("chkShowArestiDiagram")))
        aresti->setChecked(true);
    if (auto *followed = pattern->findChild<QCheckBox *>(QStringLiteral("chkFollowedBy")))
        followed->setChecked(true);
    pattern->caller().tickTimer()->stop(); // the shots tick by hand
    if (auto *start = pattern->findChild<QAction *>(QStringLiteral("mnuStartStop")))
        start->trigger();
    for (int i = 0; i < 12; ++i)
        pattern->caller().commands().tick();
    ok = save(pattern, out, QStringLiteral("pattern-maneuvers.png")) && ok;

    pattern->close();
    return ok ? 0 : 1;
}
