#include "app/application.h"

#include "audio/beeper.h"
#include "callboard/callboard.h"
#include "core/programfolder.h"
#include "diagrameditor/diagrameditor.h"
#include "exchangeui/accessoffer.h"
#include "exchangeui/exchangecommands.h"
#include "handsfree/handsfree.h"
#include "pattern/patternwindow.h"
#include "pattern/picturebox.h"
#include "patterncore/callerpreferences.h"
#include "patterncore/callingcommands.h"
#include "patterncore/callingengine.h"
#include "patterncore/datasource.h"
#include "patterncore/patterncaller.h"
#include "patterncore/patternqueries.h"
#include "pictures/picturelibrary.h"
#include "shell/aboutbox.h"
#include "shell/help.h"
#include "speech/espeakvoice.h"
#include "sponsor/sponsorhost.h"
#include "timer/timerwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

using namespace vantoro::audio;
using namespace vantoro::callboard;
using namespace vantoro::core;
using namespace vantoro::diagrameditor;
using namespace vantoro::exchangeui;
using namespace vantoro::handsfree;
using namespace vantoro::pattern;
using namespace vantoro::patterncore;
using namespace vantoro::pictures;
using namespace vantoro::shell;
using namespace vantoro::speech;
using namespace vantoro::sponsor;
using namespace vantoro::timer;

namespace vantoro::app {

struct Application::Components {
    explicit Components(Application &app) : sponsor(app.m_state, app) {}
    // Made once the timer window is up: connecting to the sound server is
    // not worth a later first window.
    std::unique_ptr<Beeper> beeper;
    Beeper &beep()
    {
        if (!beeper) {
            beeper = std::make_unique<Beeper>();
            // The beeps' loudness is set in the caller window and kept in its file.
            beeper->setVolume(
                callerpreferences::read(ProgramFolder::file(callerpreferences::FileName)).beepVolume);
        }
        return *beeper;
    }
    SponsorHost sponsor;
    HandsFree handsFree;
    /// Deletes itself when it closes.
    QPointer<PatternWindow> pattern;
    /// Declared last, so that it goes first: before the beep, the sponsor
    /// host and hands-free control it uses.
    std::unique_ptr<TimerWindow> timer;
};

Application::Application() : m_components(std::make_unique<Components>(*this)) {}

Application::~Application() = default;

void Application::start()
{
    m_components->timer =
        std::make_unique<TimerWindow>(m_state, *this, [this] { m_components->beep().beep(); });
    TimerWindow *timer = m_components->timer.get();
    QObject::connect(timer, &TimerWindow::unloaded, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(timer, &TimerWindow::helpRequested, timer, [timer] { showHelp(timer); });
    QObject::connect(timer, &TimerWindow::aboutRequested, timer,
                     [this, timer] { showAboutBox(timer, *this); });
    m_components->handsFree.attachTimer(timer);
    timer->load();
    timer->show();
    // The program was just started by the user: its window becomes the active one.
    timer->raise();
    timer->activateWindow();
    // The audio output connects paused, ready for the first beep, well before
    // a count can reach its first minute.
    QTimer::singleShot(1000, timer, [this] { m_components->beep(); });
}

QWidget *Application::timerWindow() const
{
    return m_components->timer.get();
}
QWidget *Application::patternWindow() const
{
    return m_components->pattern;
}

void Application::showPatternWindow()
{
    if (PatternWindow *open = m_components->pattern) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    // The window deletes itself when it closes; every opening loads anew.
    auto *w = new PatternWindow(m_state, *this, espeakVoiceFactory());
    m_components->pattern = w;
    QObject::connect(w, &PatternWindow::helpRequested, w, [w] { showHelp(w); });
    QObject::connect(w, &PatternWindow::aboutRequested, w, [this, w] { showAboutBox(w, *this); });
    QObject::connect(w, &PatternWindow::beepVolumeChanged, w,
                     [this](int percent) { m_components->beep().setVolume(percent); });

    PictureLibrary::Parts pictures;
    pictures.window = w;
    pictures.pictureList = &w->caller().pictureList();
    pictures.commitGridEdit = [w] { w->commitPictureGridEdit(); };
    pictures.showPicture = [w](const QByteArray &) { w->libraryPicture()->reload(); };
    pictures.stopCalling = [w] { w->caller().commands().reset(); };
    auto *library = new PictureLibrary(pictures, w);
    QObject::connect(w->loadPictureButton(), &QAbstractButton::clicked, library,
                     &PictureLibrary::loadPictureClicked);

    // The call board is a window of the caller's own, closed with it. The
    // caller remembers whether it was open, and asks for it again at its load.
    auto openBoard = [w] {
        CallBoard *board = w->findChild<CallBoard *>(QString(), Qt::FindDirectChildrenOnly);
        if (!board) {
            board = new CallBoard(w->caller(), w);
            board->load();
            // One "Mirror Diagrams" for the window and the board, kept by the window.
            board->setMirrorDiagrams(w->preferences().mirrorDiagrams);
            QObject::connect(board, &CallBoard::mirrorDiagramsChanged, w, &PatternWindow::setMirrorDiagrams);
            QObject::connect(w, &PatternWindow::mirrorDiagramsChanged, board, &CallBoard::setMirrorDiagrams);
            QObject::connect(board, &CallBoard::closed, w, [w] { w->preferences().boardOpen = false; });
        }
        board->show();
        board->raise();
        w->preferences().boardOpen = true;
    };
    QObject::connect(w, &PatternWindow::callBoardRequested, w, openBoard);

    QObject::connect(w, &PatternWindow::drawDiagramRequested, w, [w](int pictureId) {
        DiagramEditor::open(w, w->caller().pictureList().databaseName(), pictureId,
                            [w](int saved) { DiagramEditor::reloadPictures(w->caller(), saved); });
    });

    ExchangeCommands::Parts exchange;
    exchange.window = w;
    exchange.databasePath = ProgramFolder::file(queries::DatabaseFileName);
    exchange.chosenPattern = [w] { return w->caller().loadedChoice(); };
    exchange.isCalling = [w] { return w->caller().engine().isCalling(); };
    exchange.reload = [w] { w->reloadDatabase(); };
    exchange.choosePattern = [w](const QString &name) { w->choosePatternNamed(name); };
    auto *commands = new ExchangeCommands(exchange, w);
    QObject::connect(w, &PatternWindow::databaseAboutToOpen, w,
                     [w](const QString &path) { offerAccessConversion(w, path); });
    QObject::connect(w, &PatternWindow::exportPatternRequested, commands, &ExchangeCommands::exportPattern);
    QObject::connect(w, &PatternWindow::importPatternRequested, commands, &ExchangeCommands::importPattern);
    QObject::connect(w, &PatternWindow::exportStepsRequested, commands, &ExchangeCommands::exportSteps);
    QObject::connect(w, &PatternWindow::importStepsRequested, commands, &ExchangeCommands::importSteps);
    QObject::connect(w, &PatternWindow::importSequenceRequested, commands, &ExchangeCommands::importSequence);
    QObject::connect(w, &PatternWindow::importSequenceLinkRequested, commands,
                     &ExchangeCommands::importSequenceLink);

    m_components->handsFree.attachPattern(w);
    w->load();
    w->show();
}

void Application::closePatternWindow()
{
    if (PatternWindow *open = m_components->pattern)
        open->close();
}
void Application::showSponsorWindow()
{
    m_components->sponsor.show();
}
void Application::closeSponsorWindow()
{
    m_components->sponsor.close();
}

} // namespace vantoro::app
