#pragma once

#include "appstate.h"
#include "patternerrors.h"
#include "voiceengine.h"

#include <QMainWindow>
#include <memory>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QScrollBar;
class QTimer;
class QToolButton;

namespace vantoro {

class CallingEngine;
class DataSource;
class PictureBox;
class ProgramWindows;
class RecordGrid;
class TabControl;

/// The pattern caller window "Pattern Call" (frmPattern): the pattern
/// selector and step grid, the diagrams of the manoeuvres being called, the
/// picture library and the window's options, on four tabs. It remembers its
/// place, size and options in "RC Pattern Settings.txt".
///
/// The window deletes itself when it closes; every opening is a new window
/// whose load() runs the whole load sequence again.
class PatternWindow : public QMainWindow
{
    Q_OBJECT

public:
    PatternWindow(AppState &state, ProgramWindows &windows, VoiceFactory voiceFactory,
                  QWidget *parent = nullptr);
    ~PatternWindow() override;

    /// The load sequence: settings file, place and options, data sources,
    /// pattern list, voice, speed. Each failing step shows its own message and
    /// the sequence goes on.
    void load();
    /// Creates the window's voice and fills the speaker and format lists.
    void Initialize_Speech();

    // ---- for the picture library ----

    /// The picture library's data source (Picture_List).
    DataSource &data2() const { return *m_data2; }
    /// The grid of pictures.
    RecordGrid *tdbGrid2() const { return m_tdbGrid2; }
    /// The picture box that shows the current picture of the library.
    PictureBox *picture1() const { return m_picture1; }
    /// The load-picture button.
    QAbstractButton *loadPictureButton() const;
    /// The calling tick.
    QTimer *timer1() const { return m_timer1; }
    /// Writes a cell edit still open in the picture grid to the database.
    void commitPictureGridEdit();

    // ---- parts the window is made of ----

    DataSource &data1() const { return *m_data1; }
    DataSource &data3() const { return *m_data3; }
    DataSource &data4() const { return *m_data4; }
    RecordGrid *tdbGrid1() const { return m_tdbGrid1; }
    PictureBox *picture2() const { return m_picture2; }
    PictureBox *picture3() const { return m_picture3; }
    TabControl *tabControl() const { return m_ssTab1; }
    CallingEngine &engine() const { return *m_engine; }
    /// The window's voice, nullptr when there is no speech engine.
    VoiceEngine *voice() const { return m_voice.get(); }

signals:
    /// File > "About".
    void aboutRequested();
    /// "&Help".
    void helpRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildMenus();
    void buildSelectPatternTab();
    void buildManeuversTab();
    void buildDiagramsTab();
    void buildSettingsTab();

    void trap(const patternerror::Failure &failure);
    void applySettingsLine(const QString &line);
    bool assignSlider(QScrollBar *slider, int value);
    void fillPatternList();
    void unload();
    void writeSettings();

    void PlaceTabPanel();
    void resizeHandler();
    void tabChanged();
    void AddFormatItem(const QString &text, int formatType);

    void translucentClicked(bool checked);
    void opacitySliderChanged(int value);
    void onTopClicked(bool checked);
    void speedChanged(int value);
    void speedScrolled(int value);
    void patternChosen();
    void voiceChosen(int index);
    void formatChosen(int index);
    void restoreWindowState();

    AppState &m_state;
    ProgramWindows &m_windows;
    VoiceFactory m_voiceFactory;
    std::unique_ptr<VoiceEngine> m_voice;

    DataSource *m_data1;
    DataSource *m_data2;
    DataSource *m_data3;
    DataSource *m_data4;
    CallingEngine *m_engine;
    QTimer *m_timer1;

    TabControl *m_ssTab1 = nullptr;
    QFrame *m_ssPanel[4] = {};
    QComboBox *m_combo1 = nullptr;
    QToolButton *m_cmdStartTalk = nullptr;
    QScrollBar *m_hScroll1 = nullptr;
    QLabel *m_label1 = nullptr;
    RecordGrid *m_tdbGrid1 = nullptr;
    PictureBox *m_picture2 = nullptr;
    PictureBox *m_picture3 = nullptr;
    QToolButton *m_sscmdLoadPic = nullptr;
    RecordGrid *m_tdbGrid2 = nullptr;
    PictureBox *m_picture1 = nullptr;
    QComboBox *m_cmbVC = nullptr;
    QComboBox *m_cmbFC = nullptr;
    QCheckBox *m_chkTranslucentPattern = nullptr;
    QScrollBar *m_hScroll2 = nullptr;
    QCheckBox *m_chkPatternOnTop = nullptr;
    QCheckBox *m_chkShowArestiDiagram = nullptr;
    QCheckBox *m_chkFollowedBy = nullptr;
    QLabel *m_statusPanel1 = nullptr;

    bool m_unloaded = false;
};

} // namespace vantoro
