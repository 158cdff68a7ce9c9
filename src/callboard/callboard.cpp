#include "callboard/callboard.h"

#include "callboard/boardlayout.h"

#include "core/programfolder.h"
#include "patterncore/callingcommands.h"
#include "patterncore/datasource.h"
#include "patterncore/patterncaller.h"
#include "winsvc/settingssave.h"
#include "winsvc/windoweffects.h"
#include "winsvc/windoweffectsupport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>

namespace vantoro {

namespace {

const QString BoardTitle = QStringLiteral("Vantoro Call Board");

struct Look {
    QColor ground, text, dim, accent, urgent, card, cardEdge;
};

Look lookOf(bool dark)
{
    if (dark)
        return {QColor(0x0e, 0x11, 0x16), QColor(0xf2, 0xf4, 0xf8), QColor(0x9a, 0xa4, 0xb2),
                QColor(0x4e, 0xa1, 0xff), QColor(0xff, 0xa0, 0x40), QColor(0xe9, 0xed, 0xf2),
                QColor(0x2a, 0x30, 0x38)};
    return {QColor(0xf4, 0xf6, 0xfa), QColor(0x10, 0x10, 0x10), QColor(0x55, 0x5c, 0x66),
            QColor(0x15, 0x65, 0xc0), QColor(0xe6, 0x51, 0x00), QColor(0xff, 0xff, 0xff),
            QColor(0xc8, 0xcd, 0xd5)};
}

QString clock(int seconds)
{
    seconds = qMax(0, seconds);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

/// Draws `text` in `rect` in the largest pixel size up to `largest` that
/// fits (wrapped at word breaks when `wrap`), but not below a third of it, or
/// half of it for a single line: a long line is cut rather than shrunk past
/// reading from the pilot's seat, and its start (the figure's family) stays.
void fitText(QPainter &p, const QRect &rect, const QString &text, int largest, bool bold, int flags,
             bool wrap)
{
    if (text.isEmpty() || rect.isEmpty())
        return;
    QFont f = p.font();
    f.setBold(bold);
    const int all = flags | (wrap ? Qt::TextWordWrap : 0);
    const int smallest = qMax(6, wrap ? largest / 3 : largest / 2);
    int size = qMax(6, largest);
    for (; size > smallest; size = size * 9 / 10) {
        f.setPixelSize(size);
        const QRect need = QFontMetrics(f).boundingRect(rect, all, text);
        if (need.width() <= rect.width() && need.height() <= rect.height())
            break;
    }
    f.setPixelSize(size);
    p.setFont(f);
    // What still does not fit is cut with "…".
    const QString shown = wrap ? text : QFontMetrics(f).elidedText(text, Qt::ElideRight, rect.width());
    p.drawText(rect, all, shown);
}

void drawCard(QPainter &p, const QRect &card, const QImage &figure, const Look &look)
{
    const qreal radius = qMax(4, card.height() / 30);
    p.setPen(QPen(look.cardEdge, 1));
    p.setBrush(look.card);
    p.drawRoundedRect(card, radius, radius);
    if (figure.isNull())
        return;
    const QRect into = card.adjusted(6, 6, -6, -6);
    const QSize size = figure.size().scaled(into.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(into.center());
    p.drawImage(target, figure);
}

} // namespace

/// The board's drawing surface.
class BoardView : public QWidget
{
public:
    explicit BoardView(CallBoard *board) : QWidget(board), m_board(board)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        m_board->paintBoard(p, rect());
    }

private:
    CallBoard *m_board;
};

CallBoard::CallBoard(PatternCaller &caller, QWidget *parent) : QWidget(parent, Qt::Window), m_caller(caller)
{
    setObjectName(QStringLiteral("frmCallBoard"));
    setWindowTitle(BoardTitle);
    // Read from the simulator: the board never takes the keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(320, 240);
    resize(DefaultSize);

    m_view = new BoardView(this);
    m_view->setObjectName(QStringLiteral("boardView"));

    auto *options = new QWidget(this);
    options->setObjectName(QStringLiteral("boardOptions"));
    auto *row = new QHBoxLayout(options);
    row->setContentsMargins(8, 2, 8, 4);
    auto makeOption = [&](const QString &text, const QString &name) {
        auto *box = new QCheckBox(text, options);
        box->setObjectName(name);
        box->setFocusPolicy(Qt::NoFocus);
        row->addWidget(box);
        return box;
    };
    m_darkOption = makeOption(QStringLiteral("Dark"), QStringLiteral("chkBoardDark"));
    m_onTopOption = makeOption(QStringLiteral("Stays On Top"), QStringLiteral("chkBoardOnTop"));
    m_translucentOption = makeOption(QStringLiteral("Translucent"), QStringLiteral("chkBoardTranslucent"));
    m_mirrorOption = makeOption(QStringLiteral("Mirror Diagrams"), QStringLiteral("chkBoardMirror"));
    m_mirrorOption->setToolTip(QStringLiteral("Draw every diagram mirrored left to right"));
    m_opacitySlider = new QSlider(Qt::Horizontal, options);
    m_opacitySlider->setObjectName(QStringLiteral("sldBoardOpacity"));
    m_opacitySlider->setRange(boardsettings::MinimumOpacity, boardsettings::MaximumOpacity);
    m_opacitySlider->setPageStep(10);
    m_opacitySlider->setValue(m_alpha);
    m_opacitySlider->setFocusPolicy(Qt::NoFocus);
    m_opacitySlider->setMaximumWidth(160);
    m_opacitySlider->setToolTip(QStringLiteral("Opacity while translucent"));
    row->addWidget(m_opacitySlider);
    row->addStretch(1);
    // Calling on from the figure said last, as the Continue command does.
    auto *resume = new QPushButton(QStringLiteral("Continue"), options);
    resume->setObjectName(QStringLiteral("cmdBoardContinue"));
    resume->setToolTip(QStringLiteral("Continue calling from here"));
    resume->setFocusPolicy(Qt::NoFocus);
    row->addWidget(resume);
    connect(resume, &QPushButton::clicked, this, [this] { m_caller.commands().continueCalling(); });
    // Below the options: wrapped where the board is narrow, so the line
    // never sets the board's width.
    m_effectsNote = new QLabel(this);
    m_effectsNote->setObjectName(QStringLiteral("lblBoardWindowEffects"));
    m_effectsNote->setWordWrap(true);
    m_effectsNote->setContentsMargins(8, 0, 8, 4);
    m_effectsNote->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(options);
    layout->addWidget(m_effectsNote);

    connect(m_darkOption, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.dark = on;
        applyLook();
    });
    connect(m_onTopOption, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.onTop = on;
        setStaysOnTop(this, on);
    });
    connect(m_translucentOption, &QCheckBox::toggled, this,
            [this](bool on) { translucentOptionClicked(this, on, m_translucent, m_alpha, m_opacitySlider); });
    connect(m_opacitySlider, &QSlider::valueChanged, this,
            [this](int value) { opacitySliderChanged(this, value, m_translucent, m_alpha); });
    connect(m_mirrorOption, &QCheckBox::toggled, this, [this](bool on) {
        m_figures.setMirrored(on);
        m_view->update();
        emit mirrorDiagramsChanged(on);
    });
    connect(&m_figures, &BoardFigures::imageReady, m_view, qOverload<>(&QWidget::update));
    // The caller's window closes the board with it: the settings are
    // written while a box can still say they could not be.
    if (parent)
        parent->installEventFilter(this);

