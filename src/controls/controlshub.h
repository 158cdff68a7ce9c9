#pragma once

#include "controls/globalkeys.h"
#include "controls/joystickreader.h"
#include "controlscore/bindings.h"

#include <QObject>
#include <memory>

namespace vantoro::controls {

/// The program's hands-free inputs: the bindings file, the transmitter's
/// switches and the global keys. Every bound input that fires comes out as
/// commandGiven(), whichever window has the focus.
class ControlsHub : public QObject
{
    Q_OBJECT
public:
    /// Reads the bindings from `path` and starts the inputs.
    explicit ControlsHub(const QString &path, QObject *parent = nullptr);
    ~ControlsHub() override;

    const controlscore::Bindings &bindings() const { return m_bindings; }
    /// Puts `bindings` in force and writes the file; false (with the
    /// reason) when the file could not be written, the bindings are in force anyway.
    bool apply(const controlscore::Bindings &bindings, QString *error = nullptr);

    JoystickReader &joystick() { return *m_joystick; }
    GlobalKeys &keys() { return *m_keys; }
    /// The commands whose key could not be grabbed when last put in force.
    QList<controlscore::Command> ungrabbedKeys() const { return m_ungrabbed; }
    /// True while the key or the switch bound to `c` is active.
    bool isActive(controlscore::Command c) const { return m_keys->isActive(c) || m_joystick->isActive(c); }

signals:
    void commandGiven(vantoro::controlscore::Command command);
    void activityChanged();

private:
    void putInForce();

    QString m_path;
    controlscore::Bindings m_bindings;
    std::unique_ptr<JoystickReader> m_joystick;
    std::unique_ptr<GlobalKeys> m_keys;
    QList<controlscore::Command> m_ungrabbed;
};

} // namespace vantoro::controls
