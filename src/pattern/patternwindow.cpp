#include "pattern/patternwindow.h"

#include "core/programfolder.h"
#include "core/settingsfile.h"
#include "core/twips.h"
#include "core/windowcolour.h"
#include "pattern/elidedlabel.h"
#include "pattern/patternicon.h"
#include "pattern/patternlayout.h"
#include "pattern/picturebox.h"
#include "pattern/recordgrid.h"
#include "pattern/tabcontrol.h"
#include "patterncore/callingcommands.h"
#include "patterncore/callingengine.h"
#include "patterncore/callingschedule.h"
#include "patterncore/datasource.h"
#include "patterncore/patterncaller.h"
#include "patterncore/patternqueries.h"
#include "patterncore/patternselection.h"
#include "patterncore/patternsettings.h"
#include "patterncore/recordsetmodel.h"
#include "speech/api/outputformats.h"
#include "winsvc/messagebox.h"
#include "winsvc/programwindows.h"
#include "winsvc/settingssave.h"
#include "winsvc/windoweffects.h"
#include "winsvc/windoweffectsupport.h"
#include "winsvc/windowplacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

using namespace vantoro::core;
using namespace vantoro::patterncore;
using namespace vantoro::speech;
using namespace vantoro::winsvc;

namespace vantoro::pattern {

using patternerror::Failure;

namespace {

using namespace patternlayout;

} // namespace

PatternWindow::PatternWindow(AppState &state, ProgramWindows &windows, VoiceFactory voiceFactory,
                             QWidget *parent)
    : QMainWindow(parent), m_state(state), m_windows(windows), m_voiceFactory(std::move(voiceFactory)),
      m_caller(new PatternCaller(state))
{
    setObjectName(QStringLiteral("frmPattern"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Pattern Call"));
    setWindowIcon(patternWindowIcon());
    // The layout in twips is made for a small sans serif face; a larger
    // desktop font would clip the captions.
    QFont face(QStringLiteral("Arial"));
    face.setStyleHint(QFont::SansSerif);
    face.setPointSizeF(8.25);
    setFont(face);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, windowColour());
    setPalette(pal);

    buildMenus();

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("client"));
    setCentralWidget(central);
    m_tabs = new TabControl(central);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    layout::place(m_tabs, patternlayout::Table);
    buildSelectPatternTab();
    buildManeuversTab();
    buildDiagramsTab();
    buildSettingsTab();
    // The window is created on the "Aresti Diagrams" tab; the load moves it.
    m_tabs->setCurrentIndex(DiagramsPage);
    connect(m_tabs, &TabControl::currentChanged, this, &PatternWindow::tabChanged);

    // A call longer than the window is cut with "…"; its tool tip has all of it.
    m_statusText = new ElidedLabel;
    m_statusText->setObjectName(QStringLiteral("StatusBar1Panel1"));
    m_statusText->setTextFormat(Qt::PlainText);
    // A long announcement must not widen the window.
    m_statusText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(m_statusText, 1);
    // A schedule the file could not take is told in the bar's right part,
    // beside the calls, until a schedule is saved again.
    m_scheduleNotice = new ElidedLabel;
    m_scheduleNotice->setObjectName(QStringLiteral("StatusBar1Notice"));
    // It takes the room its text needs, up to two thirds of the bar (cut with
    // "…" beyond that, its tool tip says all); the calls take the rest.
    m_scheduleNotice->setTextFormat(Qt::PlainText);
    m_scheduleNotice->setMinimumWidth(1);
    statusBar()->addPermanentWidget(m_scheduleNotice);
    m_scheduleNotice->hide();
    statusBar()->setFixedHeight(twips::toPixels(StatusBarHeight));
    statusBar()->setSizeGripEnabled(true);

    resize(twips::toPixels(WindowWidth), twips::toPixels(ClientHeight) + menuBar()->sizeHint().height());
    // However small a stored size, the menu bar, a row of the tabs and the
    // status bar with the call stay in view.
    setMinimumSize(menuBar()->sizeHint().width(), menuBar()->sizeHint().height() +
                                                      twips::toPixels(MinimumTabsHeight) +
                                                      statusBar()->height());

    CallingCommands *commands = &m_caller->commands();
    connect(commands, &CallingCommands::patternChoiceMissing, this, &PatternWindow::showPatternChoiceMissing);
    connect(commands, &CallingCommands::stateChanged, this, &PatternWindow::followCallingState);
    connect(m_caller, &PatternCaller::scheduleNotSaved, this, [this](const Failure &why) {
        const QString notice = QStringLiteral("Schedule not saved, calling follows it: ");
        m_scheduleNotice->setText(notice + why.description);
        m_scheduleNotice->setToolTip(notice + why.message());
        m_scheduleNotice->show();
    });
    connect(m_caller, &PatternCaller::scheduleSaved, this, [this] {
        m_scheduleNotice->hide();
        m_scheduleNotice->clear();
        m_scheduleNotice->setToolTip(QString());
    });
    // The window owns the caller. As the last of its children made here, the
    // caller goes after the grids, models and picture boxes bound to its data
    // sources; its own teardown stops calling.
    m_caller->setParent(this);
}

PatternWindow::~PatternWindow() = default;

QAbstractButton *PatternWindow::loadPictureButton() const
{
    return m_loadPictureButton;
}

void PatternWindow::commitPictureGridEdit()
{
    m_pictureGrid->commitPendingEdit();
}

// The text in the edit line, which may be the prompt or a half-typed name and need not be the
// loaded pattern.
QString PatternWindow::patternChoice() const
{
    return m_patternChoice->currentText();
}

QAbstractButton *PatternWindow::teachTimingsButton() const
{
    return m_teachButton;
}

// ---- load ----

void PatternWindow::report(const Failure &failure)
{
    if (!failure.isFailure())
        return;
    if (m_fromControls)
        m_caller->commands().tellPilot(failure.message());
    else
        msgbox::show(this, failure.message());
}

void PatternWindow::runFromControls(const std::function<void()> &command)
{
    const bool outer = m_fromControls;
    m_fromControls = true;
    command();
    m_fromControls = outer;
}

bool PatternWindow::choosePatternBeside(int delta)
{
    // Entry 0 is "All Patterns"; the patterns follow it.
    const int patterns = m_patternChoice->count() - 1;
    if (patterns <= 0) {
        m_caller->commands().tellPilot(QStringLiteral("No patterns to choose"));
        return false;
    }
    const int chosen = m_patternChoice->findText(m_caller->loadedChoice());
    int place = chosen >= 1 ? chosen - 1 : (delta > 0 ? -1 : 0);
    place = ((place + delta) % patterns + patterns) % patterns;
    m_patternChoice->setCurrentIndex(place + 1);
    const bool ok = patternChosen();
    if (ok)
        m_caller->commands().tellPilot(m_caller->loadedChoice());
    return ok;
}

void PatternWindow::restoreLastPattern()
{
    const QString last = m_preferences.lastPattern;
    if (last.isEmpty() || last == selection::AllPatterns)
        return;
    const int entry = m_patternChoice->findText(last, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (entry < 1)
        return;
    m_patternChoice->setCurrentIndex(entry);
    patternChosen();
}

// QScrollBar would silently clamp a value outside its range. Here it is refused with a message and
// the slider keeps its old value. The message used is the one for speeds, so another kind of
// slider would need its own failure code.
bool PatternWindow::assignSlider(QScrollBar *slider, int value)
{
    if (value < slider->minimum() || value > slider->maximum()) {
        report(patternerror::make(patternerror::SpeedOutOfRange, QString::number(value)));
        return false;
    }
    slider->setValue(value);
    return true;
}

void PatternWindow::load()
{
    using namespace patternerror;
    m_unloaded = false;

    // The settings file; without one the line is empty and nothing is said.
    QString line;
    const settingsfile::ReadResult read =
        settingsfile::readFirstLine(ProgramFolder::file(patternsettings::FileName));
    switch (read.status) {
    case settingsfile::ReadStatus::Ok:
        line = read.line;
        break;
    case settingsfile::ReadStatus::NotFound:
        break;
    case settingsfile::ReadStatus::EndOfFile:
        report(make(SettingsFileEmpty, patternsettings::FileName));
        break;
    case settingsfile::ReadStatus::Unreadable:
        report(make(SettingsFileUnreadable, patternsettings::FileName));
        break;
    }
    if (!line.isEmpty())
        applySettingsLine(line);
    m_preferences = callerpreferences::read(ProgramFolder::file(callerpreferences::FileName));
    setMirrorDiagrams(m_preferences.mirrorDiagrams);

    // The first tab, with the manoeuvres' tab hidden until calling shows it.
    placeCurrentPanel();
    setStaysOnTop(this, m_state.patternOnTop);
    m_tabs->setCurrentIndex(SelectPatternPage);
    m_tabs->setTabVisible(ManeuversPage, false);

    // Before any database step: a file this program cannot read may be converted.
    emit databaseAboutToOpen(ProgramFolder::file(queries::DatabaseFileName));
    const QStringList names = m_caller->open(ProgramFolder::file(queries::DatabaseFileName),
                                             [this](const Failure &f) { report(f); });
    fillPatternList(names);
    restoreLastPattern();

    initializeSpeech();

    // The options again, now that everything they act on is in place.
    m_translucentOption->setChecked(m_state.patternTranslucent != 0);
    if (m_state.patternTranslucent)
        setWindowAlpha(this, m_state.patternAlpha);
    m_onTopOption->setChecked(m_state.patternOnTop != 0);
    m_showDiagramsOption->setChecked(m_state.showDiagrams != 0);
    setStaysOnTop(this, m_state.patternOnTop);
    // What the desktop cannot do is greyed, with a line that says why.
    showWindowEffectSupport(windowEffectSupport(), m_onTopOption, m_translucentOption, m_opacitySlider,
                            m_effectsNote);
    assignSlider(m_speedSlider, m_state.speedPercent);
    m_caller->finishLoad();
    // The board comes back when it was open as the window last closed.
    if (m_preferences.boardOpen)
        emit callBoardRequested();
}

void PatternWindow::reloadDatabase()
{
    m_caller->engine().stopCalling();
    fillPatternList(m_caller->open(ProgramFolder::file(queries::DatabaseFileName),
                                   [this](const Failure &f) { report(f); }));
    m_caller->finishLoad();
}

void PatternWindow::applySettingsLine(const QString &line)
{
    const patternsettings::ReadLine read = patternsettings::parse(line);
    for (const Failure &failure : read.failures)
        report(failure);
    restorePlace(read.fields);
    QCoreApplication::processEvents();

    const patternsettings::Fields &f = read.fields;
    patternsettings::applyOptions(f, m_state);
    m_translucentOption->setChecked(m_state.patternTranslucent != 0);
    m_onTopOption->setChecked(m_state.patternOnTop != 0);
    m_showDiagramsOption->setChecked(m_state.showDiagrams != 0);
    m_followedByOption->setChecked(m_state.followedBy != 0);
    if (f.alpha && m_state.patternAlpha <= m_opacitySlider->maximum())
        m_opacitySlider->setValue(m_state.patternAlpha);
}

void PatternWindow::restorePlace(const patternsettings::Fields &f)
{
    placement::StoredPlace stored;
    stored.top = f.top;
    stored.left = f.left;
    stored.width = f.width;
    stored.height = f.height;
    placement::restore(this, stored);
}

void PatternWindow::fillPatternList(const QStringList &names)
{
    m_patternChoice->clear();
    m_patternChoice->setEditText(selection::Prompt);
    m_patternChoice->addItem(selection::AllPatterns);
    m_patternChoice->addItems(names);
    // The prompt is shown until an entry is chosen; it is no entry itself.
    m_patternChoice->setCurrentIndex(-1);
    // Needed a second time: the first entry added to the empty box became the current one and
    // replaced the prompt, and going back to -1 cleared the text.
    m_patternChoice->setEditText(selection::Prompt);
}

void PatternWindow::initializeSpeech()
{
    {
        const QSignalBlocker block(m_voiceChoice);
        m_voiceChoice->clear();
        m_voiceChoice->addItems(m_caller->startVoice(m_voiceFactory));
        m_voiceChoice->setCurrentIndex(-1);
    }
    // Choosing in code selects the voice, as a click does.
    if (m_voiceChoice->count() > 0) {
        m_voiceChoice->setCurrentIndex(0);
        QStringList offered;
        for (int i = 0; i < m_voiceChoice->count(); ++i)
            offered << m_voiceChoice->itemText(i);
        m_voiceChoice->setCurrentIndex(PatternCaller::startingVoice(offered, m_preferences.speaker));
    }
    // The remembered loudness, set in code as the user would.
    const int voiceVolume = m_preferences.voiceVolume, beepVolume = m_preferences.beepVolume;
    m_voiceVolumeSlider->setValue(voiceVolume);
    m_caller->setVoiceVolume(voiceVolume);
    m_beepVolumeSlider->setValue(beepVolume);
    emit beepVolumeChanged(beepVolume);

    {
        const QSignalBlocker block(m_formatChoice);
        m_formatChoice->clear();
        for (const speechformats::OutputFormat &format : speechformats::OutputFormats)
            addFormatItem(QString::fromLatin1(format.label), format.type);
        m_formatChoice->setCurrentIndex(-1);
    }
    m_formatChoice->setCurrentIndex(m_formatChoice->findData(int(speechformats::StartingFormat)));
}

// The type is stored as the entry's data, from which the handler in buildSettingsTab() reads it
// back.
void PatternWindow::addFormatItem(const QString &text, int formatType)
{
    m_formatChoice->addItem(text, formatType);
}

// ---- unload ----

void PatternWindow::closeEvent(QCloseEvent *event)
{
    // unload() closes the data sources and writes the file, so a repeated close event must not run
    // it again.
    if (!m_unloaded)
        unload();
    event->accept();
}

void PatternWindow::unload()
{
    // Set before the work begins, so a close event that arrives in the middle of it does not start
    // it a second time.
    m_unloaded = true;
    // A cell still being edited is saved before the data sources close.
    m_stepGrid->commitPendingEdit();
    m_pictureGrid->commitPendingEdit();
    m_caller->close();
    writeSettings();
    // Back to the timer window, but only when this program has the focus:
    // the simulator keeps it otherwise.
    QWidget *timer = m_windows.timerWindow();
    // A hidden timer window is left alone, and activation is tried only while this window is the
    // active one.
    if (timer && timer != this && isActiveWindow() && timer->isVisible()) {
        timer->activateWindow();
        timer->setFocus(Qt::OtherFocusReason);
    }
}

void PatternWindow::setMirrorDiagrams(bool on)
{
    if (m_mirrorOption->isChecked() != on)
        m_mirrorOption->setChecked(on);
}

void PatternWindow::writeSettings()
{
    const patternsettings::Values v =
        patternsettings::values(m_state, float(placement::outerTop(this)), float(placement::outerLeft(this)),
                                float(placement::outerWidth(this)), float(placement::outerHeight(this)));
    saveSettingsOnClose(this, ProgramFolder::file(patternsettings::FileName), patternsettings::format(v));
    // Written only when something differs from what the file holds, so a
    // caller whose preferences never changed leaves no file behind.
    const QString preferencesFile = ProgramFolder::file(callerpreferences::FileName);
    if (!(callerpreferences::read(preferencesFile) == m_preferences))
        saveSettingsFileOnClose(this, preferencesFile, callerpreferences::format(m_preferences));
}

// ---- layout ----

void PatternWindow::placeCurrentPanel()
{
    const int current = m_tabs->currentIndex();
    if (current >= 0 && current < PageCount)
        m_tabPanels[current]->move(twips::toPixels(PanelLeft), twips::toPixels(PanelTop));
}

void PatternWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    fitToWindowSize();
    // A window 900 pixels wide leaves the notice at most 600; multiplying before dividing keeps
    // the whole-number division from losing more than a fraction of a pixel.
    m_scheduleNotice->setMaximumWidth(width() * 2 / 3);
}

// Fitted again on showing, because the frame's size is known only once the window is on screen and
// the fit depends on the outer width.
void PatternWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    fitToWindowSize();
}

