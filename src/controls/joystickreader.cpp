#include "controls/joystickreader.h"

#include "core/steadyclock.h"

#include <QDebug>

#include <SDL.h>

#include <cmath>

using namespace vantoro::controlscore;

namespace vantoro::controls {

namespace {
/// How far an axis must move from where it rested for "Set" to take it.
constexpr double CaptureTravel = 0.6;

double axisValue(Sint16 raw)
{
    return qBound(-1.0, double(raw) / 32767.0, 1.0);
}

} // namespace

struct JoystickReader::Device {
    SDL_Joystick *joystick = nullptr;
    QString name;
    qint64 order = 0;
};

JoystickReader::JoystickReader(QObject *parent) : QObject(parent), m_watcher(&core::steadyMilliseconds)
{
    // No window of SDL's: the switches are read whichever window is active.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        m_reason = QString::fromUtf8(SDL_GetError());
        qWarning().noquote() << "Transmitter switches are not available:" << m_reason;
        return;
    }
    m_available = true;
    SDL_JoystickEventState(SDL_ENABLE);
    connect(&m_poll, &QTimer::timeout, this, &JoystickReader::poll);
    m_poll.start(PollMs);
}

JoystickReader::~JoystickReader()
{
    if (!m_available)
        return;
    for (auto &[id, device] : m_devices)
        SDL_JoystickClose(device.joystick);
    m_devices.clear();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

QStringList JoystickReader::deviceNames() const
{
    QStringList names;
    for (const auto &[id, device] : m_devices)
        names << device.name;
    return names;
}

JoystickReader::Device *JoystickReader::active()
{
    for (auto &[id, device] : m_devices) {
        if (m_deviceName.isEmpty() || device.name == m_deviceName)
            return &device;
    }
    return nullptr;
}

QString JoystickReader::activeDevice() const
{
    return const_cast<JoystickReader *>(this)->active() ? const_cast<JoystickReader *>(this)->active()->name
                                                        : QString();
}

void JoystickReader::setBindings(const Bindings &bindings)
{
    m_deviceName = bindings.device();
    m_watcher.setInputs(bindings);
    primeActive();
}

void JoystickReader::primeActive()
{
    m_watcher.clear();
    if (Device *d = active()) {
        for (int b = 0; b < SDL_JoystickNumButtons(d->joystick); ++b)
            m_watcher.button(b, SDL_JoystickGetButton(d->joystick, b) != 0, true);
        for (int a = 0; a < SDL_JoystickNumAxes(d->joystick); ++a)
            m_watcher.axis(a, axisValue(SDL_JoystickGetAxis(d->joystick, a)), true);
    }
    give({}, true);
}

void JoystickReader::openDevice(int deviceIndex)
{
    SDL_Joystick *joystick = SDL_JoystickOpen(deviceIndex);
    if (!joystick) {
        qWarning().noquote() << "A joystick could not be opened:" << SDL_GetError();
        return;
    }
    const qint32 id = SDL_JoystickInstanceID(joystick);
    if (m_devices.count(id)) {
        SDL_JoystickClose(joystick); // opened twice; keep one reference
        return;
    }
    const char *name = SDL_JoystickName(joystick);
    m_devices[id] =
        Device{joystick, name ? QString::fromUtf8(name) : QStringLiteral("Joystick %1").arg(id), id};
    qInfo().noquote() << "Joystick connected:" << m_devices[id].name;
    primeActive();
    emit devicesChanged();
}

void JoystickReader::closeDevice(qint32 instance)
{
    auto it = m_devices.find(instance);
    if (it == m_devices.end())
        return;
    qInfo().noquote() << "Joystick disconnected:" << it->second.name;
    SDL_JoystickClose(it->second.joystick);
    m_devices.erase(it);
    primeActive();
    emit devicesChanged();
}

void JoystickReader::startCapture()
{
    m_capturing = true;
    m_captureStart.clear();
    if (Device *d = active()) {
        for (int a = 0; a < SDL_JoystickNumAxes(d->joystick); ++a)
            m_captureStart[a] = axisValue(SDL_JoystickGetAxis(d->joystick, a));
    }
}

void JoystickReader::give(const QList<Command> &commands, bool activityMayChange)
{
    for (Command c : commands)
        emit commandGiven(c);
    if (!activityMayChange)
        return;
    std::array<bool, CommandCount> now{};
    for (Command c : allCommands())
        now[size_t(c)] = m_watcher.isActive(c);
    if (now != m_lastActive) {
        m_lastActive = now;
        emit activityChanged();
    }
}

void JoystickReader::poll()
{
    if (!m_available)
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // While "Set" waits for an input, the inputs give no commands.
        const bool quiet = m_capturing;
        switch (event.type) {
        case SDL_JOYDEVICEADDED:
            openDevice(event.jdevice.which);
            break;
        case SDL_JOYDEVICEREMOVED:
            closeDevice(event.jdevice.which);
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP: {
            Device *d = active();
            if (!d || SDL_JoystickInstanceID(d->joystick) != event.jbutton.which)
                break;
            const bool pressed = event.type == SDL_JOYBUTTONDOWN;
            if (m_capturing && pressed) {
                m_capturing = false;
                SwitchInput input;
                input.kind = SwitchInput::Kind::Button;
                input.index = event.jbutton.button;
                emit captured(input);
            }
            const QList<Command> commands = m_watcher.button(event.jbutton.button, pressed);
            give(quiet ? QList<Command>() : commands, true);
            break;
        }
        case SDL_JOYAXISMOTION: {
            Device *d = active();
            if (!d || SDL_JoystickInstanceID(d->joystick) != event.jaxis.which)
                break;
            const int axis = event.jaxis.axis;
            const double value = axisValue(event.jaxis.value);
            if (m_capturing) {
                const auto start = m_captureStart.find(axis);
                const double from = start == m_captureStart.end() ? 0.0 : start->second;
                if (std::fabs(value - from) >= CaptureTravel && std::fabs(value) > 0.5) {
                    m_capturing = false;
                    SwitchInput input;
                    input.kind = value > 0 ? SwitchInput::Kind::AxisAbove : SwitchInput::Kind::AxisBelow;
                    input.index = axis;
                    input.threshold = value > 0 ? 0.5 : -0.5;
                    emit captured(input);
                }
            }
            const QList<Command> commands = m_watcher.axis(axis, value);
            give(quiet ? QList<Command>() : commands, true);
            break;
        }
        default:
            break;
        }
    }
}

} // namespace vantoro::controls
