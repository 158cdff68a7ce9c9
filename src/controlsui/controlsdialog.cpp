#include "controlsui/controlsdialog.h"

#include "controls/controlshub.h"
#include "winsvc/messagebox.h"
#include "winsvc/sessionplatform.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vantoro::controls {

namespace {
const QString Waiting = QStringLiteral("press the key or move the switch now");
const QString HeldKey = QStringLiteral("No key has come yet. A key that the desktop or another program holds "
                                       "never reaches Vantoro and cannot be used: press another key or move "
                                       "the switch.");
const QString Unbound = QStringLiteral("-");
constexpr int LightSize = 14;

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock ||
           key == Qt::Key_ScrollLock || key == Qt::Key_Super_L || key == Qt::Key_Super_R ||
           key == Qt::Key_unknown || key == 0;
}
} // namespace

ControlsDialog::ControlsDialog(ControlsHub &hub, QWidget *parent) : QDialog(parent), m_hub(hub)
{
    setObjectName(QStringLiteral("frmControls"));
    setWindowTitle(QStringLiteral("Controls"));
    auto *outer = new QVBoxLayout(this);

    auto *intro = new QLabel(QStringLiteral("Keys and transmitter switches give these commands whichever "
                                            "window has the focus, the simulator's included."));
    intro->setWordWrap(true);
    outer->addWidget(intro);

    auto *deviceRow = new QHBoxLayout;
    deviceRow->addWidget(new QLabel(QStringLiteral("Joystick:")));
    m_deviceChoice = new QComboBox;
    m_deviceChoice->setObjectName(QStringLiteral("cmbJoystick"));
    m_deviceChoice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    deviceRow->addWidget(m_deviceChoice, 1);
    outer->addLayout(deviceRow);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    const QStringList headers = {QStringLiteral("Command"), QStringLiteral("Key"), QStringLiteral("Switch")};
    for (int c = 0; c < headers.size(); ++c) {
        auto *h = new QLabel(QStringLiteral("<b>%1</b>").arg(headers[c]));
        grid->addWidget(h, 0, c);
    }
    for (Command command : allCommands()) {
        const int r = int(command) + 1;
        Row row;
        grid->addWidget(new QLabel(commandTitle(command)), r, 0);
        row.key = new QLabel;
        row.key->setMinimumWidth(110);
        row.switchText = new QLabel;
        row.switchText->setMinimumWidth(90);
        row.set = new QPushButton(QStringLiteral("Set"));
        row.clear = new QPushButton(QStringLiteral("Clear"));
        row.set->setObjectName(QStringLiteral("cmdSet") + commandName(command));
        row.clear->setObjectName(QStringLiteral("cmdClear") + commandName(command));
        row.set->setAutoDefault(false);
        row.clear->setAutoDefault(false);
        row.light = new QLabel;
        row.light->setObjectName(QStringLiteral("lblActive") + commandName(command));
        row.light->setFixedSize(LightSize, LightSize);
        row.light->setToolTip(QStringLiteral("Lights while the key or the switch is active"));
        grid->addWidget(row.key, r, 1);
        grid->addWidget(row.switchText, r, 2);
        grid->addWidget(row.set, r, 3);
        grid->addWidget(row.clear, r, 4);
        grid->addWidget(row.light, r, 5);
        connect(row.set, &QPushButton::clicked, this, [this, command] { startSetting(command); });
        connect(row.clear, &QPushButton::clicked, this, [this, command] {
            stopWaiting();
            Bindings b = m_hub.bindings();
            b.setKey(command, QKeySequence());
            b.setSwitch(command, SwitchInput());
            change(b);
        });
        m_rows.append(row);
    }
    outer->addLayout(grid);

    m_prompt = new QLabel;
    m_prompt->setObjectName(QStringLiteral("lblPrompt"));
    outer->addWidget(m_prompt);
    m_heldKeyHint = new QLabel(HeldKey);
    m_heldKeyHint->setObjectName(QStringLiteral("lblHeldKey"));
    m_heldKeyHint->setWordWrap(true);
    m_heldKeyHint->hide();
    outer->addWidget(m_heldKeyHint);
    m_heldKeyTimer = new QTimer(this);
    m_heldKeyTimer->setSingleShot(true);
    m_heldKeyTimer->setInterval(HeldKeyHintMs);
    connect(m_heldKeyTimer, &QTimer::timeout, this, [this] {
        if (m_waiting < 0)
            return;
        m_heldKeyHint->show();
        // Room for the hint without squeezing the rows.
        const int needed = heightForWidth(width());
        if (needed > height())
            resize(width(), needed);
    });
    m_keyStatus = new QLabel;
    m_keyStatus->setObjectName(QStringLiteral("lblKeyStatus"));
    m_keyStatus->setWordWrap(true);
    outer->addWidget(m_keyStatus);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);

    connect(m_deviceChoice, &QComboBox::activated, this, [this](int index) {
        Bindings b = m_hub.bindings();
        b.setDevice(m_deviceChoice->itemData(index).toString());
        change(b);
    });
    JoystickReader &joystick = m_hub.joystick();
    connect(&joystick, &JoystickReader::devicesChanged, this, &ControlsDialog::showDevices);
    connect(&joystick, &JoystickReader::captured, this, &ControlsDialog::takeSwitch);
    connect(&m_hub, &ControlsHub::activityChanged, this, &ControlsDialog::showLights);

    showBindings();
    showDevices();
    showLights();
    showKeyStatus();
}

ControlsDialog::~ControlsDialog()
{
    stopWaiting();
}

