#include "patternwindow.h"

#include "callingengine.h"
#include "callingschedule.h"
#include "datasource.h"
#include "messagebox.h"
#include "patternqueries.h"
#include "patternselection.h"
#include "patternsettings.h"
#include "picturebox.h"
#include "programfolder.h"
#include "programwindows.h"
#include "recordgrid.h"
#include "recordsetmodel.h"
#include "settingsfile.h"
#include "tabcontrol.h"
#include "valueforms.h"
#include "windoweffects.h"
#include "windowplacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace vantoro {

using patternerror::Failure;

namespace {

const QColor WindowColour(192, 192, 255);
const QString PictureField = QStringLiteral("Picture");

// The window is laid out in twips, 15 to a pixel.
int px(int twips)
{
    return qRound(double(twips) / TwipsPerPixel);
}
int twips(int pixels)
{
    return pixels * TwipsPerPixel;
}

void place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}

// One size assignment of the resize handler; a negative size is skipped.
void setHeightTw(QWidget *w, qint64 t)
{
    if (t >= 0)
        w->resize(w->width(), px(int(t)));
}
void setWidthTw(QWidget *w, qint64 t)
{
    if (t >= 0)
        w->resize(px(int(t)), w->height());
}

QFont smallSansFont(const QFont &base)
{
    QFont f = base;
    f.setPointSizeF(9.75);
    return f;
}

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

QIcon makeWindowIcon()
{
    // A loop with an arrow head: the figure the program calls most.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 40, 140), 3));
    p.drawEllipse(QRectF(7, 3, 18, 18));
    p.drawLine(QPointF(2, 28), QPointF(30, 28));
    QPainterPath head;
    head.moveTo(30, 28);
    head.lineTo(24, 24);
    head.lineTo(24, 32);
    head.closeSubpath();
    p.fillPath(head, QColor(30, 40, 140));
    return QIcon(pm);
}

} // namespace

PatternWindow::PatternWindow(AppState &state, ProgramWindows &windows, VoiceFactory voiceFactory,
                             QWidget *parent)
    : QMainWindow(parent), m_state(state), m_windows(windows), m_voiceFactory(std::move(voiceFactory)),
      m_data1(new DataSource(QStringLiteral("Data1"), this)),
      m_data2(new DataSource(QStringLiteral("Data2"), this)),
      m_data3(new DataSource(QStringLiteral("Data3"), this)),
      m_data4(new DataSource(QStringLiteral("Data4"), this)),
      m_engine(new CallingEngine(state, *m_data1, *m_data3, *m_data4, this)), m_timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("frmPattern"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Pattern Call"));
    setWindowIcon(makeWindowIcon());
    // The layout in twips is made for a small sans serif face; a larger
    // desktop font would clip the captions.
    QFont face(QStringLiteral("Arial"));
    face.setStyleHint(QFont::SansSerif);
    face.setPointSizeF(8.25);
    setFont(face);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, WindowColour);
    setPalette(pal);

    buildMenus();

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("client"));
    setCentralWidget(central);
    m_ssTab1 = new TabControl(central);
    m_ssTab1->setObjectName(QStringLiteral("SSTab1"));
    place(m_ssTab1, 120, 120, 8535, 3540);
    buildSelectPatternTab();
    buildManeuversTab();
    buildDiagramsTab();
    buildSettingsTab();
    // The window is created on the "Aresti Diagrams" tab; the load moves it.
    m_ssTab1->setCurrentIndex(2);
    connect(m_ssTab1, &TabControl::currentChanged, this, &PatternWindow::tabChanged);

    m_statusPanel1 = new QLabel;
    m_statusPanel1->setObjectName(QStringLiteral("StatusBar1Panel1"));
    m_statusPanel1->setTextFormat(Qt::PlainText);
    // A long announcement must not widen the window.
    m_statusPanel1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(m_statusPanel1, 1);
    statusBar()->setFixedHeight(px(375));
    statusBar()->setSizeGripEnabled(true);

    resize(px(8895), px(4170) + menuBar()->sizeHint().height());

    connect(m_engine, &CallingEngine::maneuversTabShown, this, [this] {
        m_ssTab1->setTabVisible(1, true);
        m_ssTab1->setCurrentIndex(1);
    });
    connect(m_engine, &CallingEngine::maneuversTabHidden, this,
            [this] { m_ssTab1->setTabVisible(1, false); });
    connect(m_engine, &CallingEngine::selectPatternTabRequested, this,
            [this] { m_ssTab1->setCurrentIndex(0); });
    connect(m_engine, &CallingEngine::statusTextChanged, m_statusPanel1, &QLabel::setText);
    connect(m_engine, &CallingEngine::windowRestoreRequested, this, &PatternWindow::restoreWindowState);

    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setTimerType(Qt::PreciseTimer);
    m_timer1->setInterval(1000);
    connect(m_timer1, &QTimer::timeout, m_engine, &CallingEngine::tick);
    m_timer1->start();
}

