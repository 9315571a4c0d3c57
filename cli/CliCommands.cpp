/*
 * Holds the table of subcommands and the answers they share before their own work starts. The
 * table is built on the first call and not changed afterwards, so pointers and references into it
 * stay valid while a command runs, and the command can look up its own entry by name.
 */
#include "cli/CliCommand.h"

namespace cli {

const std::vector<Command>& commands()
{
    // The subcommands in the order the overview lists them; a new one is one more line.
    static const std::vector<Command> all = {importCommand(), exportCommand(), listCommand(), showCommand(),
                                             reportCommand(), chartCommand(), checkCommand(),
                                             copyCommand()};
    return all;
}

const Command* findCommand(const QString& name)
{
    for (const Command& c : commands())
        if (c.name == name)
            return &c;
    return nullptr;
}

const Command& commandNamed(const QString& name)
{
    const Command* c = findCommand(name);
    if (!c)
        qFatal("lineary-cli has no command %s", qPrintable(name));
    return *c;
}

int usageError(Io& io, const Command& command, const QString& problem)
{
    io.err(QStringLiteral("lineary-cli %1: %2\n").arg(command.name, problem));
    // Only the first line of the help goes out, so it has to be a usage line.
    io.err(command.help.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n'));
    io.err(QStringLiteral("Try 'lineary-cli %1 --help' for more.\n").arg(command.name));
    return Exit::Usage;
}

std::optional<int> helpOrUsageError(Io& io, const Command& command, const ParsedArgs& args)
{
    // Help comes before the error: --help --bad prints the help and returns Ok, because parseArgs
    // keeps the help mark it set before it stopped.
    if (args.help) {
        io.out(command.help);
        return Exit::Ok;
    }
    if (!args.error.isEmpty())
        return usageError(io, command, args.error);
    return std::nullopt;
}

} // namespace cli
