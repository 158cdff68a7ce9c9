#pragma once

#include <QString>
#include <array>
#include <iterator>
#include <optional>

namespace vantoro::controls {

/// The commands a key or a transmitter switch can give, in the order the
/// Controls dialog lists them. A new command is one value here (LastCommand
/// names the last), one row of `Commands` below and its case in the
/// hands-free switch; the build fails while the row or the case is missing.
enum class Command {
    TimerStartStop,
    TimerReset,
    CallStartStop,
    Continue,
    CallReset,
    Announce,
    RepeatLast,
    StepBack,
    StepForward,
    Practise,
    NextPattern,
    PreviousPattern,
    TeachTap,
    TeachStartStop,
};
inline constexpr Command LastCommand = Command::TeachStartStop;

/// The window a command acts on.
enum class CommandWindow {
    Timer,
    Pattern,
};

/// What the program knows of a command.
struct CommandInfo {
    Command command;
    const char *name;  ///< stored in "Vantoro Controls.ini"
    const char *title; ///< shown in the Controls dialog
    CommandWindow window;
};

/// Every command, one row each, in the order of `Command`.
inline constexpr CommandInfo Commands[] = {
    {Command::TimerStartStop, "TimerStartStop", "Timer Start/Stop", CommandWindow::Timer},
    {Command::TimerReset, "TimerReset", "Timer Reset", CommandWindow::Timer},
    {Command::CallStartStop, "CallStartStop", "Calling Start/Stop", CommandWindow::Pattern},
    {Command::Continue, "Continue", "Continue calling from here", CommandWindow::Pattern},
    {Command::CallReset, "CallReset", "Calling Reset", CommandWindow::Pattern},
    {Command::Announce, "Announce", "Announce current figure", CommandWindow::Pattern},
    {Command::RepeatLast, "RepeatLast", "Repeat last call", CommandWindow::Pattern},
    {Command::StepBack, "StepBack", "Step back one figure", CommandWindow::Pattern},
    {Command::StepForward, "StepForward", "Step forward one figure", CommandWindow::Pattern},
    {Command::Practise, "Practise", "Practise this figure", CommandWindow::Pattern},
    {Command::NextPattern, "NextPattern", "Next pattern", CommandWindow::Pattern},
    {Command::PreviousPattern, "PreviousPattern", "Previous pattern", CommandWindow::Pattern},
    {Command::TeachTap, "TeachTap", "Teach-in tap", CommandWindow::Pattern},
    {Command::TeachStartStop, "TeachStartStop", "Teach-in start/stop", CommandWindow::Pattern},
};

inline constexpr int CommandCount = int(std::size(Commands));

namespace detail {
constexpr bool sameText(const char *a, const char *b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}
/// Row i describes command i, and no two rows share a name or a title.
constexpr bool commandsWellFormed()
{
    for (int i = 0; i < CommandCount; ++i) {
        if (int(Commands[i].command) != i || !*Commands[i].name || !*Commands[i].title)
            return false;
        for (int j = 0; j < i; ++j) {
            if (sameText(Commands[i].name, Commands[j].name) ||
                sameText(Commands[i].title, Commands[j].title))
                return false;
        }
    }
    return true;
}
} // namespace detail

static_assert(CommandCount == int(LastCommand) + 1, "every command has its row in Commands");
static_assert(detail::commandsWellFormed(),
              "Commands lists each command once, in order, with its own name and title");

/// Every command, in the dialog's order.
const std::array<Command, CommandCount> &allCommands();
/// The command's row.
constexpr const CommandInfo &commandInfo(Command command)
{
    return Commands[int(command)];
}
/// The name a command is stored under ("TimerStartStop").
QString commandName(Command command);
/// The command stored under `name` (case as written), or nothing.
std::optional<Command> commandFromName(const QString &name);
/// What the dialog calls the command ("Timer Start/Stop").
QString commandTitle(Command command);
/// The window the command acts on.
constexpr CommandWindow commandWindow(Command command)
{
    return commandInfo(command).window;
}

} // namespace vantoro::controls
