// lineary-cli import: a new family file from a GEDCOM file.
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "gedcom/GedcomError.h"
#include "gedcom/GedcomImport.h"

namespace cli {
namespace {

// The mirror of runExport: here the GEDCOM file comes first and the family file second. Both are
// handed to importGedcomFile as paths, so no database is opened here.
int runImport(const QStringList& args, Io& io)
{
    const Command& self = commandNamed(QStringLiteral("import"));
    const ParsedArgs a = parseArgs(args, {QStringLiteral("force")}, {});
    if (const std::optional<int> early = helpOrUsageError(io, self, a))
        return *early;
    // Checked after the help, so that a bare import --help is answered rather than refused for its
    // missing files.
    if (a.positional.size() != 2)
        return usageError(io, self, QStringLiteral("it takes the GEDCOM file and the new family file"));
    try {
        gedcom::ImportOptions options;
        // An existing target is not looked for here; the import gets the wish to replace it and
        // reports a refusal as an error.
        options.replaceExisting = a.flags.contains(QStringLiteral("force"));
        const gedcom::ImportReport report = gedcom::importGedcomFile(
            a.positional[0], a.positional[1], options, [&io](int p, const QString& phase) { return io.progress(p, phase); });
        io.endProgress();
        io.out(report.toText());
        return Exit::Ok;
    } catch (const gedcom::GedcomError& e) {
        // Cancelling is asked about first, because a fixed sentence then takes the place of the
        // error's own text. Other errors keep their text, with the --force hint added when it ends
        // in "already exists."
        if (e.cancelled()) {
            io.fail(QStringLiteral("interrupted; no family file was written."));
        } else if (e.text().endsWith(QLatin1String("already exists."))) {
            io.fail(e.text() + QStringLiteral(" Use --force to replace it."));
        } else {
            io.fail(e.text());
        }
        return Exit::Failure;
    }
}

} // namespace

Command importCommand()
{
    // usageError prints the first line of this help, so the usage has to stay on top and in one
    // line.
    return Command{
        QStringLiteral("import"),
        QStringLiteral("make a new family file from a GEDCOM file"),
        QStringLiteral(
            "Usage: lineary-cli import IN.ged OUT.mdb [--force]\n"
            "Reads the GEDCOM file IN.ged (5.5.1, 7.0 or older; UTF-8, UTF-16, ANSEL, ASCII or\n"
            "ANSI) and writes the new family file OUT.mdb, then prints what it did: the\n"
            "people and links, every person renamed to keep names unique, and what went\n"
            "into the remarks because no column holds it. IN.ged must be an ordinary file\n"
            "of at most 1024 MB with lines of at most 1,048,576 characters.\n"
            "OUT.mdb is written as a temporary file beside it and renamed into place when\n"
            "complete, so it never exists half-written.\n\n"
            "Options:\n"
            "  --force   replace OUT.mdb if it exists (not while a program has it open)\n"
            "  --help    show this text\n"),
        &runImport,
    };
}

} // namespace cli
