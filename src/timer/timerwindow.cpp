#include "timer/timerwindow.h"

#include "core/programfolder.h"
#include "core/settingsfile.h"
#include "core/windowcolour.h"
#include "settings/settingsdialog.h"
#include "timer/displayfitting.h"
#include "timer/waitseconds.h"
#include "timercore/timersettings.h"
#include "winsvc/messagebox.h"
#include "winsvc/programwindows.h"
#include "winsvc/settingssave.h"
#include "winsvc/windoweffects.h"
#include "winsvc/windowplacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>

namespace vantoro {

TimerWindow::TimerWindow(AppState &state, ProgramWindows &windows, TimerEngine::BeepFn beep, QWidget *parent)
    : QMainWindow(parent), m_state(state), m_windows(windows), m_engine(state, std::move(beep), &WaitSeconds),
      m_ticker(1000, this)
{
    setObjectName(QStringLiteral("frmVantoro"));
    setWindowTitle(QStringLiteral("Vantoro"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, windowColour());
    setPalette(pal);
    setAutoFillBackground(true);

    auto *central = new QWidget(this);
    central->setAutoFillBackground(true);
    central->setPalette(pal);
    setCentralWidget(central);

    m_display = new QLabel(QStringLiteral("Min:Sec"), central);
    m_display->setObjectName(QStringLiteral("lblMinSec"));
    m_display->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_display->setGeometry(7, 0, 186, 56);
    m_display->setFont(QFont(QStringLiteral("Arial"), 36, QFont::Bold));
    QPalette lp = m_display->palette();
    lp.setColor(QPalette::WindowText, Qt::black);
    lp.setColor(QPalette::Window, windowColour());
    m_display->setPalette(lp);

    QMenuBar *bar = menuBar();
    // A compact menu font, so that all four entries fit the narrow window.
    QFont menuFont(QStringLiteral("Arial"));
    menuFont.setPointSizeF(8.5);
    bar->setFont(menuFont);
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    m_settingsAction = file->addAction(QStringLiteral("Vantoro Settings"), this, &TimerWindow::openSettings);
    m_patternCallingAction = file->addAction(QStringLiteral("Pattern Calling"), this, [this] {
        m_state.patternWindowOpen = true;
        m_windows.showPatternWindow();
    });
    m_aboutAction = file->addAction(QStringLiteral("&About"), this, &TimerWindow::aboutRequested);
    m_controlsAction = file->addAction(QStringLiteral("Controls..."), this, &TimerWindow::controlsRequested);
    m_controlsAction->setObjectName(QStringLiteral("mnuControls"));
    m_exitAction = file->addAction(QStringLiteral("&Exit"), this, &TimerWindow::exitCommand);
    m_startStopAction = bar->addAction(QStringLiteral("Start/Stop"), this, [this] { m_engine.startStop(); });
    m_resetAction = bar->addAction(QStringLiteral("Reset"), this, [this] { m_engine.reset(); });
    m_helpAction = bar->addAction(QStringLiteral("&Help"), this, &TimerWindow::helpRequested);
    m_settingsAction->setObjectName(QStringLiteral("mnuSettings"));
    m_patternCallingAction->setObjectName(QStringLiteral("mnuCall_Pattern"));
    m_aboutAction->setObjectName(QStringLiteral("mnuAbout"));
    m_exitAction->setObjectName(QStringLiteral("mnuExit"));
    m_startStopAction->setObjectName(QStringLiteral("mnuStartStop"));
    m_resetAction->setObjectName(QStringLiteral("mnuReset"));
    m_helpAction->setObjectName(QStringLiteral("mnuHelp"));

    // The inner area starts at 3015 x 960 twips below the menu bar. However
    // small a stored size, the menu bar stays whole.
    resize(twips::toPixels(3015), twips::toPixels(960) + bar->sizeHint().height());
    setMinimumWidth(qMin(bar->sizeHint().width(), width()));
    // However large the frame (a window manager may count its shadow in
    // it), and however late it is known, the inside keeps room for the
    // digits at the smallest size the display takes.
    QFont smallest = m_display->font();
    smallest.setPointSize(displayBand(MinimumWindowHeight, 0).fontSize);
    setMinimumHeight(bar->sizeHint().height() + m_display->y() + QFontMetrics(smallest).ascent());

    connect(&m_ticker, &MonotonicTicker::tick, this, &TimerWindow::onTick);
    m_ticker.start();
}

TimerWindow::~TimerWindow() = default;

namespace {
// Where the window's outer top-left corner goes when no place is stored, in twips.
constexpr qint64 FirstStartEdge = 900;
} // namespace

void TimerWindow::load()
{
    m_display->setText(QStringLiteral("0:00"));

    const auto read = settingsfile::readFirstLine(ProgramFolder::file(timersettings::fileName()));
    if (read.status == settingsfile::ReadStatus::Ok && !read.line.isEmpty()) {
        const TimerSettingsFields f = timersettings::parse(read.line);
        // A stored size far outside any screen is held where it still
        // converts to a whole number of twips.
        static constexpr float Farthest = 1e9f;
        auto size = [](const std::optional<float> &v) -> std::optional<int> {
            if (!v)
                return std::nullopt;
            return int(qBound(-Farthest, *v, Farthest));
        };
        placement::StoredPlace stored;
        stored.top = f.top;
        stored.left = f.left;
        stored.width = size(f.width);
        stored.height = size(f.height);
        placement::restore(this, stored);
        QCoreApplication::processEvents();
        timersettings::applyOptions(f, m_state);
        if (m_state.timerTranslucent)
            setWindowAlpha(this, m_state.timerAlpha);
    } else {
        // The first start: the top left of the screen, clear of the sponsor
        // window that opens in the middle of it.
        placement::restore(this, {FirstStartEdge, FirstStartEdge, std::nullopt, std::nullopt});
    }
    // Without count-down the timer counts up, whatever the file said.
    if (!m_state.countDownMode)
        m_state.countUpMode = true;
    m_windows.showSponsorWindow();
    setStaysOnTop(this, m_state.timerOnTop);
    m_engine.reset();
    fit();
}

void TimerWindow::fit()
{
    if (m_fitting)
        return;
    m_fitting = true;
    if (placement::outerHeight(this) < MinimumWindowHeight)
        placement::setOuterHeight(this, MinimumWindowHeight);
    const DisplayBand band = displayBand(placement::outerHeight(this), m_state.startMinutes);
    QFont font = m_display->font();
    if (band.fontSize > 0)
        font.setPointSize(band.fontSize);
    m_display->setFont(font);
    m_bandFontSize = font.pointSize();
    m_display->resize(m_display->width(), band.labelHeight);
    QCoreApplication::processEvents();
    fitLabelWidth();
    m_fittedHeight = placement::outerHeight(this);
    m_fitting = false;
}

void TimerWindow::fitLabelWidth()
{
    // The label is wider than its text and the text sits at its right edge;
    // the label never reaches past the window. A text too wide for the
    // window at the band's size is shown smaller, so none of it is cut off.
    const QString text = m_display->text();
    // The display's room: the window's inner size below the menu bar (the
    // central widget's own size is set only when the window is laid out).
    // The band follows the outer height, so a tall frame leaves less of it
    // inside than the band's size needs: the digits are shown smaller then.
    const int room = width() - m_display->x();
    const int roomHeight = height() - menuBar()->sizeHint().height() - m_display->y();
    QFont font = m_display->font();
    int size = m_bandFontSize > 0 ? m_bandFontSize : font.pointSize();
    font.setPointSize(size);
    auto fits = [&] {
        const QFontMetrics metrics(font);
        return metrics.horizontalAdvance(text) <= room && metrics.ascent() <= roomHeight;
    };
    while (size > 1 && !fits())
        font.setPointSize(--size);
    m_display->setFont(font);
    const int measured = qMax(displayLabelWidth(text, size), QFontMetrics(font).horizontalAdvance(text));
    m_display->resize(qMax(1, qMin(measured, room)), m_display->height());
    m_fittedTextLength = text.size();
}

void TimerWindow::onTick()
{
    const TimerDisplay d = m_engine.tick();
    QPalette lp = m_display->palette();
    lp.setColor(QPalette::WindowText, d.red ? QColor(255, 0, 0) : palette().color(QPalette::ButtonText));
    m_display->setPalette(lp);
    m_display->setText(d.text);
    // A longer text (the time of day, or 10:00 after 9:59) gets its width again.
    if (d.text.size() != m_fittedTextLength)
        fitLabelWidth();
    setWindowTitle(d.caption);
}

void TimerWindow::openSettings()
{
    SettingsDialog dialog(m_state, this, this);
    dialog.exec();
}

void TimerWindow::exitCommand()
{
    setStaysOnTop(this, false);
    close();
}

void TimerWindow::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (m_state.patternWindowOpen)
        m_windows.closePatternWindow();
    if (m_state.sponsorOpen)
        m_windows.closeSponsorWindow();
    const QString line =
        timersettings::format(m_state, float(placement::outerTop(this)), float(placement::outerLeft(this)),
                              float(placement::outerWidth(this)), float(placement::outerHeight(this)));
    saveSettingsOnClose(this, ProgramFolder::file(timersettings::fileName()), line);
    m_engine.stop();
    m_windows.closePatternWindow();
    m_ticker.stop();
    emit unloaded();
}

void TimerWindow::closeEvent(QCloseEvent *event)
{
    unload();
    event->accept();
}

void TimerWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    fit();
}

void TimerWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // The window manager's frame arrives after the window is shown and changes
    // the outer height without a resize: fit the display to it.
    if (placement::outerHeight(this) != m_fittedHeight)
        fit();
}

void TimerWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Whenever the window becomes active it is at least that high.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        placement::outerHeight(this) < MinimumActiveWindowHeight)
        placement::setOuterHeight(this, MinimumActiveWindowHeight);
}

} // namespace vantoro
