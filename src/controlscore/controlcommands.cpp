#include "controlscore/controlcommands.h"

namespace vantoro::controlscore {

const std::array<Command, CommandCount> &allCommands()
{
    static const std::array<Command, CommandCount> all = [] {
        std::array<Command, CommandCount> commands{};
        for (int i = 0; i < CommandCount; ++i)
            commands[i] = Commands[i].command;
        return commands;
    }();
    return all;
}

QString commandName(Command command)
{
    return QString::fromLatin1(commandInfo(command).name);
}

std::optional<Command> commandFromName(const QString &name)
{
    for (const CommandInfo &info : Commands) {
        if (name == QLatin1String(info.name))
            return info.command;
    }
    return std::nullopt;
}

QString commandTitle(Command command)
{
    return QString::fromLatin1(commandInfo(command).title);
}

} // namespace vantoro::controlscore