void PatternWindow::fitToWindowSize()
{
    // The client area below the menu bar, status bar included, and the outer width.
    layout::fit(this, Table, m_tabs->currentIndex(),
                twips::fromPixels(height() - menuBar()->sizeHint().height()), placement::outerWidth(this));
}

void PatternWindow::tabChanged()
{
    fitToWindowSize();
    m_libraryPicture->setDataField(PictureFieldName);
    m_currentDiagram->setDataField(PictureFieldName);
    m_nextDiagram->setDataField(PictureFieldName);
}

// ---- options and commands ----

void PatternWindow::translucentClicked(bool checked)
{
    translucentOptionClicked(this, checked, m_state.patternTranslucent, m_state.patternAlpha,
                             m_opacitySlider);
}

void PatternWindow::opacitySliderChanged(int value)
{
    vantoro::winsvc::opacitySliderChanged(this, value, m_state.patternTranslucent, m_state.patternAlpha);
}

void PatternWindow::onTopClicked(bool checked)
{
    m_state.patternOnTop = checked;
    setStaysOnTop(this, checked);
}

void PatternWindow::startStopClicked()
{
    // The text may name a pattern typed (and completed) without choosing it:
    // that pattern is chosen first, so that the steps called are the ones named.
    const QString text = m_patternChoice->currentText();
    if (m_caller->startChoice(text) == selection::StartChoice::SelectFirst) {
        m_patternChoice->setCurrentIndex(m_patternChoice->findText(text));
        // When the pattern cannot be loaded, patternChosen() has already reported it and put the
        // box back, so calling must not start with the steps of another pattern.
        if (!patternChosen())
            return;
    }
    m_caller->commands().startStop(text, m_speedSlider->value());
}

