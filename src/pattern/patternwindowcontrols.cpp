// The caller window's menus, its four tabs and their controls.
#include "pattern/patternwindow.h"

#include "core/twips.h"
#include "pattern/patternicon.h"
#include "pattern/patternlayout.h"
#include "pattern/picturebox.h"
#include "pattern/recordgrid.h"
#include "pattern/tabcontrol.h"
#include "patterncore/callerpreferences.h"
#include "patterncore/callingcommands.h"
#include "patterncore/callingschedule.h"
#include "patterncore/datasource.h"
#include "patterncore/patterncaller.h"
#include "patterncore/patternschema.h"
#include "patterncore/patternsettings.h"
#include "patterncore/recordsetmodel.h"
#include "speech/api/outputformats.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <iterator>

using namespace vantoro::core;
using namespace vantoro::patterncore;
using namespace vantoro::winsvc;

namespace vantoro::pattern {

namespace {

using namespace patternlayout;

// Works on a copy, so the window's own font stays as it is. The size is in points, so it follows
// the screen's resolution: 9.75 points are 13 pixels at 96 dpi.
QFont smallSansFont(const QFont &base)
{
    QFont f = base;
    f.setPointSizeF(9.75);
    return f;
}

// Makes the raised frame that a tab's controls sit on. It has no parent yet: each tab builder
// passes it to m_tabs->addTab() straight away, before placing it and before making a control on
// it.
QFrame *makePanel(const QString &name)
{
    auto *panel = new QFrame;
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(1);
    // Panels and picture boxes share the window's colour.
    panel->setAutoFillBackground(true);
    return panel;
}

// The source is bound before the field. The field name is still empty at that point, so the first
// bind loads nothing and the picture is fetched once, by setDataField().
PictureBox *makeDiagramBox(QWidget *parent, const QString &name, DataSource *source, const QString &field)
{
    auto *box = new PictureBox(parent);
    box->setObjectName(name);
    box->setDataSource(source);
    box->setDataField(field);
    return box;
}

/// The steps grid's rows: a duration below 0 is refused with a message.
class StepsModel : public RecordSetModel
{
public:
    using RecordSetModel::RecordSetModel;

    // Checks a typed duration before the base class can store it. Text that does not parse leaves
    // no number to check, so it goes on to the base class, as do edits of the other columns. On a
    // refusal, for -5 say, editRejected makes the RecordGrid that shows this model put up the
    // message, and false tells the view that nothing was stored.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // The column is recognised by its field and not by its number, so the check still finds
        // the duration if the model's columns are listed in another order.
        if (index.isValid() && role == Qt::EditRole && fieldOf(index.column()) == schedule::DurationField) {
            const auto typed = valueFromText(schedule::DurationField, value.toString(), nullptr);
            const QString why = typed ? schedule::durationProblem(*typed) : QString();
            if (!why.isEmpty()) {
                emit editRejected(why);
                return false;
            }
        }
        return RecordSetModel::setData(index, value, role);
    }
};

} // namespace

