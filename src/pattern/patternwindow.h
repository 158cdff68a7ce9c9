#pragma once

#include "core/appstate.h"
#include "patterncore/callerpreferences.h"
#include "patterncore/patternerrors.h"
#include "patterncore/patternschema.h"
#include "speech/api/voiceengine.h"

#include <QMainWindow>
#include <functional>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QScrollBar;
class QToolButton;

namespace vantoro::patterncore {
struct CallingState;
class PatternCaller;
} // namespace vantoro::patterncore
namespace vantoro::patterncore::patternsettings {
struct Fields;
}
namespace vantoro::winsvc {
class ProgramWindows;
}

namespace vantoro::pattern {

class ElidedLabel;
class PictureBox;
class RecordGrid;
class TabControl;

/// The pattern caller window "Pattern Call": the pattern choice and step
/// grid, the diagrams of the manoeuvres being called, the picture library and
/// the window's options, on four tabs, over a PatternCaller that does the
/// work. It remembers its place, size and options in "RC Pattern Settings.txt".
///
/// The window deletes itself when it closes; every opening is a new window
/// whose load() runs the whole load sequence again.
class PatternWindow : public QMainWindow
{
    Q_OBJECT

public:
    PatternWindow(core::AppState &state, winsvc::ProgramWindows &windows, speech::VoiceFactory voiceFactory,
                  QWidget *parent = nullptr);
    ~PatternWindow() override;

    /// The load sequence: settings file, place and options, database, pattern
    /// list, voice, speed. Each failing step shows its own message and the
    /// sequence goes on.
    void load();
    /// Creates the window's voice and fills the voice and format lists.
    void initializeSpeech();

    /// Reads the pattern database again after another part changed it: stops
    /// calling, reopens every step and picture and lists the patterns anew.
    void reloadDatabase();

    /// What the window shows and calls.
    patterncore::PatternCaller &caller() const { return *m_caller; }
    /// What the caller remembers beyond its settings line ("Vantoro Caller.ini"):
    /// read when the window loads, written when it closes.
    patterncore::callerpreferences::Preferences &preferences() { return m_preferences; }
    /// "Mirror Diagrams" on the "Aresti Diagrams" tab: every diagram of the
    /// window drawn mirrored left to right, kept in the preferences.
    void setMirrorDiagrams(bool on);

    // ---- for the picture library ----

    /// The button that loads a picture file into the current picture.
    QAbstractButton *loadPictureButton() const;
    /// The picture box of the picture library's current row.
    PictureBox *libraryPicture() const { return m_libraryPicture; }
    /// Writes a cell edit still open in the picture grid to the database.
    void commitPictureGridEdit();

    // ---- for the hands-free controls ----

    /// The pattern choice as the drop-down shows it.
    QString patternChoice() const;
    /// Chooses the pattern `name` in the drop-down, as a click on it does.
    /// Returns false when there is none of that name or it cannot be loaded.
    bool choosePatternNamed(const QString &name);
    /// The menu's "Start/Stop".
    QAction *startStopAction() const { return m_startStopAction; }
    /// "Teach Timings" on the "Select Pattern" tab.
    QAbstractButton *teachTimingsButton() const;
    /// Runs `command` as given by a key or a switch: what would be a message
    /// box is told to the pilot instead (spoken and shown on the board), so
    /// the simulator keeps the keyboard.
    void runFromControls(const std::function<void()> &command);
    /// True while a command given by a key or a switch runs.
    bool isRunningFromControls() const { return m_fromControls; }
    /// Chooses the pattern `delta` places on from the chosen one in the
    /// drop-down ("All Patterns" and the prompt left out, round at the ends)
    /// and tells its name. False when there is none to choose.
    bool choosePatternBeside(int delta);

signals:
    /// File > "About".
    void aboutRequested();
    /// "&Help".
    void helpRequested();
    /// File > "Controls...".
    void controlsRequested();
    /// File > "Call Board...", and the end of a load when the board was
    /// open as the window last closed (preferences().boardOpen; whoever opens
    /// the board keeps that field up to date).
    void callBoardRequested();
    /// The user set the loudness of the beeps (per cent) on the Form Settings tab.
    void beepVolumeChanged(int percent);
    /// File > "Draw Diagram...", on the picture the window shows now (0 for none).
    void drawDiagramRequested(int pictureId);
    /// File > "Export Pattern...", "Import Pattern...", "Export Steps as CSV...", "Import Steps from CSV...".
    void exportPatternRequested();
    void importPatternRequested();
    void exportStepsRequested();
    void importStepsRequested();
    /// File > "Import Sequence..." and "Import Sequence Link...".
    void importSequenceRequested();
    void importSequenceLinkRequested();
    /// The load is about to open the pattern database `path`; nothing has read it yet.
    void databaseAboutToOpen(const QString &path);
    /// "Mirror Diagrams" was changed (by the user or setMirrorDiagrams()).
    void mirrorDiagramsChanged(bool on);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    /// The field of the picture tables that the picture boxes show.
    static inline const QString &PictureFieldName = patterncore::schema::pictures::Picture;