void PatternWindow::followCallingState(const CallingState &state)
{
    if (state.statusSerial != m_statusSerial) {
        m_statusSerial = state.statusSerial;
        m_statusText->setText(state.statusText);
        m_statusText->setToolTip(QString()); // a failure's explanation went with its message
    }
    // Each call of the schedule brings the diagrams to the front; the end of
    // the pattern brings the window back from minimised or maximised.
    if (state.scheduledCalls != m_scheduledCalls) {
        m_scheduledCalls = state.scheduledCalls;
        if (m_state.showDiagrams) {
            m_tabs->setTabVisible(ManeuversPage, true);
            m_tabs->setCurrentIndex(ManeuversPage);
        }
    }
    if (state.finished && !m_finished)
        restoreWindowState();
    m_finished = state.finished;
    // The diagrams are there while a figure has been said; a call outside
    // the schedule brings them up as a scheduled call does.
    if (state.lastCalledRow < 0) {
        m_tabs->setTabVisible(ManeuversPage, false);
    } else if (m_state.showDiagrams && !state.isCalling() && !m_tabs->isTabVisible(ManeuversPage)) {
        m_tabs->setTabVisible(ManeuversPage, true);
        m_tabs->setCurrentIndex(ManeuversPage);
    }
}

void PatternWindow::showPatternChoiceMissing()
{
    if (m_fromControls) {
        m_caller->commands().tellPilot(QStringLiteral("No pattern chosen"));
        return;
    }
    msgbox::show(this, QStringLiteral("You Must Select a pattern in the Drop Down Box First."),
                 QStringLiteral("Select Pattern"), msgbox::Icon::Information);
    m_tabs->setCurrentIndex(SelectPatternPage);
}

