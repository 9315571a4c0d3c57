/*
 * Sorts a subcommand's arguments into positional ones, flags and options with values, in one pass
 * from left to right. The caller's lists say which names are flags and which take values. The
 * first argument that does not fit sets the error and ends the pass, so what stands behind it is
 * not looked at, not even --help.
 */
#include "cli/CliArgs.h"

namespace cli {

ParsedArgs parseArgs(const QStringList& args, const QStringList& flags, const QStringList& valued, const ExtraSyntax& extra)
{
    ParsedArgs p;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // A lone "-" counts as positional, and so does everything after "--", dashes or not.
        if (optionsEnded || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            p.positional << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            p.help = true;
            continue;
        }
        QString name, value;
        bool hasValue = false;
        if (a.startsWith(QLatin1String("--"))) {
            name = a.mid(2);
            if (const qsizetype eq = name.indexOf(QLatin1Char('=')); eq >= 0) {
                value = name.mid(eq + 1);
                name = name.left(eq);
                hasValue = true;
            }
        } else if (a.size() == 2 && extra.shortNames.contains(a[1])) {
            name = extra.shortNames.value(a[1]);
        } else {
            p.error = QStringLiteral("unknown option '%1'").arg(a);
            return p;
        }
        if (flags.contains(name) && !hasValue) {
            p.flags.insert(name);
        } else if (valued.contains(name)) {
            // With a count of 2, --between=A B starts with A from behind the equals sign and takes
            // B from the next argument. Following arguments are taken as they are, so --gedcom
            // --force makes --force the value.
            const int count = extra.valueCounts.value(name, 1);
            QStringList got;
            if (hasValue)
                got << value;
            while (got.size() < count) {
                if (i + 1 >= args.size()) {
                    p.error = count == 1 ? QStringLiteral("option '--%1' needs a value").arg(name)
                                         : QStringLiteral("option '--%1' needs %2 values").arg(name).arg(count);
                    return p;
                }
                got << args[++i];
            }
            // A repeated option replaces its earlier values here; only seen keeps the repeats.
            p.values.insert(name, got.first());
            p.lists.insert(name, got);
        } else {
            p.error = QStringLiteral("unknown option '%1'").arg(a);
            return p;
        }
        p.seen << name;
    }
    return p;
}

} // namespace cli