    connect(&caller.commands(), &CallingCommands::stateChanged, this, &CallBoard::follow);
    // Pictures stored or deleted in the library are read again.
    DataSource &library = caller.pictureList();
    auto reread = [this] {
        m_figures.forget();
        m_view->update();
    };
    connect(&library, &DataSource::refreshed, this, reread);
    connect(&library, &DataSource::rowsChanged, this, reread);
    connect(&library, &DataSource::rowChanged, this, reread);
    connect(&library, &DataSource::rowAdded, this, reread);
    connect(&library, &DataSource::rowRemoved, this, reread);
    applyLook();
    m_state = caller.commands().state();
    caller.commands().report();
}

CallBoard::~CallBoard()
{
    // Too late for a box: the windows are going.
    save(false);
}

void CallBoard::setMirrorDiagrams(bool on)
{
    if (m_mirrorOption->isChecked() != on)
        m_mirrorOption->setChecked(on);
}

bool CallBoard::mirrorsDiagrams() const
{
    return m_mirrorOption->isChecked();
}

bool CallBoard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Close && isVisible())
        save(true);
    return QWidget::eventFilter(watched, event);
}

void CallBoard::load()
{
    m_settings = boardsettings::read(ProgramFolder::file(boardsettings::FileName));
    m_saved = false;
    // A stored place off every screen (a screen since unplugged) is not
    // used; one larger than its screen, or partly off it, is fitted to it.
    if (m_settings.geometry) {
        if (const QScreen *screen = QGuiApplication::screenAt(m_settings.geometry->center()))
            setGeometry(
                boardsettings::fitInto(*m_settings.geometry, screen->availableGeometry(), minimumSize()));
    }
    const boardsettings::Settings stored = m_settings;
    m_alpha = qint16(stored.opacity);
    m_opacitySlider->setValue(stored.opacity);
    m_darkOption->setChecked(stored.dark);
    m_onTopOption->setChecked(stored.onTop);
    m_translucentOption->setChecked(stored.translucent);
    // What the desktop cannot do is greyed, with a line that says why.
    showWindowEffectSupport(windowEffectSupport(), m_onTopOption, m_translucentOption, m_opacitySlider,
                            m_effectsNote);
    applyLook();
}

