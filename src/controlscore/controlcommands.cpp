#include "controlcommands.h"

namespace vantoro::controls {

namespace {
struct CommandText {
    const char *name;
    const char *title;
};

const CommandText Texts[CommandCount] = {
    {"TimerStartStop", "Timer Start/Stop"},
    {"TimerReset", "Timer Reset"},
    {"CallStartStop", "Calling Start/Stop"},
    {"CallReset", "Calling Reset"},
    {"Announce", "Announce current figure"},
    {"RepeatLast", "Repeat last call"},
    {"StepBack", "Step back one figure"},
    {"StepForward", "Step forward one figure"},
    {"Practise", "Practise this figure"},
    {"TeachTap", "Teach-in tap"},
    {"TeachStartStop", "Teach-in start/stop"},
};
} // namespace

const std::array<Command, CommandCount> &allCommands()
{
    static const std::array<Command, CommandCount> all = {
        Command::TimerStartStop, Command::TimerReset, Command::CallStartStop, Command::CallReset,
        Command::Announce,       Command::RepeatLast, Command::StepBack,      Command::StepForward,
        Command::Practise,       Command::TeachTap,   Command::TeachStartStop,
    };
    return all;
}

QString commandName(Command command)
{
    return QString::fromLatin1(Texts[int(command)].name);
}

std::optional<Command> commandFromName(const QString &name)
{
    for (Command c : allCommands()) {
        if (name == QLatin1String(Texts[int(c)].name))
            return c;
    }
    return std::nullopt;
}

QString commandTitle(Command command)
{
    return QString::fromLatin1(Texts[int(command)].title);
}

bool isCallingCommand(Command command)
{
    return command != Command::TimerStartStop && command != Command::TimerReset;
}

} // namespace vantoro::controls