// Builds the File menu and the entries that sit on the menu bar itself; they appear in the order
// they are added. m_caller must exist by now, as Reset is connected straight to its commands
// object.
void PatternWindow::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QAction *about = file->addAction(QStringLiteral("About"));
    about->setObjectName(QStringLiteral("mnuAbout"));
    connect(about, &QAction::triggered, this, &PatternWindow::aboutRequested);
    QAction *callBoard = file->addAction(QStringLiteral("Call Board..."));
    callBoard->setObjectName(QStringLiteral("mnuCallBoard"));
    connect(callBoard, &QAction::triggered, this, &PatternWindow::callBoardRequested);
    QAction *draw = file->addAction(QStringLiteral("Draw Diagram..."));
    draw->setObjectName(QStringLiteral("mnuDrawDiagram"));
    connect(draw, &QAction::triggered, this, &PatternWindow::drawDiagramClicked);
    // Patterns in and out of the database; the composition root does the work.
    const struct {
        const char *caption, *name;
        void (PatternWindow::*signal)();
    } exchange[] = {
        {"Export Pattern...", "mnuExportPattern", &PatternWindow::exportPatternRequested},
        {"Import Pattern...", "mnuImportPattern", &PatternWindow::importPatternRequested},
        {"Export Steps as CSV...", "mnuExportSteps", &PatternWindow::exportStepsRequested},
        {"Import Steps from CSV...", "mnuImportSteps", &PatternWindow::importStepsRequested},
        {"Import Se&quence...", "mnuImportSequence", &PatternWindow::importSequenceRequested},
        {"Import Sequence &Link...", "mnuImportSequenceLink", &PatternWindow::importSequenceLinkRequested},
    };
    // An entry added to the table needs a caption, an object name and a member of the window that
    // takes no parameters. Whoever carries out the exchange connects to the window's signals and
    // need not know its menu actions.
    for (const auto &item : exchange) {
        QAction *action = file->addAction(QString::fromLatin1(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        connect(action, &QAction::triggered, this, item.signal);
    }
    QAction *controls = file->addAction(QStringLiteral("Controls..."));
    controls->setObjectName(QStringLiteral("mnuControls"));
    connect(controls, &QAction::triggered, this, &PatternWindow::controlsRequested);
    QAction *exit = file->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    // The flag is cleared first because close() delivers the close event before it returns, so
    // whatever handles that event already finds patternWindowOpen false.
    connect(exit, &QAction::triggered, this, [this] {
        m_state.patternWindowOpen = false;
        close();
    });

    // Sits on the bar with no menu below it, so one click runs startStopClicked(). The action is
    // kept in a member so that it can still be reached once the menus are built.
    QAction *startStop = m_startStopAction = menuBar()->addAction(QStringLiteral("Start/Stop"));
    startStop->setObjectName(QStringLiteral("mnuStartStop"));
    connect(startStop, &QAction::triggered, this, &PatternWindow::startStopClicked);
    QAction *reset = menuBar()->addAction(QStringLiteral("Reset"));
    reset->setObjectName(QStringLiteral("mnuReset"));
    connect(reset, &QAction::triggered, &m_caller->commands(), &CallingCommands::reset);
    QAction *help = menuBar()->addAction(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    connect(help, &QAction::triggered, this, &PatternWindow::helpRequested);
}

// Sends out the number of the diagram that the open tab is about, with 0 for none. The "Aresti
// Diagrams" and "Form Settings" tabs both fall through to the picture list.
void PatternWindow::drawDiagramClicked()
{
    // Text still in a cell editor has not reached the data source. Committing it first means that
    // an Aresti number just changed from 12 to 15 is read below as 15.
    m_stepGrid->commitPendingEdit();
    m_pictureGrid->commitPendingEdit();
    // The diagram being called on the "Pattern Maneuvers" tab, the current
    // step's on "Select Pattern", else the picture list's current row.
    const int tab = m_tabs->currentIndex();
    DataSource *source = tab == ManeuversPage       ? &m_caller->currentDiagram()
                         : tab == SelectPatternPage ? &m_caller->steps()
                                                    : &m_caller->pictureList();
    bool ok = false;
    // A step refers to its picture by PictureNum, while the picture sources hold the number in Id,
    // so the field has to change together with the source chosen above.
    const QVariant id =
        source->field(tab == SelectPatternPage ? schema::steps::PictureNum : schema::pictures::Id, &ok);
    // A field that cannot be read leaves ok false and sends 0; a null value also ends as 0,
    // through toInt().
    emit drawDiagramRequested(ok ? id.toInt() : 0);
}

// drawDiagramClicked() compares the index of the open tab with the page constants, so the tabs
// must be added in the order of those constants. Here and in the other tab builders a control gets
// its object name before layout::place(), which is handed nothing but the control and the table.
void PatternWindow::buildSelectPatternTab()
{
    QFrame *panel = m_tabPanels[SelectPatternPage] = makePanel(QStringLiteral("SSPanel1"));
    m_tabs->addTab(panel, QStringLiteral("Select Pattern"));
    layout::place(panel, patternlayout::Table);

    m_patternChoice = new QComboBox(panel);
    m_patternChoice->setObjectName(QStringLiteral("Combo1"));
    // The user can type here as well as pick, but NoInsert keeps typed text from becoming an entry
    // of the list.
    m_patternChoice->setEditable(true);
    m_patternChoice->setInsertPolicy(QComboBox::NoInsert);
    m_patternChoice->setToolTip(QStringLiteral(" Select Pattern From Drop Down "));
    layout::place(m_patternChoice, patternlayout::Table);
    // activated comes from the user's choice alone, so filling the list or setting its index in
    // code does not run patternChosen() through this connection.
    connect(m_patternChoice, &QComboBox::activated, this, &PatternWindow::patternChosen);

    m_announceButton = new QToolButton(panel);
    m_announceButton->setObjectName(QStringLiteral("cmdStartTalk"));
    m_announceButton->setIcon(style()->standardIcon(QStyle::SP_MediaVolume));
    m_announceButton->setToolTip(QStringLiteral(" Announce Current Pattern Step "));
    layout::place(m_announceButton, patternlayout::Table);
    connect(m_announceButton, &QToolButton::clicked, &m_caller->commands(),
            &CallingCommands::announceCurrentStep);

    // Teaching the timings by flying: the hands-free controls do the work.
    m_teachButton = new QToolButton(panel);
    m_teachButton->setObjectName(QStringLiteral("cmdTeachTimings"));
    m_teachButton->setIcon(teachTimingsIcon());
    // A tool button draws only its icon by default, so the text serves as the button's name and
    // not as a visible caption.
    m_teachButton->setText(QStringLiteral("Teach Timings"));
    m_teachButton->setToolTip(
        QStringLiteral(" Teach Timings: fly the pattern, tap at the end of each figure "));
    layout::place(m_teachButton, patternlayout::Table);

    m_speedSlider = new QScrollBar(Qt::Horizontal, panel);
    m_speedSlider->setObjectName(QStringLiteral("HScroll1"));
    m_speedSlider->setRange(schedule::SlowestSpeed, schedule::FastestSpeed);
    m_speedSlider->setPageStep(10);
    m_speedSlider->setSingleStep(1);
    // Set before the signals are connected, so that building the tab does not run speedChanged()
    // while m_speedLabel is still to be made.
    m_speedSlider->setValue(0);
    // Rows are rescaled once, when the thumb is released; the label follows the drag.
    m_speedSlider->setTracking(false);
    layout::place(m_speedSlider, patternlayout::Table);
    // With tracking off, a drag from 0 to 20 sends sliderMoved along the way but valueChanged only
    // once, with 20, on release. A click on an arrow or beside the thumb changes the value
    // directly and sends valueChanged alone.
    connect(m_speedSlider, &QScrollBar::valueChanged, this, &PatternWindow::speedChanged);
    connect(m_speedSlider, &QScrollBar::sliderMoved, this, &PatternWindow::speedDragged);

    m_speedLabel = new QLabel(QStringLiteral("0%"), panel);
    m_speedLabel->setObjectName(QStringLiteral("Label1"));
    m_speedLabel->setToolTip(QStringLiteral(" Speed Up or Slow Down "));
    layout::place(m_speedLabel, patternlayout::Table);

    // Each pair is a caption and the field shown under it, in column order. The model is made
    // without a parent, so the grid below takes ownership of it.
    auto *model = new StepsModel(m_caller->steps(),
                                 {{QStringLiteral("Pattern"), schema::steps::Pattern},
                                  {QStringLiteral("Step"), schema::steps::Step},
                                  {QStringLiteral("Duration Seconds"), schedule::DurationField},
                                  {QStringLiteral("Text Spoken"), schema::steps::TextSpoken},
                                  {QStringLiteral("Aresti Number"), schema::steps::PictureNum}},
                                 true);
    // The user may move and resize these columns and delete whole rows, unlike in the picture
    // grid.
    m_stepGrid = new RecordGrid(model, {true, true, true}, panel);
    m_stepGrid->setObjectName(QStringLiteral("TDBGrid1"));
    layout::place(m_stepGrid, patternlayout::Table);
    // The widths are matched to the model's columns by position, so a change to the column list
    // above needs the same change in StepColumnWidths. They are in twips, 1440 to the inch: at 96
    // dpi, 1500 twips come to 100 pixels.
    for (int c = 0; c < int(std::size(StepColumnWidths)); ++c)
        m_stepGrid->setColumnWidth(c, twips::toPixels(StepColumnWidths[c]));
}

// Shows the maneuver being called beside the one that follows. The tab needs no connections of its
// own: each box follows the data source bound to it, so moving the caller's sources is enough to
// change the pictures.
void PatternWindow::buildManeuversTab()
{
    QFrame *panel = m_tabPanels[ManeuversPage] = makePanel(QStringLiteral("SSPanel2"));
    m_tabs->addTab(panel, QStringLiteral("Pattern Maneuvers"));
    layout::place(panel, patternlayout::Table);

    auto *currentCaption = new QLabel(QStringLiteral("Current Maneuver"), panel);
    currentCaption->setObjectName(QStringLiteral("Label2"));
    currentCaption->setFont(smallSansFont(font()));
    layout::place(currentCaption, patternlayout::Table);
    auto *nextCaption = new QLabel(QStringLiteral("Next Maneuver"), panel);
    nextCaption->setObjectName(QStringLiteral("Label3"));
    nextCaption->setFont(smallSansFont(font()));
    layout::place(nextCaption, patternlayout::Table);

    m_currentDiagram =
        makeDiagramBox(panel, QStringLiteral("Picture2"), &m_caller->currentDiagram(), PictureFieldName);
    // The box takes the size of each picture it shows, so the placement table fixes its position
    // but not its lasting size.
    m_currentDiagram->setAutoSize(true);
    layout::place(m_currentDiagram, patternlayout::Table);
    m_nextDiagram =
        makeDiagramBox(panel, QStringLiteral("Picture3"), &m_caller->nextDiagram(), PictureFieldName);
    m_nextDiagram->setAutoSize(true);
    layout::place(m_nextDiagram, patternlayout::Table);
}

// The grid and the picture box share m_caller->pictureList(). Choosing a row in the grid moves the
// source's current row, and the box then shows that row's picture, with no direct link between the
// two.
void PatternWindow::buildDiagramsTab()
{
    QFrame *panel = m_tabPanels[DiagramsPage] = makePanel(QStringLiteral("SSPanel3"));
    m_tabs->addTab(panel, QStringLiteral("Aresti Diagrams"));
    layout::place(panel, patternlayout::Table);

    // Its work is done by the picture library, which connects to it.
    m_loadPictureButton = new QToolButton(panel);
    m_loadPictureButton->setObjectName(QStringLiteral("sscmdLoadPic"));
    m_loadPictureButton->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    m_loadPictureButton->setToolTip(QStringLiteral(" Load Picture From File "));
    layout::place(m_loadPictureButton, patternlayout::Table);

    // The sequence flown from the other end of the box; the pictures stay as stored.
    m_mirrorOption = new QCheckBox(QStringLiteral("Mirror Diagrams"), panel);
    m_mirrorOption->setObjectName(QStringLiteral("chkMirrorDiagrams"));
    m_mirrorOption->setToolTip(QStringLiteral("Draw every diagram mirrored left to right"));
    layout::place(m_mirrorOption, patternlayout::Table);
    // The boxes are looked up when the option is toggled and not now, so m_libraryPicture may be
    // made further down. The other two come from buildManeuversTab(), so both tabs must be built
    // before the first toggle. setChecked() in code also runs this when it changes the state.
    connect(m_mirrorOption, &QCheckBox::toggled, this, [this](bool on) {
        m_preferences.mirrorDiagrams = on;
        for (PictureBox *box : {m_currentDiagram, m_nextDiagram, m_libraryPicture})
            box->setMirrored(on);
        emit mirrorDiagramsChanged(on);
    });

    auto *model = new RecordSetModel(m_caller->pictureList(),
                                     {{QStringLiteral("Number"), schema::pictures::Id},
                                      {QStringLiteral("Description"), schema::pictures::Description}},
                                     true);
    // Columns stay where they are and rows cannot be deleted from this grid, so the Delete key is
    // left to the table view.
    m_pictureGrid = new RecordGrid(model, {false, false, false}, panel);
    m_pictureGrid->setObjectName(QStringLiteral("TDBGrid2"));
    layout::place(m_pictureGrid, patternlayout::Table);
    m_pictureGrid->setColumnWidth(0, twips::toPixels(PictureNumberColumnWidth));
    // The number column keeps its set width and the descriptions take the rest of the grid.
    m_pictureGrid->horizontalHeader()->setStretchLastSection(true);

    // Without auto-size the box keeps the size it is placed with, and a larger picture is shrunk
    // to fit.
    m_libraryPicture =
        makeDiagramBox(panel, QStringLiteral("Picture1"), &m_caller->pictureList(), PictureFieldName);
    layout::place(m_libraryPicture, patternlayout::Table);
}

// Choices made here go to m_preferences, to m_state or straight to the caller, depending on the
// control. Starting values are set before the signals are connected, so building the tab does not
// overwrite a stored preference.
void PatternWindow::buildSettingsTab()
{
    QFrame *panel = m_tabPanels[SettingsPage] = makePanel(QStringLiteral("SSPanel4"));
    m_tabs->addTab(panel, QStringLiteral("Form Settings"));
    layout::place(panel, patternlayout::Table);

    m_voiceChoice = new QComboBox(panel);
    m_voiceChoice->setObjectName(QStringLiteral("cmbVC"));
    m_voiceChoice->setFont(smallSansFont(font()));
    m_voiceChoice->setToolTip(QStringLiteral("Select Speaker"));
    layout::place(m_voiceChoice, patternlayout::Table);
    // currentIndexChanged reports a change whoever makes it, so the caller's voice also follows a
    // choice made in code. It passes on -1 when the list is emptied.
    connect(m_voiceChoice, &QComboBox::currentIndexChanged, m_caller, &PatternCaller::selectVoice);
    // Only the user's own choice is remembered; the program's choice at load is not.
    connect(m_voiceChoice, &QComboBox::activated, this,
            [this](int index) { m_preferences.speaker = m_voiceChoice->itemText(index); });

    m_formatChoice = new QComboBox(panel);
    m_formatChoice->setObjectName(QStringLiteral("cmbFC"));
    m_formatChoice->setFont(smallSansFont(font()));
    m_formatChoice->setToolTip(QStringLiteral("Select Format"));
    layout::place(m_formatChoice, patternlayout::Table);
    // Each entry must carry its format number as item data. An emptied list reports index -1,
    // whose missing data would turn into format 0, so that case is left out.
    connect(m_formatChoice, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_caller->setOutputFormat(m_formatChoice->itemData(index).toInt());
    });

    // Makes a label and its scroll bar and returns the bar at full volume, still unconnected, so
    // that setting the value stores nothing. A scroll bar has no text of its own, so the label's
    // text is also given to it as the accessible name.
    auto volumeSlider = [&](const char *labelName, const QString &text, const char *sliderName) {
        auto *label = new QLabel(text, panel);
        label->setObjectName(QLatin1String(labelName));
        layout::place(label, patternlayout::Table);
        auto *slider = new QScrollBar(Qt::Horizontal, panel);
        slider->setObjectName(QLatin1String(sliderName));
        slider->setRange(callerpreferences::MinimumVolume, callerpreferences::MaximumVolume);
        slider->setPageStep(10);
        slider->setSingleStep(5);
        slider->setValue(callerpreferences::MaximumVolume);
        slider->setAccessibleName(text);
        label->setBuddy(slider);
        layout::place(slider, patternlayout::Table);
        return slider;
    };
    m_voiceVolumeSlider = volumeSlider("lblVoiceVolume", QStringLiteral("Voice volume"), "sldVoiceVolume");
    // Stored for later and applied at once. The voice volume goes directly to the caller, while
    // the beep volume below leaves the window as a signal.
    connect(m_voiceVolumeSlider, &QScrollBar::valueChanged, this, [this](int percent) {
        m_preferences.voiceVolume = percent;
        m_caller->setVoiceVolume(percent);
    });
    m_beepVolumeSlider = volumeSlider("lblBeepVolume", QStringLiteral("Beep volume"), "sldBeepVolume");
    connect(m_beepVolumeSlider, &QScrollBar::valueChanged, this, [this](int percent) {
        m_preferences.beepVolume = percent;
        emit beepVolumeChanged(percent);
    });

    m_translucentOption = new QCheckBox(QStringLiteral("Translucent Pattern Call Form"), panel);
    m_translucentOption->setObjectName(QStringLiteral("chkTranslucentPattern"));
    layout::place(m_translucentOption, patternlayout::Table);
    // toggled also fires when code changes the tick, so restoring a setting with setChecked() has
    // the same effect as a click.
    connect(m_translucentOption, &QCheckBox::toggled, this, &PatternWindow::translucentClicked);

    m_opacitySlider = new QScrollBar(Qt::Horizontal, panel);
    m_opacitySlider->setObjectName(QStringLiteral("HScroll2"));
    m_opacitySlider->setRange(patternsettings::MinimumAlpha, patternsettings::MaximumAlpha);
    m_opacitySlider->setPageStep(10);
    m_opacitySlider->setSingleStep(1);
    m_opacitySlider->setValue(patternsettings::MinimumAlpha);
    // With tracking off, valueChanged waits for the release and sliderMoved reports the drag. Both
    // lead to opacitySliderChanged(), which therefore runs again on release with a value it may
    // already have had.
    m_opacitySlider->setTracking(false);
    layout::place(m_opacitySlider, patternlayout::Table);
    // Change and scroll do the same.
    connect(m_opacitySlider, &QScrollBar::valueChanged, this, &PatternWindow::opacitySliderChanged);
    connect(m_opacitySlider, &QScrollBar::sliderMoved, this, &PatternWindow::opacitySliderChanged);

    m_onTopOption = new QCheckBox(QStringLiteral("Pattern Call Form Stays On Top"), panel);
    m_onTopOption->setObjectName(QStringLiteral("chkPatternOnTop"));
    layout::place(m_onTopOption, patternlayout::Table);
    connect(m_onTopOption, &QCheckBox::toggled, this, &PatternWindow::onTopClicked);

    m_showDiagramsOption = new QCheckBox(QStringLiteral("Show Aresti Diagrams when Pattern Called"), panel);
    m_showDiagramsOption->setObjectName(QStringLiteral("chkShowArestiDiagram"));
    layout::place(m_showDiagramsOption, patternlayout::Table);
    connect(m_showDiagramsOption, &QCheckBox::toggled, this, [this](bool on) { m_state.showDiagrams = on; });

    m_followedByOption = new QCheckBox(QStringLiteral("Speak Manuver \"Followed By\" Next Manuver"), panel);
    m_followedByOption->setObjectName(QStringLiteral("chkFollowedBy"));
    layout::place(m_followedByOption, patternlayout::Table);
    connect(m_followedByOption, &QCheckBox::toggled, this, [this](bool on) { m_state.followedBy = on; });

    // Starts empty and hidden. A label hidden explicitly does not appear along with its panel, so
    // whoever gives it a text must also show it.
    m_effectsNote = new QLabel(panel);
    m_effectsNote->setObjectName(QStringLiteral("lblWindowEffects"));
    layout::place(m_effectsNote, patternlayout::Table);
    m_effectsNote->hide();
}

} // namespace vantoro::pattern