void CallBoard::save(bool tell)
{
    if (m_saved)
        return;
    m_saved = true;
    boardsettings::Settings s = m_settings;
    s.geometry = normalGeometry().isValid() ? normalGeometry() : geometry();
    s.translucent = m_translucent;
    s.opacity = qBound(boardsettings::MinimumOpacity, int(m_alpha), boardsettings::MaximumOpacity);
    const QString path = ProgramFolder::file(boardsettings::FileName);
    if (tell)
        saveSettingsFileOnClose(this, path, boardsettings::format(s));
    else if (!boardsettings::write(path, s))
        qWarning().noquote() << QStringLiteral("The call board's settings could not be saved to \"%1\".")
                                    .arg(QDir::toNativeSeparators(path));
}

void CallBoard::closeEvent(QCloseEvent *event)
{
    save(true);
    event->accept();
    emit closed();
}

void CallBoard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_saved = false;
}

void CallBoard::applyLook()
{
    const Look look = lookOf(m_settings.dark);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, look.ground);
    pal.setColor(QPalette::WindowText, look.text);
    // The options below the board (their boxes, marks and slider) in the
    // board's own colours, readable light and dark.
    pal.setColor(QPalette::Text, look.text);
    pal.setColor(QPalette::Base, m_settings.dark ? look.cardEdge : look.card);
    pal.setColor(QPalette::Button, m_settings.dark ? look.cardEdge : look.card);
    pal.setColor(QPalette::ButtonText, look.text);
    pal.setColor(QPalette::Highlight, look.accent);
    pal.setColor(QPalette::HighlightedText, look.ground);
    pal.setColor(QPalette::Light, m_settings.dark ? look.dim : look.card);
    pal.setColor(QPalette::Midlight, m_settings.dark ? look.dim : look.card);
    pal.setColor(QPalette::Mid, look.dim);
    pal.setColor(QPalette::Dark, m_settings.dark ? look.text : look.dim);
    pal.setColor(QPalette::Shadow, m_settings.dark ? look.text : look.dim);
    // An option the desktop cannot carry out is greyed.
    pal.setColor(QPalette::Disabled, QPalette::WindowText, look.dim);
    pal.setColor(QPalette::Disabled, QPalette::Text, look.dim);
    setPalette(pal);
    setAutoFillBackground(true);
    m_view->update();
}

void CallBoard::follow(const CallingState &state)
{
    m_state = state;
    // The title names the figure flown, not the one to come.
    const bool flown = state.lastCalledRow >= 0 || state.finishedRow >= 0;
    const QString position = flown ? positionText() : QString();
    setWindowTitle(position.isEmpty() ? BoardTitle : BoardTitle + QStringLiteral(" - ") + position);
    m_view->update();
}

