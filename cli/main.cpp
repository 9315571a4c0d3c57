// lineary-cli: family files from the command line.
#include "cli/CliApplication.h"
#include "cli/CliCommand.h"

namespace {

// The list comes from cli::commands(), so a new command appears here without a change to this
// text.
QString overview()
{
    QString t = QStringLiteral("Usage: lineary-cli COMMAND [ARGUMENTS...]\n"
                               "Works with Lineary family files (*.mdb) from the command line.\n\nCommands:\n");
    // Names are padded to 8 characters and never cut: report gets two blanks. A name needs fewer
    // than 8 to keep a gap before its summary.
    for (const cli::Command& c : cli::commands())
        t += QStringLiteral("  %1%2\n").arg(c.name.leftJustified(8), c.summary);
    t += QStringLiteral("\nRun 'lineary-cli COMMAND --help' for the arguments of one command.\n"
                        "Exit status: 0 on success, 1 when the work failed (the reason is on stderr),\n"
                        "2 when the command line was wrong.\n");
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    // The subcommand decides what kind of application object it runs under.
    const cli::Command* called = argc > 1 ? cli::findCommand(QString::fromLocal8Bit(argv[1])) : nullptr;
    // Without an argument, or with an unknown command, called is null and counts as not painting.
    // The application object must exist before arguments() is read below.
    const auto app = cli::makeApplication(argc, argv, called && called->paints);
    QCoreApplication::setApplicationName(QStringLiteral("lineary-cli"));
    cli::Io io;
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        io.err(overview());
        return cli::Exit::Usage;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        // Here help report prints the same text as the command's own help; an unknown name after
        // help is a usage error.
        if (!args.isEmpty()) {
            if (const cli::Command* c = cli::findCommand(args.first())) {
                io.out(c->help);
                return cli::Exit::Ok;
            }
            io.err(QStringLiteral("lineary-cli: there is no command '%1'.\n").arg(args.first()));
            return cli::Exit::Usage;
        }
        io.out(overview());
        return cli::Exit::Ok;
    }
    if (const cli::Command* c = cli::findCommand(name)) {
        const int code = c->run(args, io);
        // When finishOut returns false, Failure replaces whatever code run gave, even success.
        return io.finishOut() ? code : cli::Exit::Failure;
    }
    io.err(QStringLiteral("lineary-cli: there is no command '%1'.\n\n").arg(name) + overview());
    return cli::Exit::Usage;
}
