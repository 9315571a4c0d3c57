#include "cli/CliArgs.h"

namespace cli {

ParsedArgs parseArgs(const QStringList& args, const QStringList& flags, const QStringList& valued)
{
    ParsedArgs p;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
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
        QString name = a.mid(2), value;
        bool hasValue = false;
        if (const qsizetype eq = name.indexOf(QLatin1Char('=')); eq >= 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            hasValue = true;
        }
        if (!a.startsWith(QLatin1String("--"))) {
            p.error = QStringLiteral("unknown option '%1'").arg(a);
            return p;
        }
        if (flags.contains(name) && !hasValue) {
            p.flags.insert(name);
        } else if (valued.contains(name)) {
            if (!hasValue) {
                if (i + 1 >= args.size()) {
                    p.error = QStringLiteral("option '--%1' needs a value").arg(name);
                    return p;
                }
                value = args[++i];
            }
            p.values.insert(name, value);
        } else {
            p.error = QStringLiteral("unknown option '%1'").arg(a);
            return p;
        }
    }
    return p;
}

} // namespace cli