// ---- what is shown ----

QString CallBoard::callText() const
{
    // What a command from the controls had to say stands where the pilot looks.
    if (!m_state.notice.isEmpty())
        return m_state.notice;
    if (m_state.lastCalledRow >= 0)
        return m_state.lastFigureText;
    // After the last call its figure is flown to the end of the schedule.
    if (m_state.finishedRow >= 0) {
        if (m_state.finishSecondsLeft > 0)
            return m_state.lastFigureText;
        return QStringLiteral("Finished - %1 flown").arg(clock(m_state.elapsedSeconds));
    }
    return m_state.figureCount > 0 ? QStringLiteral("Ready") : QStringLiteral("No figures to call");
}

QString CallBoard::positionText() const
{
    if (m_state.lastCalledRow >= 0)
        return QStringLiteral("%1 of %2").arg(m_state.lastCalledRow + 1).arg(m_state.figureCount);
    if (m_state.finishedRow >= 0)
        return m_state.finishSecondsLeft > 0
                   ? QStringLiteral("%1 of %2").arg(m_state.finishedRow + 1).arg(m_state.figureCount)
                   : QString();
    // Before the first call: the figure the next command calls.
    if (m_state.nextRow >= 0)
        return QStringLiteral("Next: %1 of %2").arg(m_state.nextRow + 1).arg(m_state.figureCount);
    return {};
}

QString CallBoard::countdownText() const
{
    switch (m_state.mode) {
    case CallingState::Mode::Calling: {
        if (m_state.nextRow < 0)
            return QStringLiteral("Last figure");
        if (m_state.nextDueSecond < 0)
            return QStringLiteral("Next call: not scheduled");
        const int seconds = m_state.nextDueSecond - m_state.elapsedSeconds;
        const QString which =
            m_state.lastCalledRow < 0 ? QStringLiteral("First call") : QStringLiteral("Next call");
        return seconds > 0 ? which + QStringLiteral(" in %1 s").arg(seconds) : which + QStringLiteral(" now");
    }
    case CallingState::Mode::Practising:
        return m_state.practiseSecondsLeft > 0
                   ? QStringLiteral("Practise - again in %1 s").arg(m_state.practiseSecondsLeft)
                   : QStringLiteral("Practise - again now");
    case CallingState::Mode::Teaching:
        return QStringLiteral("Teaching: tap at the end of the figure");
    case CallingState::Mode::Idle:
        break;
    }
    if (m_state.lastCalledRow >= 0)
        return QStringLiteral("Calling stopped");
    if (m_state.finishedRow >= 0)
        return m_state.finishSecondsLeft > 0
                   ? QStringLiteral("Last figure - %1 s to go").arg(m_state.finishSecondsLeft)
                   : QString();
    return m_state.nextRow >= 0 ? QStringLiteral("Next figure: ") + m_state.nextFigureText : QString();
}

double CallBoard::countdownFraction() const
{
    if (m_state.finishedRow >= 0 && m_state.finishSecondsLeft > 0) {
        const int span = qMax(1, m_state.flightSeconds - m_state.lastDueSecond);
        return qBound(0.0, double(m_state.finishSecondsLeft) / span, 1.0);
    }
    if (!m_state.isCalling() || m_state.nextRow < 0 || m_state.nextDueSecond < 0)
        return -1;
    const int span = qMax(1, m_state.nextDueSecond - m_state.lastDueSecond);
    return qBound(0.0, double(m_state.nextDueSecond - m_state.elapsedSeconds) / span, 1.0);
}

QString CallBoard::flightText() const
{
    const bool lastFigureFlown = m_state.finishedRow >= 0 && m_state.finishSecondsLeft > 0;
    if (!m_state.isCalling() && !lastFigureFlown)
        return {};
    QString text = QStringLiteral("Elapsed ") + clock(m_state.elapsedSeconds);
    if (m_state.flightSeconds > 0)
        text += QStringLiteral("   Remaining ") + clock(m_state.flightSeconds - m_state.elapsedSeconds);
    return text;
}

QString CallBoard::nextText() const
{
    return m_state.lastCalledRow >= 0 && m_state.nextRow >= 0 ? m_state.nextFigureText : QString();
}