PatternWindow::~PatternWindow()
{
    m_engine->stopCalling();
    // The grids, their models and the picture boxes go before the data sources they show.
    delete m_ssTab1;
    m_ssTab1 = nullptr;
}

void PatternWindow::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QAction *about = file->addAction(QStringLiteral("About"));
    about->setObjectName(QStringLiteral("mnuAbout"));
    connect(about, &QAction::triggered, this, &PatternWindow::aboutRequested);
    QAction *exit = file->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    connect(exit, &QAction::triggered, this, [this] {
        m_state.PatternFormOpen = False;
        close();
    });

    QAction *startStop = menuBar()->addAction(QStringLiteral("Start/Stop"));
    startStop->setObjectName(QStringLiteral("mnuStartStop"));
    connect(startStop, &QAction::triggered, this,
            [this] { m_engine->startStopCommand(m_combo1->currentText(), m_hScroll1->value(), this); });
    QAction *reset = menuBar()->addAction(QStringLiteral("Reset"));
    reset->setObjectName(QStringLiteral("mnuReset"));
    connect(reset, &QAction::triggered, m_engine, &CallingEngine::reset);
    QAction *help = menuBar()->addAction(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    connect(help, &QAction::triggered, this, &PatternWindow::helpRequested);
}

void PatternWindow::buildSelectPatternTab()
{
    QFrame *panel = m_ssPanel[0] = makePanel(QStringLiteral("SSPanel1"));
    m_ssTab1->addTab(panel, QStringLiteral("Select Pattern"));
    place(panel, 120, 360, 8295, 3015);

    m_combo1 = new QComboBox(panel);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->setEditable(true);
    m_combo1->setInsertPolicy(QComboBox::NoInsert);
    m_combo1->setToolTip(QStringLiteral(" Select Pattern From Drop Down "));
    place(m_combo1, 240, 120, 3255, 315);
    connect(m_combo1, &QComboBox::activated, this, &PatternWindow::patternChosen);

    m_cmdStartTalk = new QToolButton(panel);
    m_cmdStartTalk->setObjectName(QStringLiteral("cmdStartTalk"));
    m_cmdStartTalk->setIcon(style()->standardIcon(QStyle::SP_MediaVolume));
    m_cmdStartTalk->setToolTip(QStringLiteral(" Announce Current Pattern Step "));
    place(m_cmdStartTalk, 3720, 120, 375, 375);
    connect(m_cmdStartTalk, &QToolButton::clicked, m_engine, &CallingEngine::announceCurrent);

    m_hScroll1 = new QScrollBar(Qt::Horizontal, panel);
    m_hScroll1->setObjectName(QStringLiteral("HScroll1"));
    m_hScroll1->setRange(-100, 95);
    m_hScroll1->setPageStep(10);
    m_hScroll1->setSingleStep(1);
    m_hScroll1->setValue(0);
    // Rows are rescaled once, when the thumb is released; the label follows the drag.
    m_hScroll1->setTracking(false);
    place(m_hScroll1, 4440, 120, 2895, 255);
    connect(m_hScroll1, &QScrollBar::valueChanged, this, &PatternWindow::speedChanged);
    connect(m_hScroll1, &QScrollBar::sliderMoved, this, &PatternWindow::speedScrolled);

    m_label1 = new QLabel(QStringLiteral("0%"), panel);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setToolTip(QStringLiteral(" Speed Up or Slow Down "));
    place(m_label1, 7440, 120, 735, 375);

    auto *model = new RecordSetModel(*m_data1,
                                     {{QStringLiteral("Pattern"), QStringLiteral("Pattern")},
                                      {QStringLiteral("Step"), QStringLiteral("Step")},
                                      {QStringLiteral("Duration Seconds"), QStringLiteral("Duration")},
                                      {QStringLiteral("Text Spoken"), QStringLiteral("Text_Spoken")},
                                      {QStringLiteral("Aresti Number"), QStringLiteral("Picture_Num")}},
                                     true);
    m_tdbGrid1 = new RecordGrid(model, {true, true, true}, panel);
    m_tdbGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    place(m_tdbGrid1, 240, 600, 7935, 1815);
    // Initial widths in twips; the user can change and move the columns.
    const int widths[] = {1950, 675, 1050, 2550, 975};
    for (int c = 0; c < 5; ++c)
        m_tdbGrid1->setColumnWidth(c, px(widths[c]));
}

