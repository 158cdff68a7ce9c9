#include "settingsdialog.h"

#include "valueforms.h"
#include "windoweffects.h"
#include "windowcolour.h"
#include "windowplacement.h"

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
using twips::toPixels;

QFrame *panel(QWidget *parent, const QRect &r)
{
    auto *p = new QFrame(parent);
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p->setLineWidth(2);
    p->setGeometry(r);
    p->setAutoFillBackground(true);
    return p;
}

template <typename W> W *place(W *w, const QRect &r, const char *name)
{
    w->setGeometry(r);
    w->setObjectName(QLatin1String(name));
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
    setFixedSize(toPixels(4920), toPixels(2430));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, windowColour());
    setPalette(pal);
    setAutoFillBackground(true);

    QFrame *p1 = panel(this, toPixels(0, 0, 4935, 2895));
    p1->setObjectName(QStringLiteral("SSPanel1"));
    QFrame *p2 = panel(p1, toPixels(240, 120, 2055, 975));
    p2->setObjectName(QStringLiteral("SSPanel2"));
    QFrame *p3 = panel(p1, toPixels(2400, 120, 2415, 1455));
    p3->setObjectName(QStringLiteral("SSPanel3"));

    countUpOption = place(new QRadioButton(QStringLiteral("Count Up Timer"), p2), toPixels(120, 120, 1695, 255),
                            "optCountUpTimer");
    countDownOption = place(new QRadioButton(QStringLiteral("Count Down Timer"), p2),
                              toPixels(120, 360, 1695, 255), "optCountDownTimer");
    clockOption = place(new QRadioButton(QStringLiteral("Show Clock"), p2), toPixels(120, 600, 1695, 255),
                         "optShowClock");
    beepOption = place(new QCheckBox(QStringLiteral("Beep 1-Minute, 3-End"), p1), toPixels(240, 1200, 2175, 375),
                       "chkBeepMin");
    onTopOption = place(new QCheckBox(QStringLiteral("Timer Always On Top"), p1),
                           toPixels(240, 1560, 2175, 375), "chkAlwaysOnTop");
    translucentOption = place(new QCheckBox(QStringLiteral("Translucent Timer"), p1), toPixels(240, 1920, 2175, 375),
                           "chkTranslucent");
    place(new QLabel(QStringLiteral("Count Down Timer Start"), p3), toPixels(120, 120, 2055, 255), "Label1");
    place(new QLabel(QStringLiteral("Minutes"), p3), toPixels(120, 480, 735, 255), "Label2");
    startMinutes = place(new QLineEdit(p3), toPixels(960, 480, 735, 375), "txtStartMins");
    place(new QLabel(QStringLiteral("Seconds"), p3), toPixels(120, 960, 735, 255), "Label3");
    startSeconds = place(new QLineEdit(p3), toPixels(960, 960, 735, 375), "txtStartSecs");
    opacitySlider = place(new QScrollBar(Qt::Horizontal, p1), toPixels(2400, 1920, 1935, 255), "HScroll1");
    opacitySlider->setRange(50, 255);
    opacitySlider->setPageStep(10);
    opacitySlider->setSingleStep(1);
    opacitySlider->setValue(50);
    opacitySlider->setToolTip(QStringLiteral("Timer opacity"));

    // Mode buttons act when they become selected, from the user or from code.
    connect(countUpOption, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setMode(True, False, False);
    });
    connect(countDownOption, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setMode(False, True, False);
    });
    connect(clockOption, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setMode(False, False, True);
    });
    connect(beepOption, &QCheckBox::toggled, this, [this](bool on) { m_state.BeepMinute = toFlag(on); });
    connect(onTopOption, &QCheckBox::toggled, this, [this](bool on) {
        m_state.TimerOnTop = toFlag(on);
        SetTopMostWindow(m_timerWindow, m_state.TimerOnTop);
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
    beepOption->setChecked(m_state.BeepMinute != 0);
    onTopOption->setChecked(m_state.TimerOnTop != 0);
    translucentOption->setChecked(m_state.TimerTranslucent != 0);
    // The slider refuses a value outside its range and keeps its own.
    if (m_state.TimerAlpha >= opacitySlider->minimum() && m_state.TimerAlpha <= opacitySlider->maximum())
        opacitySlider->setValue(m_state.TimerAlpha);
    // The first true mode wins: its handler clears the other two flags.
    if (m_state.CountUpMode)
        countUpOption->setChecked(true);
    if (m_state.CountDownMode)
        countDownOption->setChecked(true);
    if (m_state.ShowClockMode)
        clockOption->setChecked(true);
    startMinutes->setText(QString::number(m_state.StartMins));
    startSeconds->setText(QString::number(m_state.StartSecs));
}

void SettingsDialog::setMode(Flag up, Flag down, Flag clock)
{
    m_state.CountUpMode = up;
    m_state.CountDownMode = down;
    m_state.ShowClockMode = clock;
}

void SettingsDialog::onTranslucentClicked()
{
    translucentOptionClicked(m_timerWindow, translucentOption->isChecked(), m_state.TimerTranslucent,
                             m_state.TimerAlpha, opacitySlider);
}

void SettingsDialog::onSliderChanged(int value)
{
    opacitySliderChanged(m_timerWindow, value, m_state.TimerTranslucent, m_state.TimerAlpha);
}

std::optional<qint32> SettingsDialog::readNumber(const QString &text)
{
    return valueforms::toInt32(valueforms::leadingNumber(text));
}

void SettingsDialog::updateTimerSecs()
{
    const qint64 secs = qint64(m_state.StartMins) * 60 + m_state.StartSecs;
    if (secs >= std::numeric_limits<qint32>::min() && secs <= std::numeric_limits<qint32>::max())
        m_state.TimerSecs = qint32(secs);
}

void SettingsDialog::commitMinutes()
{
    if (const auto v = readNumber(startMinutes->text()))
        m_state.StartMins = *v;
    if (m_state.StartMins > 999)
        m_state.StartMins = 999;
    updateTimerSecs();
}

void SettingsDialog::commitSeconds()
{
    if (const auto v = readNumber(startSeconds->text()))
        m_state.StartSecs = *v;
    if (m_state.StartSecs >= 60)
        m_state.StartSecs = 0;
    if (m_state.StartSecs < 0)
        m_state.StartSecs = 0;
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