// Sets the label as well, because keys, arrow clicks and assignSlider() change the value without a
// sliderMoved signal.
void PatternWindow::speedChanged(int value)
{
    m_speedLabel->setText(schedule::speedLabel(value));
    m_caller->setSpeed(value);
}

void PatternWindow::speedDragged(int value)
{
    m_speedLabel->setText(schedule::speedLabel(value));
}

bool PatternWindow::choosePatternNamed(const QString &name)
{
    const int index = m_patternChoice->findText(name);
    if (index < 0)
        return false;
    m_patternChoice->setCurrentIndex(index);
    return patternChosen();
}

bool PatternWindow::patternChosen()
{
    if (m_caller->choosePattern(m_patternChoice->currentText())) {
        m_preferences.lastPattern = m_caller->loadedChoice();
        return true;
    }
    // The steps shown stay those of the loaded choice, and so does the box.
    report(m_caller->steps().lastError());
    const int loaded = m_patternChoice->findText(m_caller->loadedChoice());
    if (m_caller->loadedChoice().isEmpty() || loaded < 0) {
        m_patternChoice->setCurrentIndex(-1);
        m_patternChoice->setEditText(selection::Prompt);
    } else {
        m_patternChoice->setCurrentIndex(loaded);
    }
    return false;
}

void PatternWindow::restoreWindowState()
{
    const Qt::WindowStates s = windowState();
    if (!(s & (Qt::WindowMinimized | Qt::WindowMaximized)))
        return;
    // Back to its normal size, but the keyboard stays with the simulator.
    const bool noActivate = testAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    // Both bits are cleared together, because a minimized window can also carry the maximized bit
    // and would otherwise come back maximized. The remaining state bits are kept.
    setWindowState(s & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    // The earlier value is put back, so a later show() activates the window or not just as it did
    // before.
    setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
}

} // namespace vantoro::pattern