qint16 CallBoard::largeDiagram() const
{
    // Before the first call: the figure the next command calls; after the
    // end: the last one.
    return m_state.lastCalledRow >= 0 || m_state.finishedRow >= 0 ? m_state.lastDiagram : m_state.nextDiagram;
}

qint16 CallBoard::smallDiagram() const
{
    return m_state.lastCalledRow >= 0 && m_state.nextRow >= 0 ? m_state.nextDiagram : 0;
}

// ---- drawing ----

void CallBoard::paintBoard(QPainter &p, const QRect &area)
{
    const Look look = lookOf(m_settings.dark);
    p.fillRect(area, look.ground);
    m_figures.setDatabase(m_caller.steps().databaseName());
    const BoardLayout l = BoardLayout::layout(area.size());

    // The call, and the figure's place in the pattern beside it.
    const QString position = positionText();
    int positionTextWidth = 0;
    if (!position.isEmpty()) {
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(l.positionPixelSize);
        positionTextWidth = QFontMetrics(f).horizontalAdvance(position);
        p.setPen(look.dim);
        fitText(p, l.positionRect(positionTextWidth), position, l.positionPixelSize, true,
                Qt::AlignRight | Qt::AlignVCenter, false);
    }
    p.setPen(look.text);
    fitText(p, l.callBeside(positionTextWidth), callText(), l.call.pixelSize, true,
            Qt::AlignLeft | Qt::AlignVCenter, true);

    // The seconds to the next call, and the bar that empties towards it.
    const double fraction = countdownFraction();
    const bool soon = fraction >= 0 && m_state.nextDueSecond - m_state.elapsedSeconds <= 3;
    p.setPen(soon ? look.urgent : look.text);
    fitText(p, l.countdown.rect, countdownText(), l.countdown.pixelSize, false,
            Qt::AlignLeft | Qt::AlignVCenter, false);
    const QRect &bar = l.bar;
    p.setPen(Qt::NoPen);
    p.setBrush(look.cardEdge);
    p.drawRoundedRect(bar, bar.height() / 2.0, bar.height() / 2.0);
    if (fraction > 0) {
        p.setBrush(soon ? look.urgent : look.accent);
        p.drawRoundedRect(QRect(bar.left(), bar.top(), int(bar.width() * fraction), bar.height()),
                          bar.height() / 2.0, bar.height() / 2.0);
    }

    // The flight's elapsed and remaining time.
    p.setPen(look.dim);
    fitText(p, l.flight.rect, flightText(), l.flight.pixelSize, false, Qt::AlignLeft | Qt::AlignVCenter,
            false);

    // The figure large, the next one beside it.
    if (!l.showsFigures)
        return;
    drawCard(p, l.figureCard, m_figures.image(largeDiagram(), l.figureCard.size() - QSize(12, 12)), look);
    if (!l.showsSide)
        return;
    p.setPen(look.dim);
    const auto label = [&](const QString &text) {
        fitText(p, l.sideLabel.rect, text, l.sideLabel.pixelSize, true, Qt::AlignLeft | Qt::AlignVCenter,
                false);
    };
    const QString nextName = nextText();
    if (!nextName.isEmpty() || smallDiagram() != 0) {
        label(QStringLiteral("Next"));
        drawCard(p, l.nextCard, m_figures.image(smallDiagram(), l.nextCard.size() - QSize(12, 12)), look);
        p.setPen(look.text);
        fitText(p, l.nextName.rect, nextName, l.nextName.pixelSize, true, Qt::AlignLeft | Qt::AlignTop, true);
    } else if (m_state.lastCalledRow >= 0 || m_state.finishedRow >= 0) {
        label(QStringLiteral("Last figure"));
    } else if (m_state.nextRow >= 0) {
        // Ready: the name of the figure the next command calls beside it.
        label(QStringLiteral("Next"));
        p.setPen(look.text);
        fitText(p, l.firstName.rect, m_state.nextFigureText, l.firstName.pixelSize, true,
                Qt::AlignLeft | Qt::AlignTop, true);
    }
}

} // namespace vantoro