void PatternWindow::buildManeuversTab()
{
    QFrame *panel = m_ssPanel[1] = makePanel(QStringLiteral("SSPanel2"));
    m_ssTab1->addTab(panel, QStringLiteral("Pattern Maneuvers"));
    place(panel, 120, 360, 8295, 3135);

    auto *label2 = new QLabel(QStringLiteral("Current Maneuver"), panel);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setFont(smallSansFont(font()));
    place(label2, 720, 120, 2175, 255);
    auto *label3 = new QLabel(QStringLiteral("Next Maneuver"), panel);
    label3->setObjectName(QStringLiteral("Label3"));
    label3->setFont(smallSansFont(font()));
    place(label3, 4200, 120, 2175, 255);

    m_picture2 = new PictureBox(panel);
    m_picture2->setObjectName(QStringLiteral("Picture2"));
    m_picture2->setAutoSize(true);
    place(m_picture2, 120, 600, 3135, 2415);
    m_picture2->setDataSource(m_data3);
    m_picture2->setDataField(PictureField);

    m_picture3 = new PictureBox(panel);
    m_picture3->setObjectName(QStringLiteral("Picture3"));
    m_picture3->setAutoSize(true);
    place(m_picture3, 4800, 600, 2655, 2415);
    m_picture3->setDataSource(m_data4);
    m_picture3->setDataField(PictureField);
}

void PatternWindow::buildDiagramsTab()
{
    QFrame *panel = m_ssPanel[2] = makePanel(QStringLiteral("SSPanel3"));
    m_ssTab1->addTab(panel, QStringLiteral("Aresti Diagrams"));
    place(panel, 120, 360, 8295, 3015);

    // Its work is done by the picture library, which connects to it.
    m_sscmdLoadPic = new QToolButton(panel);
    m_sscmdLoadPic->setObjectName(QStringLiteral("sscmdLoadPic"));
    m_sscmdLoadPic->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    m_sscmdLoadPic->setToolTip(QStringLiteral(" Load Picture From File "));
    place(m_sscmdLoadPic, 120, 120, 735, 375);

    auto *model = new RecordSetModel(*m_data2,
                                     {{QStringLiteral("Number"), QStringLiteral("ID")},
                                      {QStringLiteral("Description"), QStringLiteral("Description")}},
                                     true);
    m_tdbGrid2 = new RecordGrid(model, {false, false, false}, panel);
    m_tdbGrid2->setObjectName(QStringLiteral("TDBGrid2"));
    place(m_tdbGrid2, 120, 600, 3255, 2295);
    m_tdbGrid2->setColumnWidth(0, px(900));
    m_tdbGrid2->horizontalHeader()->setStretchLastSection(true);

    m_picture1 = new PictureBox(panel);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    place(m_picture1, 3600, 120, 4575, 2775);
    m_picture1->setDataSource(m_data2);
    m_picture1->setDataField(PictureField);
}

