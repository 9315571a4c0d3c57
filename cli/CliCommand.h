#pragma once
// A subcommand of lineary-cli: its name, a line for the overview, its help text, and
// what it does. Each lives in a file of its own and is listed in CliCommands.cpp.
#include "cli/CliArgs.h"
#include "cli/CliIo.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace cli {

enum Exit : int {
    Ok = 0,
    Failure = 1, // the work failed; the reason is on stderr
    Usage = 2,   // the command line was wrong; the usage is on stderr
};

struct Command {
    QString name;
    QString summary; // one line for `lineary-cli --help`
    QString help;    // the whole text for `lineary-cli NAME --help`, starting with its usage line(s)
    int (*run)(const QStringList& args, Io& io);
    bool paints = false; // needs fonts and painting (Qt's GUI module), though never a window
};

const std::vector<Command>& commands();
// The subcommand called `name`, or null.
const Command* findCommand(const QString& name);
// The entry of a subcommand known to be in the table, as a command finds its own: by
// name, so that the table may grow or be reordered. A name missing from it ends the program.
const Command& commandNamed(const QString& name);

// Reports a wrong command line for `command` and returns Exit::Usage.
int usageError(Io& io, const Command& command, const QString& problem);

// What every command answers before it looks at its arguments: its help when asked for, or
// the usage when the command line does not parse. Empty when the command goes on.
std::optional<int> helpOrUsageError(Io& io, const Command& command, const ParsedArgs& args);

Command importCommand();
Command exportCommand();
Command listCommand();
Command showCommand();
Command reportCommand();
Command chartCommand();
Command checkCommand();
Command copyCommand();

} // namespace cli