    void buildMenus();
    void drawDiagramClicked();
    void buildSelectPatternTab();
    void buildManeuversTab();
    void buildDiagramsTab();
    void buildSettingsTab();

    void report(const patterncore::patternerror::Failure &failure);
    void applySettingsLine(const QString &line);
    void restorePlace(const patterncore::patternsettings::Fields &fields);
    bool assignSlider(QScrollBar *slider, int value);
    void fillPatternList(const QStringList &names);
    /// Chooses the pattern chosen when the window last closed, if it is still listed.
    void restoreLastPattern();
    void unload();
    void writeSettings();

    void placeCurrentPanel();
    void fitToWindowSize();
    void tabChanged();
    void addFormatItem(const QString &text, int formatType);

    void translucentClicked(bool checked);
    void opacitySliderChanged(int value);
    void onTopClicked(bool checked);
    void startStopClicked();
    void showPatternChoiceMissing();
    void speedChanged(int value);
    void speedDragged(int value);
    bool patternChosen();
    void restoreWindowState();
    void followCallingState(const patterncore::CallingState &state);

    core::AppState &m_state;
    winsvc::ProgramWindows &m_windows;
    speech::VoiceFactory m_voiceFactory;
    patterncore::PatternCaller *m_caller;

    TabControl *m_tabs = nullptr;
    QFrame *m_tabPanels[4] = {};
    QComboBox *m_patternChoice = nullptr;
    QToolButton *m_announceButton = nullptr;
    QToolButton *m_teachButton = nullptr;
    QAction *m_startStopAction = nullptr;
    QScrollBar *m_speedSlider = nullptr;
    QLabel *m_speedLabel = nullptr;
    RecordGrid *m_stepGrid = nullptr;
    PictureBox *m_currentDiagram = nullptr;
    PictureBox *m_nextDiagram = nullptr;
    QToolButton *m_loadPictureButton = nullptr;
    QCheckBox *m_mirrorOption = nullptr;
    RecordGrid *m_pictureGrid = nullptr;
    PictureBox *m_libraryPicture = nullptr;
    QComboBox *m_voiceChoice = nullptr;
    QComboBox *m_formatChoice = nullptr;
    QCheckBox *m_translucentOption = nullptr;
    QScrollBar *m_opacitySlider = nullptr;
    QScrollBar *m_voiceVolumeSlider = nullptr;
    QScrollBar *m_beepVolumeSlider = nullptr;
    QCheckBox *m_onTopOption = nullptr;
    QCheckBox *m_showDiagramsOption = nullptr;
    QCheckBox *m_followedByOption = nullptr;
    QLabel *m_effectsNote = nullptr; ///< why on-top or translucency is greyed
    ElidedLabel *m_statusText = nullptr;
    ElidedLabel *m_scheduleNotice = nullptr;

    patterncore::callerpreferences::Preferences m_preferences;
    bool m_unloaded = false;
    bool m_fromControls = false;
    int m_statusSerial = 0;   ///< of the status text shown
    int m_scheduledCalls = 0; ///< of the calling state followed last
    bool m_finished = false;  ///< the calling state followed last had run to its end
};

} // namespace vantoro::pattern