void ControlsDialog::showBindings()
{
    const Bindings &b = m_hub.bindings();
    for (Command c : allCommands()) {
        Row &row = m_rows[int(c)];
        const QString key = b.key(c).toString(QKeySequence::NativeText);
        row.key->setText(int(c) == m_waiting ? QStringLiteral("...") : key.isEmpty() ? Unbound : key);
        const QString sw = b.switchInput(c).text();
        row.switchText->setText(int(c) == m_waiting ? QStringLiteral("...") : sw.isEmpty() ? Unbound : sw);
    }
}

void ControlsDialog::showDevices()
{
    const QString chosen = m_hub.bindings().device();
    const QStringList names = m_hub.joystick().deviceNames();
    m_deviceChoice->clear();
    const QString first = QStringLiteral("The first one connected");
    m_deviceChoice->addItem(
        names.isEmpty() ? first : first + QStringLiteral(" (") + names.first() + QLatin1Char(')'), QString());
    for (const QString &name : names)
        m_deviceChoice->addItem(name, name);
    if (!chosen.isEmpty() && !names.contains(chosen))
        m_deviceChoice->addItem(chosen + QStringLiteral(" (not connected)"), chosen);
    m_deviceChoice->setCurrentIndex(qMax(0, m_deviceChoice->findData(chosen)));
    if (!m_hub.joystick().isAvailable())
        m_deviceChoice->setToolTip(QStringLiteral("Joysticks cannot be read: ") + m_hub.joystick().reason());
    else if (names.isEmpty())
        m_deviceChoice->setToolTip(QStringLiteral("No joystick is connected."));
    else
        m_deviceChoice->setToolTip(QString());
}

void ControlsDialog::showLights()
{
    for (Command c : allCommands()) {
        const bool on = m_hub.isActive(c);
        m_rows[int(c)].light->setProperty("lit", on);
        m_rows[int(c)].light->setStyleSheet(
            QStringLiteral("border: 1px solid #555; border-radius: %1px; background: %2;")
                .arg(LightSize / 2)
                .arg(on ? QStringLiteral("#20d020") : QStringLiteral("#e8e8e8")));
    }
}

void ControlsDialog::showKeyStatus()
{
    QStringList text;
    if (!m_hub.keys().isAvailable())
        text << m_hub.keys().reason();
    else if (session::isWayland())
        // On XWayland the X server sees keys only while one of its own windows has the focus.
        text << QStringLiteral("In this Wayland session the keys work only while an X11 window has the focus "
                               "(a simulator under Wine or Proton, or this program). Transmitter switches "
                               "work whatever has the focus.");
    QStringList taken;
    for (Command c : m_hub.ungrabbedKeys())
        taken << m_hub.bindings().key(c).toString(QKeySequence::NativeText);
    if (!taken.isEmpty())
        text << QStringLiteral("Another program holds these keys, or the keyboard lacks them: %1.")
                    .arg(taken.join(QStringLiteral(", ")));
    m_keyStatus->setText(text.join(QLatin1Char('\n')));
    m_keyStatus->setVisible(!text.isEmpty());
}

void ControlsDialog::change(const Bindings &bindings)
{
    QString error;
    if (!m_hub.apply(bindings, &error))
        msgbox::show(this, error, QStringLiteral("Controls"), msgbox::Icon::Critical);
    showBindings();
    showDevices();
    showKeyStatus();
    showLights();
}

void ControlsDialog::startSetting(Command command)
{
    stopWaiting();
    m_waiting = int(command);
    m_prompt->setText(commandTitle(command) + QStringLiteral(": ") + Waiting +
                      QStringLiteral(" (Esc cancels)"));
    // The bound keys must reach this dialog while it waits.
    m_hub.keys().suspend();
    m_hub.joystick().startCapture();
    qApp->installEventFilter(this);
    // A key the desktop keeps for itself (a window manager's Ctrl+Alt+Left)
    // never comes here: after a while without one, say so.
    m_heldKeyTimer->start();
    showBindings();
}

void ControlsDialog::stopWaiting()
{
    if (m_waiting < 0)
        return;
    m_waiting = -1;
    qApp->removeEventFilter(this);
    m_hub.joystick().cancelCapture();
    m_hub.keys().resume();
    m_heldKeyTimer->stop();
    m_heldKeyHint->hide();
    m_prompt->clear();
    showBindings();
}

bool ControlsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (m_waiting >= 0 && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::KeyPress)
            takeKey(key->key(), key->modifiers());
        event->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ControlsDialog::reject()
{
    if (m_waiting >= 0) {
        stopWaiting();
        return;
    }
    QDialog::reject();
}

void ControlsDialog::takeKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        stopWaiting();
        return;
    }
    if (isModifierKey(key))
        return;
    const Command command = Command(m_waiting);
    const QKeySequence sequence(QKeyCombination(modifiers & ~Qt::KeypadModifier, Qt::Key(key)));
    stopWaiting();
    Bindings b = m_hub.bindings();
    // One key gives one command: it leaves the command it had before.
    for (Command other : allCommands()) {
        if (b.key(other) == sequence)
            b.setKey(other, QKeySequence());
    }
    b.setKey(command, sequence);
    change(b);
}

void ControlsDialog::takeSwitch(const SwitchInput &input)
{
    if (m_waiting < 0)
        return;
    const Command command = Command(m_waiting);
    stopWaiting();
    Bindings b = m_hub.bindings();
    for (Command other : allCommands()) {
        if (b.switchInput(other) == input)
            b.setSwitch(other, SwitchInput());
    }
    b.setSwitch(command, input);
    change(b);
}

} // namespace vantoro::controls