void PatternWindow::buildSettingsTab()
{
    QFrame *panel = m_ssPanel[3] = makePanel(QStringLiteral("SSPanel4"));
    m_ssTab1->addTab(panel, QStringLiteral("Form Settings"));
    place(panel, 70, 360, 8355, 3090);

    m_cmbVC = new QComboBox(panel);
    m_cmbVC->setObjectName(QStringLiteral("cmbVC"));
    m_cmbVC->setFont(smallSansFont(font()));
    m_cmbVC->setToolTip(QStringLiteral("Select Speaker"));
    place(m_cmbVC, 360, 240, 2775, 360);
    connect(m_cmbVC, &QComboBox::currentIndexChanged, this, &PatternWindow::voiceChosen);

    m_cmbFC = new QComboBox(panel);
    m_cmbFC->setObjectName(QStringLiteral("cmbFC"));
    m_cmbFC->setFont(smallSansFont(font()));
    m_cmbFC->setToolTip(QStringLiteral("Select Format"));
    place(m_cmbFC, 360, 720, 2775, 360);
    connect(m_cmbFC, &QComboBox::currentIndexChanged, this, &PatternWindow::formatChosen);

    m_chkTranslucentPattern = new QCheckBox(QStringLiteral("Translucent Pattern Call Form"), panel);
    m_chkTranslucentPattern->setObjectName(QStringLiteral("chkTranslucentPattern"));
    place(m_chkTranslucentPattern, 240, 1320, 3015, 375);
    connect(m_chkTranslucentPattern, &QCheckBox::toggled, this, &PatternWindow::translucentClicked);

    m_hScroll2 = new QScrollBar(Qt::Horizontal, panel);
    m_hScroll2->setObjectName(QStringLiteral("HScroll2"));
    m_hScroll2->setRange(50, 255);
    m_hScroll2->setPageStep(10);
    m_hScroll2->setSingleStep(1);
    m_hScroll2->setValue(50);
    m_hScroll2->setTracking(false);
    place(m_hScroll2, 2880, 1320, 1575, 255);
    // Change and scroll do the same.
    connect(m_hScroll2, &QScrollBar::valueChanged, this, &PatternWindow::opacitySliderChanged);
    connect(m_hScroll2, &QScrollBar::sliderMoved, this, &PatternWindow::opacitySliderChanged);

    m_chkPatternOnTop = new QCheckBox(QStringLiteral("Pattern Call Form Stays On Top"), panel);
    m_chkPatternOnTop->setObjectName(QStringLiteral("chkPatternOnTop"));
    place(m_chkPatternOnTop, 240, 1680, 2775, 375);
    connect(m_chkPatternOnTop, &QCheckBox::toggled, this, &PatternWindow::onTopClicked);

    m_chkShowArestiDiagram = new QCheckBox(QStringLiteral("Show Aresti Diagrams when Pattern Called"), panel);
    m_chkShowArestiDiagram->setObjectName(QStringLiteral("chkShowArestiDiagram"));
    place(m_chkShowArestiDiagram, 240, 2160, 4335, 255);
    connect(m_chkShowArestiDiagram, &QCheckBox::toggled, this,
            [this](bool on) { m_state.ShowAresti = toFlag(on); });

    m_chkFollowedBy = new QCheckBox(QStringLiteral("Speak Manuver \"Followed By\" Next Manuver"), panel);
    m_chkFollowedBy->setObjectName(QStringLiteral("chkFollowedBy"));
    place(m_chkFollowedBy, 240, 2520, 4335, 255);
    connect(m_chkFollowedBy, &QCheckBox::toggled, this, [this](bool on) { m_state.FollowedBy = toFlag(on); });
}

QAbstractButton *PatternWindow::loadPictureButton() const
{
    return m_sscmdLoadPic;
}

void PatternWindow::commitPictureGridEdit()
{
    m_tdbGrid2->commitPendingEdit();
}

// ---- load ----

void PatternWindow::trap(const Failure &failure)
{
    if (failure.isFailure())
        msgbox::show(this, failure.message());
}

bool PatternWindow::assignSlider(QScrollBar *slider, int value)
{
    if (value < slider->minimum() || value > slider->maximum()) {
        trap(patternerror::make(patternerror::SettingsValueOutOfRange, QString::number(value)));
        return false;
    }
    slider->setValue(value);
    return true;
}

