#pragma once

#include "controlscore/bindings.h"

#include <QDialog>
#include <QVector>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace vantoro::controls {
class ControlsHub;
}

namespace vantoro::controlsui {

/// "Controls": the key and the transmitter switch of each command, each
/// with "Set", "Clear" and a light that is on while its input is active.
/// Every change is put in force and written at once.
class ControlsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ControlsDialog(controls::ControlsHub &hub, QWidget *parent = nullptr);
    ~ControlsDialog() override;

    /// How long "Set" waits for a key before it says that a key another
    /// program holds never comes (and goes on waiting).
    static constexpr int HeldKeyHintMs = 2000;

    /// The row waiting for a key or a switch, or -1.
    int waitingRow() const { return m_waiting; }
    /// Starts waiting for the input of `command` (the "Set" button).
    void startSetting(controlscore::Command command);
    QComboBox *deviceChoice() const { return m_deviceChoice; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    struct Row {
        QLabel *key = nullptr;
        QLabel *switchText = nullptr;
        QPushButton *set = nullptr;
        QPushButton *clear = nullptr;
        QLabel *light = nullptr;
    };
    void showBindings();
    void showDevices();
    void showLights();
    void showKeyStatus();
    void change(const controlscore::Bindings &bindings);
    void stopWaiting();
    void takeKey(int key, Qt::KeyboardModifiers modifiers);
    void takeSwitch(const controlscore::SwitchInput &input);

    controls::ControlsHub &m_hub;
    QVector<Row> m_rows;
    QComboBox *m_deviceChoice = nullptr;
    QLabel *m_keyStatus = nullptr;
    QLabel *m_prompt = nullptr;
    QLabel *m_heldKeyHint = nullptr;
    QTimer *m_heldKeyTimer = nullptr;
    int m_waiting = -1;
};

} // namespace vantoro::controlsui
