#pragma once
// The arguments of one subcommand: positional ones, flags (--force) and options with a
// value (--gedcom 7.0 or --gedcom=7.0). "--" ends the options.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace cli {

struct ParsedArgs {
    QStringList positional;
    QSet<QString> flags;
    QHash<QString, QString> values;
    bool help = false;
    QString error;  // set when the command line does not fit
};

ParsedArgs parseArgs(const QStringList& args, const QStringList& flags, const QStringList& valued);

} // namespace cli