void PatternWindow::load()
{
    using namespace patternerror;
    m_unloaded = false;

    // 1. The settings file; without one the line is empty and nothing is said.
    QString line;
    const QString settingsPath = ProgramFolder::file(patternsettings::FileName);
    const settingsfile::ReadResult read = settingsfile::readFirstLine(settingsPath);
    switch (read.status) {
    case settingsfile::ReadStatus::Ok:
        line = read.line;
        break;
    case settingsfile::ReadStatus::NotFound:
        break;
    case settingsfile::ReadStatus::EndOfFile:
        trap(make(SettingsFileEmpty, patternsettings::FileName));
        break;
    case settingsfile::ReadStatus::Unreadable:
        trap(make(SettingsFileUnreadable, patternsettings::FileName));
        break;
    }
    // 2. Place, size and options from the line.
    if (!line.isEmpty())
        applySettingsLine(line);

    // 3-6.
    PlaceTabPanel();
    SetTopMostWindow(this, m_state.PatternOnTop);
    m_ssTab1->setCurrentIndex(0);
    m_ssTab1->setTabVisible(1, false);

    // 7-12. The data sources.
    const QString database = ProgramFolder::file(queries::DatabaseFileName);
    m_data1->setDatabaseName(database);
    m_data1->setRecordSource(queries::DistinctNames);
    if (!m_data1->refresh())
        trap(m_data1->lastError());
    fillPatternList();
    m_data1->setRecordSource(queries::AllSteps);
    if (!m_data1->refresh())
        trap(m_data1->lastError());
    m_data2->setDatabaseName(database);
    m_data2->setRecordSource(queries::PictureLibrary);
    if (!m_data2->refresh())
        trap(m_data2->lastError());
    m_data3->setDatabaseName(database);
    m_data4->setDatabaseName(database);

    // 13.
    Initialize_Speech();

    // 14-19. The options again, now that everything they act on is in place.
    m_chkTranslucentPattern->setChecked(m_state.PatternTranslucent != 0);
    if (m_state.PatternTranslucent)
        SetTranslucent(this, m_state.PatternAlpha);
    m_chkPatternOnTop->setChecked(m_state.PatternOnTop != 0);
    m_chkShowArestiDiagram->setChecked(m_state.ShowAresti != 0);
    SetTopMostWindow(this, m_state.PatternOnTop);
    assignSlider(m_hScroll1, m_state.SpeedPercent);
}

void PatternWindow::applySettingsLine(const QString &line)
{
    using namespace patternerror;
    using namespace valueforms;
    const QStringList fields = line.split(QLatin1Char(','));
    // Field n (1-based); a missing field is reported and its setting keeps its value.
    auto field = [&](int n) -> std::optional<QString> {
        if (n <= fields.size())
            return fields.at(n - 1);
        trap(make(SettingsFieldMissing, QString::number(n)));
        return std::nullopt;
    };
    auto number = [&](int n, auto convert) -> decltype(convert(QString())) {
        const auto text = field(n);
        if (!text)
            return std::nullopt;
        auto v = convert(*text);
        if (!v)
            trap(make(SettingsFieldNotNumber, QString::number(n)));
        return v;
    };
    auto truth = [&](int n) -> std::optional<Flag> {
        const auto text = field(n);
        if (!text)
            return std::nullopt;
        const auto v = truthValue(*text);
        if (!v)
            trap(make(SettingsFieldNotTruthValue, QString::number(n)));
        return v;
    };

    // The top and left edges keep the window on the screen at its initial size.
    const QSize screen = placement::screenSize();
    if (const auto top = number(1, [](const QString &t) { return leadingInt32(t); })) {
        const qint64 limit = qint64(screen.height()) - placement::outerHeight(this) - 10;
        placement::setOuterTop(this, int(limit < *top ? limit : *top));
    }
    if (const auto left = number(2, [](const QString &t) { return leadingInt32(t); })) {
        const qint64 limit = qint64(screen.width()) - placement::outerWidth(this) - 10;
        placement::setOuterLeft(this, int(limit < *left ? limit : *left));
    }
    auto size = [&](int n) -> std::optional<int> {
        const auto v = number(n, [](const QString &t) { return strictSingle(t); });
        if (!v)
            return std::nullopt;
        const auto whole = toInt32(double(*v));
        if (!whole || *whole < 0) {
            trap(make(SettingsValueOutOfRange, QString::number(double(*v))));
            return std::nullopt;
        }
        return whole;
    };
    if (const auto width = size(3))
        placement::setOuterSize(this, *width, placement::outerHeight(this));
    if (const auto height = size(4))
        placement::setOuterSize(this, placement::outerWidth(this), *height);
    QCoreApplication::processEvents();

    if (const auto v = truth(5))
        m_state.PatternTranslucent = *v;
    m_chkTranslucentPattern->setChecked(m_state.PatternTranslucent != 0);
    if (const auto v = truth(6))
        m_state.PatternOnTop = *v;
    m_chkPatternOnTop->setChecked(m_state.PatternOnTop != 0);
    if (const auto v = number(7, [](const QString &t) { return strictInt16(t); }))
        m_state.SpeedPercent = *v;
    if (const auto v = truth(8))
        m_state.ShowAresti = *v;
    m_chkShowArestiDiagram->setChecked(m_state.ShowAresti != 0);
    if (const auto v = truth(9))
        m_state.FollowedBy = *v;
    m_chkFollowedBy->setChecked(m_state.FollowedBy != 0);
    if (const auto v = number(10, [](const QString &t) { return strictInt16(t); })) {
        m_state.PatternAlpha = *v < 50 ? qint16(50) : *v;
        assignSlider(m_hScroll2, m_state.PatternAlpha);
    }
}

