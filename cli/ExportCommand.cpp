// lineary-cli export: a family file as a GEDCOM file.
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "gedcom/GedcomError.h"
#include "gedcom/GedcomExport.h"

namespace cli {
namespace {

// Opens the family file read-only, has it exported and prints the report. A DbError and a
// GedcomError are caught apart; both catches print a message and drop through to the one Failure
// at the end.
int runExport(const QStringList& args, Io& io)
{
    const Command& self = commandNamed(QStringLiteral("export"));
    const ParsedArgs a = parseArgs(args, {QStringLiteral("force")}, {QStringLiteral("gedcom")});
    if (const std::optional<int> early = helpOrUsageError(io, self, a))
        return *early;
    if (a.positional.size() != 2)
        return usageError(io, self, QStringLiteral("it takes the family file and the GEDCOM file"));
    // Without the option 5.5.1 is used; an empty --gedcom= is a given value and goes to
    // parseVersion as an empty string. A version that is not accepted is a usage error, found
    // before any file is opened.
    const auto version = gedcom::parseVersion(a.values.value(QStringLiteral("gedcom"), QStringLiteral("5.5.1")));
    if (!version)
        return usageError(io, self, QStringLiteral("--gedcom takes 5.5.1 or 7.0"));
    try {
        auto db = Database::OpenReadOnly(a.positional[0]);
        // The lambda passes on the answer of progress(), whose false after Ctrl+C is the request
        // to stop.
        const gedcom::ExportReport report = gedcom::exportGedcomFile(
            *db, a.positional[1], *version, a.flags.contains(QStringLiteral("force")),
            [&io](int p, const QString& phase) { return io.progress(p, phase); });
        db->Close();
        io.endProgress();
        io.out(report.toText());
        return Exit::Ok;
    } catch (const DbError& e) {
        io.fail(e.text());
    } catch (const gedcom::GedcomError& e) {
        // The hint about --force hangs on how the error text ends, so a change of that wording in
        // the exporter would silently drop it.
        if (e.cancelled())
            io.fail(QStringLiteral("interrupted; no GEDCOM file was written."));
        else if (e.text().endsWith(QLatin1String("already exists.")))
            io.fail(e.text() + QStringLiteral(" Use --force to replace it."));
        else
            io.fail(e.text());
    }
    return Exit::Failure;
}

} // namespace

Command exportCommand()
{
    // The default version named in this help is set in runExport; the two have to change together.
    return Command{
        QStringLiteral("export"),
        QStringLiteral("write a family file as a GEDCOM file"),
        QStringLiteral("Usage: lineary-cli export IN.mdb OUT.ged [--gedcom 5.5.1|7.0] [--force]\n"
                       "Writes every record of the family file IN.mdb to the GEDCOM file OUT.ged: one\n"
                       "person (INDI) per record and a family (FAM) for every couple and every set of\n"
                       "children.\n\n"
                       "Options:\n"
                       "  --gedcom V  the GEDCOM version to write: 5.5.1 (the default) or 7.0\n"
                       "  --force     replace OUT.ged if it exists\n"
                       "  --help      show this text\n"),
        &runExport,
    };
}

} // namespace cli
