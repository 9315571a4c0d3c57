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
    QHash<QString, QString> values;    // an option's (first) value
    QHash<QString, QStringList> lists; // every value of an option that takes several
    QStringList seen;                  // flags and options in the order given, repeats included
    bool help = false;
    QString error; // set when the command line does not fit
};

// What some subcommands need beyond flags and one-value options.
struct ExtraSyntax {
    QHash<QChar, QString> shortNames; // -o for --output
    QHash<QString, int> valueCounts;  // options taking more than one value: --between A B
};

ParsedArgs parseArgs(const QStringList& args, const QStringList& flags, const QStringList& valued,
                     const ExtraSyntax& extra = {});

} // namespace cli