void PatternWindow::fillPatternList()
{
    m_combo1->clear();
    m_combo1->setEditText(selection::Prompt);
    m_combo1->addItem(selection::AllPatterns);
    const QStringList names = selection::readPatternNames(*m_data1, [this](const Failure &f) { trap(f); });
    m_combo1->addItems(names);
    // The prompt is shown until an entry is chosen; it is no entry itself.
    m_combo1->setCurrentIndex(-1);
    m_combo1->setEditText(selection::Prompt);
}

void PatternWindow::Initialize_Speech()
{
    m_voice.reset();
    m_engine->setVoice(nullptr);
    if (m_voiceFactory) {
        std::unique_ptr<VoiceEngine> voice = m_voiceFactory();
        if (voice && voice->isAvailable())
            m_voice = std::move(voice);
    }
    m_engine->setVoice(m_voice.get());

    {
        const QSignalBlocker block(m_cmbVC);
        m_cmbVC->clear();
        if (m_voice) {
            m_cmbVC->addItems(m_voice->voiceDescriptions());
            // The last voice the engine lists is not offered.
            if (m_cmbVC->count() > 0)
                m_cmbVC->removeItem(m_cmbVC->count() - 1);
        }
        m_cmbVC->setCurrentIndex(-1);
    }
    if (m_cmbVC->count() > 0) {
        m_cmbVC->setCurrentIndex(0);
        if (m_cmbVC->itemText(0) == QLatin1String("LH Michael") && m_cmbVC->count() > 1)
            m_cmbVC->setCurrentIndex(1);
    }

    {
        const QSignalBlocker block(m_cmbFC);
        m_cmbFC->clear();
        AddFormatItem(QStringLiteral("16kHz16BitMono"), 18);
        AddFormatItem(QStringLiteral("16kHz16BitStereo"), 19);
        AddFormatItem(QStringLiteral("22kHz16BitMono"), 22);
        AddFormatItem(QStringLiteral("22kHz16BitStereo"), 23);
        m_cmbFC->setCurrentIndex(-1);
    }
    m_cmbFC->setCurrentIndex(3);
}

void PatternWindow::AddFormatItem(const QString &text, int formatType)
{
    const int position = m_cmbFC->count();
    m_cmbFC->insertItem(position, text);
    m_cmbFC->setItemData(position, formatType);
}

void PatternWindow::voiceChosen(int index)
{
    if (m_voice && index >= 0)
        m_voice->selectVoice(index);
}

void PatternWindow::formatChosen(int index)
{
    if (m_voice && index >= 0)
        m_voice->setOutputFormat(m_cmbFC->itemData(index).toInt());
}

// ---- unload ----

void PatternWindow::closeEvent(QCloseEvent *event)
{
    if (!m_unloaded)
        unload();
    event->accept();
}

void PatternWindow::unload()
{
    m_unloaded = true;
    // A cell still being edited is saved before the data sources close.
    m_tdbGrid1->commitPendingEdit();
    m_tdbGrid2->commitPendingEdit();
    m_data1->close();
    m_data2->close();
    m_data3->close();
    m_data4->close();
    writeSettings();
    m_engine->stopCalling();
    // Back to the timer window, but only when this program has the focus:
    // the simulator keeps it otherwise.
    QWidget *timer = m_windows.timerWindow();
    if (timer && timer != this && isActiveWindow() && timer->isVisible()) {
        timer->activateWindow();
        timer->setFocus(Qt::OtherFocusReason);
    }
}

