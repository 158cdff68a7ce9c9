#include "settingsdialog.h"

#include "valueforms.h"
#include "windoweffects.h"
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
const QColor kBackground(192, 192, 255);

QRect twips(int left, int top, int width, int height)
{
    return {left / TwipsPerPixel, top / TwipsPerPixel, width / TwipsPerPixel, height / TwipsPerPixel};
}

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
    setFixedSize(4920 / TwipsPerPixel, 2430 / TwipsPerPixel);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);
    setAutoFillBackground(true);

    QFrame *p1 = panel(this, twips(0, 0, 4935, 2895));
    p1->setObjectName(QStringLiteral("SSPanel1"));
    QFrame *p2 = panel(p1, twips(240, 120, 2055, 975));
    p2->setObjectName(QStringLiteral("SSPanel2"));
    QFrame *p3 = panel(p1, twips(2400, 120, 2415, 1455));
    p3->setObjectName(QStringLiteral("SSPanel3"));

    optCountUpTimer = place(new QRadioButton(QStringLiteral("Count Up Timer"), p2), twips(120, 120, 1695, 255),
                            "optCountUpTimer");
    optCountDownTimer = place(new QRadioButton(QStringLiteral("Count Down Timer"), p2),
                              twips(120, 360, 1695, 255), "optCountDownTimer");
    optShowClock = place(new QRadioButton(QStringLiteral("Show Clock"), p2), twips(120, 600, 1695, 255),
                         "optShowClock");
    chkBeepMin = place(new QCheckBox(QStringLiteral("Beep 1-Minute, 3-End"), p1), twips(240, 1200, 2175, 375),
                       "chkBeepMin");
    chkAlwaysOnTop = place(new QCheckBox(QStringLiteral("Timer Always On Top"), p1),
                           twips(240, 1560, 2175, 375), "chkAlwaysOnTop");
    chkTranslucent = place(new QCheckBox(QStringLiteral("Translucent Timer"), p1), twips(240, 1920, 2175, 375),
                           "chkTranslucent");
    place(new QLabel(QStringLiteral("Count Down Timer Start"), p3), twips(120, 120, 2055, 255), "Label1");
    place(new QLabel(QStringLiteral("Minutes"), p3), twips(120, 480, 735, 255), "Label2");
    txtStartMins = place(new QLineEdit(p3), twips(960, 480, 735, 375), "txtStartMins");
    place(new QLabel(QStringLiteral("Seconds"), p3), twips(120, 960, 735, 255), "Label3");
    txtStartSecs = place(new QLineEdit(p3), twips(960, 960, 735, 375), "txtStartSecs");
    HScroll1 = place(new QScrollBar(Qt::Horizontal, p1), twips(2400, 1920, 1935, 255), "HScroll1");
    HScroll1->setRange(50, 255);
    HScroll1->setPageStep(10);
    HScroll1->setSingleStep(1);
    HScroll1->setValue(50);
    HScroll1->setToolTip(QStringLiteral("Timer opacity"));

    // Mode buttons act when they become selected, from the user or from code.
    connect(optCountUpTimer, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setMode(True, False, False);
    });
    connect(optCountDownTimer, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setMode(False, True, False);
    });
    connect(optShowClock, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setMode(False, False, True);
    });
    connect(chkBeepMin, &QCheckBox::toggled, this, [this](bool on) { m_state.BeepMinute = toFlag(on); });
    connect(chkAlwaysOnTop, &QCheckBox::toggled, this, [this](bool on) {
        m_state.TimerOnTop = toFlag(on);
        SetTopMostWindow(m_timerWindow, m_state.TimerOnTop);
    });
    connect(chkTranslucent, &QCheckBox::toggled, this, &SettingsDialog::onTranslucentClicked);
    connect(HScroll1, &QScrollBar::valueChanged, this, &SettingsDialog::onSliderChanged);
    txtStartMins->installEventFilter(this);
    txtStartSecs->installEventFilter(this);

    load();
}

void SettingsDialog::load()
{
    chkBeepMin->setChecked(m_state.BeepMinute != 0);
    chkAlwaysOnTop->setChecked(m_state.TimerOnTop != 0);
    chkTranslucent->setChecked(m_state.TimerTranslucent != 0);
    // The slider refuses a value outside its range and keeps its own.
    if (m_state.TimerAlpha >= HScroll1->minimum() && m_state.TimerAlpha <= HScroll1->maximum())
        HScroll1->setValue(m_state.TimerAlpha);
    // The first true mode wins: its handler clears the other two flags.
    if (m_state.CountUpMode)
        optCountUpTimer->setChecked(true);
    if (m_state.CountDownMode)
        optCountDownTimer->setChecked(true);
    if (m_state.ShowClockMode)
        optShowClock->setChecked(true);
    txtStartMins->setText(QString::number(m_state.StartMins));
    txtStartSecs->setText(QString::number(m_state.StartSecs));
}

void SettingsDialog::setMode(Flag up, Flag down, Flag clock)
{
    m_state.CountUpMode = up;
    m_state.CountDownMode = down;
    m_state.ShowClockMode = clock;
}

void SettingsDialog::onTranslucentClicked()
{
    translucentOptionClicked(m_timerWindow, chkTranslucent->isChecked(), m_state.TimerTranslucent,
                             m_state.TimerAlpha, HScroll1);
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
    if (const auto v = readNumber(txtStartMins->text()))
        m_state.StartMins = *v;
    if (m_state.StartMins > 999)
        m_state.StartMins = 999;
    updateTimerSecs();
}

void SettingsDialog::commitSeconds()
{
    if (const auto v = readNumber(txtStartSecs->text()))
        m_state.StartSecs = *v;
    if (m_state.StartSecs >= 60)
        m_state.StartSecs = 0;
    if (m_state.StartSecs < 0)
        m_state.StartSecs = 0;
    updateTimerSecs();
}

bool SettingsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtStartMins || watched == txtStartSecs) {
        bool commit = event->type() == QEvent::FocusOut;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            commit = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab;
        }
        if (commit) {
            if (watched == txtStartMins)
                commitMinutes();
            else
                commitSeconds();
        }
        // Enter must not reach the dialog's default-button handling.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vantoro
