#pragma once

#include "controlscore/bindings.h"

#include <QList>
#include <array>
#include <functional>

namespace vantoro::controlscore {

/// Turns a joystick's button and axis values into commands: a bound input
/// gives its command once when it becomes active (pressed, or past its
/// threshold), never again until it was inactive, and not twice within the
/// debounce time, so one flick of a switch is one command. An axis leaves
/// the active state only a little short of its threshold, so a value
/// trembling at the threshold gives no second command.
class SwitchWatcher
{
public:
    /// Milliseconds on a steady clock.
    using Clock = std::function<qint64()>;
    static constexpr qint64 DebounceMs = 250;
    static constexpr double AxisHysteresis = 0.1;

    explicit SwitchWatcher(Clock clock);

    void setInputs(const std::array<SwitchInput, CommandCount> &inputs);
    void setInputs(const Bindings &bindings);

    /// A button's new state. `initial`: the state found when the device was
    /// opened, which sets the state without giving a command.
    QList<Command> button(int index, bool pressed, bool initial = false);
    /// An axis' new value in -1 .. 1.
    QList<Command> axis(int index, double value, bool initial = false);
    /// The device went away: every input becomes inactive, silently.
    void clear();

    /// True while the input bound to `c` is active.
    bool isActive(Command c) const { return m_active[size_t(c)]; }

private:
    bool update(size_t slot, bool nowActive, bool initial);

    Clock m_clock;
    std::array<SwitchInput, CommandCount> m_inputs{};
    std::array<bool, CommandCount> m_active{};
    std::array<qint64, CommandCount> m_lastFired{};
    std::array<bool, CommandCount> m_fired{};
};

} // namespace vantoro::controlscore