void PatternWindow::writeSettings()
{
    patternsettings::Values v;
    v.top = float(placement::outerTop(this));
    v.left = float(placement::outerLeft(this));
    v.width = float(placement::outerWidth(this));
    v.height = float(placement::outerHeight(this));
    v.translucent = m_state.PatternTranslucent;
    v.onTop = m_state.PatternOnTop;
    v.speedPercent = m_state.SpeedPercent;
    v.showAresti = m_state.ShowAresti;
    v.followedBy = m_state.FollowedBy;
    v.alpha = m_state.PatternAlpha;
    settingsfile::writeLine(ProgramFolder::file(patternsettings::FileName), patternsettings::format(v));
}

// ---- layout ----

void PatternWindow::PlaceTabPanel()
{
    const int current = m_ssTab1->currentIndex();
    if (current >= 0 && current < 4)
        m_ssPanel[current]->move(px(70), px(330));
}

void PatternWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    resizeHandler();
}

void PatternWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    resizeHandler();
}

void PatternWindow::resizeHandler()
{
    // H: the client area below the menu bar, status bar included; W: the outer width.
    const qint64 h = twips(height() - menuBar()->sizeHint().height());
    const qint64 w = placement::outerWidth(this);
    const auto panelHeight = valueforms::toInt16(double(h - 990));
    const auto panelWidth = valueforms::toInt16(double(w - 500));
    setHeightTw(m_ssTab1, h - 550);
    setWidthTw(m_ssTab1, w - 350);
    const int tab = m_ssTab1->currentIndex();
    if (tab < 0 || tab > 3)
        return;
    QFrame *panel = m_ssPanel[tab];
    if (panelHeight)
        setHeightTw(panel, *panelHeight);
    switch (tab) {
    case 0:
        setHeightTw(m_tdbGrid1, h - 1800);
        if (panelWidth)
            setWidthTw(panel, *panelWidth);
        setWidthTw(m_tdbGrid1, w - 900);
        break;
    case 2:
        if (panelWidth)
            setWidthTw(panel, *panelWidth);
        setHeightTw(m_tdbGrid2, h - 1800);
        setWidthTw(m_tdbGrid2, qint64(twips(panel->width())) - 4400);
        m_picture1->move(px(twips(panel->width()) - 4200), m_picture1->y());
        break;
    default:
        if (panelWidth)
            setWidthTw(panel, *panelWidth);
        break;
    }
}

void PatternWindow::tabChanged()
{
    resizeHandler();
    m_picture1->setDataField(PictureField);
    m_picture2->setDataField(PictureField);
    m_picture3->setDataField(PictureField);
}

// ---- options ----

void PatternWindow::translucentClicked(bool checked)
{
    translucentOptionClicked(this, checked, m_state.PatternTranslucent, m_state.PatternAlpha, m_hScroll2);
}

void PatternWindow::opacitySliderChanged(int value)
{
    vantoro::opacitySliderChanged(this, value, m_state.PatternTranslucent, m_state.PatternAlpha);
}

void PatternWindow::onTopClicked(bool checked)
{
    m_state.PatternOnTop = toFlag(checked);
    SetTopMostWindow(this, checked ? True : False);
}

void PatternWindow::speedChanged(int value)
{
    m_state.SpeedPercent = qint16(value);
    m_label1->setText(schedule::speedLabel(value));
    schedule::rescaleSchedule(*m_data1, value);
}

void PatternWindow::speedScrolled(int value)
{
    m_label1->setText(schedule::speedLabel(value));
}

void PatternWindow::patternChosen()
{
    selection::selectPattern(*m_data1, m_combo1->currentText());
}

void PatternWindow::restoreWindowState()
{
    const Qt::WindowStates s = windowState();
    if (!(s & (Qt::WindowMinimized | Qt::WindowMaximized)))
        return;
    // Back to its normal size, but the keyboard stays with the simulator.
    const bool noActivate = testAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setWindowState(s & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
}

} // namespace vantoro
