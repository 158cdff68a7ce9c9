#include "controlscore/switchwatcher.h"

namespace vantoro::controlscore {

SwitchWatcher::SwitchWatcher(Clock clock) : m_clock(std::move(clock)) {}

void SwitchWatcher::setInputs(const std::array<SwitchInput, CommandCount> &inputs)
{
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (inputs[i] != m_inputs[i]) {
            m_active[i] = false;
            m_fired[i] = false;
        }
    }
    m_inputs = inputs;
}

void SwitchWatcher::setInputs(const Bindings &bindings)
{
    std::array<SwitchInput, CommandCount> inputs{};
    for (Command c : allCommands())
        inputs[size_t(c)] = bindings.switchInput(c);
    setInputs(inputs);
}

bool SwitchWatcher::update(size_t slot, bool nowActive, bool initial)
{
    const bool was = m_active[slot];
    m_active[slot] = nowActive;
    if (initial || was || !nowActive)
        return false;
    const qint64 now = m_clock();
    if (m_fired[slot] && now - m_lastFired[slot] < DebounceMs)
        return false;
    m_fired[slot] = true;
    m_lastFired[slot] = now;
    return true;
}

QList<Command> SwitchWatcher::button(int index, bool pressed, bool initial)
{
    QList<Command> fired;
    for (size_t i = 0; i < m_inputs.size(); ++i) {
        const SwitchInput &in = m_inputs[i];
        if (in.kind == SwitchInput::Kind::Button && in.index == index && update(i, pressed, initial))
            fired << Command(i);
    }
    return fired;
}

QList<Command> SwitchWatcher::axis(int index, double value, bool initial)
{
    QList<Command> fired;
    for (size_t i = 0; i < m_inputs.size(); ++i) {
        const SwitchInput &in = m_inputs[i];
        if (!in.isAxis() || in.index != index)
            continue;
        const bool above = in.kind == SwitchInput::Kind::AxisAbove;
        const double past = above ? value - in.threshold : in.threshold - value;
        // Active beyond the threshold; once active, until clearly back.
        const bool active = m_active[i] && !initial ? past > -AxisHysteresis : past > 0;
        if (update(i, active, initial))
            fired << Command(i);
    }
    return fired;
}

void SwitchWatcher::clear()
{
    m_active.fill(false);
}

} // namespace vantoro::controlscore
