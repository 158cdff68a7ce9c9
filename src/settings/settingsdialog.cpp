#include "settings/settingsdialog.h"

#include "core/twips.h"
#include "core/valueforms.h"
#include "core/windowcolour.h"
#include "settings/settingslayout.h"
#include "winsvc/windoweffects.h"
#include "winsvc/windoweffectsupport.h"
#include "winsvc/windowplacement.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <limits>

namespace vantoro {

namespace {

QFrame *panel(QWidget *parent, const char *name)
{
    auto *p = new QFrame(parent);
    p->setObjectName(QLatin1String(name));
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p->setLineWidth(2);
    p->setAutoFillBackground(true);
    layout::place(p, settingslayout::Table);
    return p;
}

template <typename W> W *place(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    layout::place(w, settingslayout::Table);
    return w;
}
} // namespace

SettingsDialog::SettingsDialog(AppState &state, QWidget *timerWindow, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_state(state), m_timerWindow(timerWindow)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Vantoro Settings"));
    setModal(true);
    // The layout's sizes were made for a small dialog font.
    QFont small(QStringLiteral("Arial"));
    small.setPointSizeF(8);
    setFont(small);
    setFixedSize(twips::toPixels(settingslayout::DialogWidth), twips::toPixels(settingslayout::DialogHeight));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, windowColour());
    setPalette(pal);
    setAutoFillBackground(true);

    QFrame *p1 = panel(this, "SSPanel1");
    QFrame *p2 = panel(p1, "SSPanel2");
    QFrame *p3 = panel(p1, "SSPanel3");

    countUpOption = place(new QRadioButton(QStringLiteral("Count Up Timer"), p2), "optCountUpTimer");
    countDownOption = place(new QRadioButton(QStringLiteral("Count Down Timer"), p2), "optCountDownTimer");
    clockOption = place(new QRadioButton(QStringLiteral("Show Clock"), p2), "optShowClock");
    beepOption = place(new QCheckBox(QStringLiteral("Beep 1-Minute, 3-End"), p1), "chkBeepMin");
    onTopOption = place(new QCheckBox(QStringLiteral("Timer Always On Top"), p1), "chkAlwaysOnTop");
    translucentOption = place(new QCheckBox(QStringLiteral("Translucent Timer"), p1), "chkTranslucent");
    place(new QLabel(QStringLiteral("Count Down Timer Start"), p3), "Label1");
    place(new QLabel(QStringLiteral("Minutes"), p3), "Label2");
    startMinutes = place(new QLineEdit(p3), "txtStartMins");
    place(new QLabel(QStringLiteral("Seconds"), p3), "Label3");
    startSeconds = place(new QLineEdit(p3), "txtStartSecs");
    opacitySlider = place(new QScrollBar(Qt::Horizontal, p1), "HScroll1");
    opacitySlider->setRange(50, 255);
    opacitySlider->setPageStep(10);
    opacitySlider->setSingleStep(1);
    opacitySlider->setValue(50);
    opacitySlider->setToolTip(QStringLiteral("Timer opacity"));
    effectsNote = place(new QLabel(p1), "lblWindowEffects");
    effectsNote->setWordWrap(true);
    effectsNote->hide();

    // Mode buttons act when they become selected, from the user or from code.
    connect(countUpOption, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setMode(true, false, false);
    });
    connect(countDownOption, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setMode(false, true, false);
    });
    connect(clockOption, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setMode(false, false, true);
    });
    connect(beepOption, &QCheckBox::toggled, this, [this](bool on) { m_state.beepEveryMinute = on; });
    connect(onTopOption, &QCheckBox::toggled, this, [this](bool on) {
        m_state.timerOnTop = on;
        setStaysOnTop(m_timerWindow, m_state.timerOnTop);
    });
    connect(translucentOption, &QCheckBox::toggled, this, &SettingsDialog::onTranslucentClicked);
    connect(opacitySlider, &QScrollBar::valueChanged, this, &SettingsDialog::onSliderChanged);
    connect(startMinutes, &QLineEdit::textEdited, this, [this] { m_minutesEdited = true; });
    connect(startSeconds, &QLineEdit::textEdited, this, [this] { m_secondsEdited = true; });
    startMinutes->installEventFilter(this);
    startSeconds->installEventFilter(this);

    load();
}

