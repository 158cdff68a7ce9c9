#pragma once

#include "controlscore/bindings.h"
#include "controlscore/switchwatcher.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <map>

namespace vantoro::controls {

/// Reads the switches of a transmitter (or any joystick) through SDL's
/// joystick subsystem, without a window: events are polled from a timer and
/// arrive whichever window has the focus. Devices come and go while the
/// program runs. The bound inputs of the chosen device give commands.
class JoystickReader : public QObject
{
    Q_OBJECT
public:
    static constexpr int PollMs = 10;

    explicit JoystickReader(QObject *parent = nullptr);
    ~JoystickReader() override;

    /// False when SDL's joystick subsystem could not start (see reason()).
    bool isAvailable() const { return m_available; }
    QString reason() const { return m_reason; }

    /// The names of the joysticks connected now, in the order they came.
    QStringList deviceNames() const;
    /// The switches' bindings and the device they belong to (by name; the
    /// first device when the name is empty).
    void setBindings(const controlscore::Bindings &bindings);
    /// The name of the device that gives commands now; empty when none.
    QString activeDevice() const;
    bool isActive(controlscore::Command c) const { return m_watcher.isActive(c); }

    /// Until cancelCapture(), the next button press or axis moved well away
    /// from where it was is reported by captured() instead of a command.
    void startCapture();
    void cancelCapture() { m_capturing = false; }

    /// Reads the events waiting now (the timer does this every PollMs).
    void poll();

signals:
    void devicesChanged();
    void commandGiven(vantoro::controlscore::Command command);
    /// A bound input became active or inactive.
    void activityChanged();
    void captured(const vantoro::controlscore::SwitchInput &input);

private:
    struct Device;
    void openDevice(int deviceIndex);
    void closeDevice(qint32 instance);
    Device *active();
    void primeActive();
    void give(const QList<controlscore::Command> &commands, bool activityMayChange);

    bool m_available = false;
    QString m_reason;
    QTimer m_poll;
    std::map<qint32, Device> m_devices; ///< by SDL instance id, in order of arrival
    QString m_deviceName;
    controlscore::SwitchWatcher m_watcher;
    std::array<bool, controlscore::CommandCount> m_lastActive{};
    bool m_capturing = false;
    std::map<int, double> m_captureStart; ///< axis -> value when capture began
};

} // namespace vantoro::controls
