#pragma once

#include <QString>
#include <array>
#include <optional>

namespace vantoro::controls {

/// The commands a key or a transmitter switch can give, in the order the
/// Controls dialog lists them.
enum class Command {
    TimerStartStop,
    TimerReset,
    CallStartStop,
    CallReset,
    Announce,
    RepeatLast,
    StepBack,
    StepForward,
    Practise,
    TeachTap,
    TeachStartStop,
};

inline constexpr int CommandCount = 11;

/// Every command, in the dialog's order.
const std::array<Command, CommandCount> &allCommands();
/// The name a command is stored under ("TimerStartStop").
QString commandName(Command command);
/// The command stored under `name` (case as written), or nothing.
std::optional<Command> commandFromName(const QString &name);
/// What the dialog calls the command ("Timer Start/Stop").
QString commandTitle(Command command);
/// True for the commands that act on the pattern window.
bool isCallingCommand(Command command);

} // namespace vantoro::controls