void SettingsDialog::load()
{
    beepOption->setChecked(m_state.beepEveryMinute != 0);
    onTopOption->setChecked(m_state.timerOnTop != 0);
    translucentOption->setChecked(m_state.timerTranslucent != 0);
    // The slider refuses a value outside its range and keeps its own.
    if (m_state.timerAlpha >= opacitySlider->minimum() && m_state.timerAlpha <= opacitySlider->maximum())
        opacitySlider->setValue(m_state.timerAlpha);
    // The first true mode wins: its handler clears the other two flags.
    if (m_state.countUpMode)
        countUpOption->setChecked(true);
    if (m_state.countDownMode)
        countDownOption->setChecked(true);
    if (m_state.showClockMode)
        clockOption->setChecked(true);
    startMinutes->setText(QString::number(m_state.startMinutes));
    startSeconds->setText(QString::number(m_state.startSeconds));

    // What the desktop cannot do is greyed, with a line that says why.
    showWindowEffectSupport(windowEffectSupport(), onTopOption, translucentOption, opacitySlider,
                            effectsNote);
    if (!effectsNote->isHidden())
        setFixedHeight(twips::toPixels(settingslayout::DialogHeight + settingslayout::NoteHeight));
}

void SettingsDialog::setMode(bool up, bool down, bool clock)
{
    m_state.countUpMode = up;
    m_state.countDownMode = down;
    m_state.showClockMode = clock;
}

void SettingsDialog::onTranslucentClicked()
{
    translucentOptionClicked(m_timerWindow, translucentOption->isChecked(), m_state.timerTranslucent,
                             m_state.timerAlpha, opacitySlider);
}

void SettingsDialog::onSliderChanged(int value)
{
    opacitySliderChanged(m_timerWindow, value, m_state.timerTranslucent, m_state.timerAlpha);
}

std::optional<qint32> SettingsDialog::readNumber(const QString &text)
{
    return valueforms::toInt32(valueforms::leadingNumber(text));
}

void SettingsDialog::updateTimerSecs()
{
    const qint64 secs = qint64(m_state.startMinutes) * 60 + m_state.startSeconds;
    if (secs >= std::numeric_limits<qint32>::min() && secs <= std::numeric_limits<qint32>::max())
        m_state.timerSeconds = qint32(secs);
}

void SettingsDialog::commitMinutes()
{
    if (const auto v = readNumber(startMinutes->text()))
        m_state.startMinutes = *v;
    if (m_state.startMinutes > 999)
        m_state.startMinutes = 999;
    updateTimerSecs();
}

void SettingsDialog::commitSeconds()
{
    if (const auto v = readNumber(startSeconds->text()))
        m_state.startSeconds = *v;
    if (m_state.startSeconds >= 60)
        m_state.startSeconds = 0;
    if (m_state.startSeconds < 0)
        m_state.startSeconds = 0;
    updateTimerSecs();
}

bool SettingsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == startMinutes || watched == startSeconds) {
        const bool minutes = watched == startMinutes;
        bool &edited = minutes ? m_minutesEdited : m_secondsEdited;
        bool commit = false;
        bool enter = false;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            enter = key == Qt::Key_Return || key == Qt::Key_Enter;
            commit = enter;
        } else if (event->type() == QEvent::FocusOut) {
            // Only the user's move to another control of the dialog commits;
            // the dialog closing or another program taking the focus does not.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            commit = isVisible() && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                     reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason);
        }
        // A box whose text the user did not edit changes nothing.
        if (commit && edited) {
            edited = false;
            if (minutes)
                commitMinutes();
            else
                commitSeconds();
        }
        // Enter must not reach the dialog's default-button handling.
        if (enter)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vantoro
