#include "timerwindow.h"

#include "displayfitting.h"
#include "messagebox.h"
#include "programfolder.h"
#include "programwindows.h"
#include "settingsdialog.h"
#include "settingsfile.h"
#include "timersettings.h"
#include "waitseconds.h"
#include "windoweffects.h"
#include "windowplacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>

namespace vantoro {

namespace {
const QColor kBackground(192, 192, 255);
}

TimerWindow::TimerWindow(AppState &state, ProgramWindows &windows, TimerEngine::BeepFn beep, QWidget *parent)
    : QMainWindow(parent), m_state(state), m_windows(windows),
      m_engine(state, std::move(beep), &WaitSeconds), m_ticker(1000, this)
{
    setObjectName(QStringLiteral("frmVantoro"));
    setWindowTitle(QStringLiteral("Vantoro"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);
    setAutoFillBackground(true);

    auto *central = new QWidget(this);
    central->setAutoFillBackground(true);
    central->setPalette(pal);
    setCentralWidget(central);

    m_lblMinSec = new QLabel(QStringLiteral("Min:Sec"), central);
    m_lblMinSec->setObjectName(QStringLiteral("lblMinSec"));
    m_lblMinSec->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_lblMinSec->setGeometry(7, 0, 186, 56);
    m_lblMinSec->setFont(QFont(QStringLiteral("Arial"), 36, QFont::Bold));
    QPalette lp = m_lblMinSec->palette();
    lp.setColor(QPalette::WindowText, Qt::black);
    lp.setColor(QPalette::Window, kBackground);
    m_lblMinSec->setPalette(lp);

    QMenuBar *bar = menuBar();
    // A compact menu font, so that all four entries fit the narrow window.
    QFont menuFont(QStringLiteral("Arial"));
    menuFont.setPointSizeF(8.5);
    bar->setFont(menuFont);
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    m_mnuSettings = file->addAction(QStringLiteral("Vantoro Settings"), this, &TimerWindow::openSettings);
    m_mnuCallPattern = file->addAction(QStringLiteral("Pattern Calling"), this, [this] {
        m_state.PatternFormOpen = True;
        m_windows.showPatternWindow();
    });
    m_mnuAbout = file->addAction(QStringLiteral("&About"), this, &TimerWindow::aboutRequested);
    m_mnuExit = file->addAction(QStringLiteral("&Exit"), this, &TimerWindow::exitCommand);
    m_mnuStartStop = bar->addAction(QStringLiteral("Start/Stop"), this, [this] { m_engine.startStop(); });
    m_mnuReset = bar->addAction(QStringLiteral("Reset"), this, [this] { m_engine.reset(); });
    m_mnuHelp = bar->addAction(QStringLiteral("&Help"), this, &TimerWindow::helpRequested);
    m_mnuSettings->setObjectName(QStringLiteral("mnuSettings"));
    m_mnuCallPattern->setObjectName(QStringLiteral("mnuCall_Pattern"));
    m_mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
    m_mnuExit->setObjectName(QStringLiteral("mnuExit"));
    m_mnuStartStop->setObjectName(QStringLiteral("mnuStartStop"));
    m_mnuReset->setObjectName(QStringLiteral("mnuReset"));
    m_mnuHelp->setObjectName(QStringLiteral("mnuHelp"));

    // The inner area starts at 3015 x 960 twips below the menu bar.
    resize(3015 / TwipsPerPixel, 960 / TwipsPerPixel + bar->sizeHint().height());

    connect(&m_ticker, &MonotonicTicker::tick, this, &TimerWindow::onTick);
    m_ticker.start();
}

TimerWindow::~TimerWindow() = default;

void TimerWindow::load()
{
    m_lblMinSec->setText(QStringLiteral("0:00"));

    const auto read = settingsfile::readFirstLine(ProgramFolder::file(timersettings::fileName()));
    if (read.status == settingsfile::ReadStatus::Ok && !read.line.isEmpty()) {
        const TimerSettingsFields f = timersettings::parse(read.line);
        const QSize screen = placement::screenSize();
        if (f.top) {
            const qint64 limit = qint64(screen.height()) - placement::outerHeight(this) - 10;
            placement::setOuterTop(this, int(limit < *f.top ? limit : *f.top));
        }
        if (f.left) {
            const qint64 limit = qint64(screen.width()) - placement::outerWidth(this) - 10;
            placement::setOuterLeft(this, int(limit < *f.left ? limit : *f.left));
        }
        if (f.width || f.height) {
            const int w = f.width ? int(qBound(-1e9f, *f.width, 1e9f)) : placement::outerWidth(this);
            const int h = f.height ? int(qBound(-1e9f, *f.height, 1e9f)) : placement::outerHeight(this);
            placement::setOuterSize(this, w, h);
        }
        QCoreApplication::processEvents();
        timersettings::applyOptions(f, m_state);
        if (m_state.TimerTranslucent)
            SetTranslucent(this, m_state.TimerAlpha);
    }
    // The mode rule: without count-down the timer counts up.
    if (!m_state.CountDownMode)
        m_state.CountUpMode = True;
    m_windows.showSponsorWindow();
    SetTopMostWindow(this, m_state.TimerOnTop);
    m_engine.reset();
    fit();
}

void TimerWindow::fit()
{
    if (m_fitting)
        return;
    m_fitting = true;
    if (placement::outerHeight(this) < 1100)
        placement::setOuterHeight(this, 1100);
    const DisplayBand band = displayBand(placement::outerHeight(this), m_state.StartMins);
    QFont font = m_lblMinSec->font();
    if (band.fontSize > 0)
        font.setPointSize(band.fontSize);
    m_lblMinSec->setFont(font);
    m_lblMinSec->resize(m_lblMinSec->width(), band.labelHeight);
    QCoreApplication::processEvents();
    fitLabelWidth();
    m_fittedHeight = placement::outerHeight(this);
    m_fitting = false;
}

void TimerWindow::fitLabelWidth()
{
    // The label is wider than its text and the text sits at its right edge;
    // the label never reaches past the window, so the text's end stays in view.
    const int measured = displayLabelWidth(m_lblMinSec->text(), m_lblMinSec->font().pointSize());
    const int room = centralWidget()->width() - m_lblMinSec->x();
    m_lblMinSec->resize(qMax(1, qMin(measured, room)), m_lblMinSec->height());
    m_fittedTextLength = m_lblMinSec->text().size();
}

void TimerWindow::onTick()
{
    const TimerDisplay d = m_engine.tick();
    QPalette lp = m_lblMinSec->palette();
    lp.setColor(QPalette::WindowText, d.red ? QColor(255, 0, 0) : palette().color(QPalette::ButtonText));
    m_lblMinSec->setPalette(lp);
    m_lblMinSec->setText(d.text);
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
    SetTopMostWindow(this, False);
    close();
}

void TimerWindow::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (m_state.PatternFormOpen)
        m_windows.closePatternWindow();
    if (m_state.SplashOpen)
        m_windows.closeSponsorWindow();
    const QString line = timersettings::format(m_state, float(placement::outerTop(this)),
                                               float(placement::outerLeft(this)),
                                               float(placement::outerWidth(this)),
                                               float(placement::outerHeight(this)));
    settingsfile::writeLine(ProgramFolder::file(timersettings::fileName()), line);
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
    // Whenever the window becomes active it is at least 1600 twips high.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && placement::outerHeight(this) < 1600)
        placement::setOuterHeight(this, 1600);
}

} // namespace vantoro
