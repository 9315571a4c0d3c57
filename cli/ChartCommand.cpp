// lineary-cli chart: the kin chart of one person as a PDF, PNG or SVG file, drawn by the
// same code as the chart window and saved as its context menu saves it.
#include "chart/ChartModel.h"
#include "chart/ChartOutput.h"
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "cli/OutputFile.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "db/Schema.h"

#include <QFileInfo>
#include <QGuiApplication>

namespace cli {
namespace {

// Looked up at the first call and kept, so the help and each usage error of this command refer to
// the same Command.
const Command& self()
{
    static const Command& c = commandNamed(QStringLiteral("chart"));
    return c;
}

using Drawer = QByteArray (*)(const ChartModel&, const QPalette&);

// Goes by what follows the last dot, letter case aside: "Tree.v2.PDF" gives "pdf". Any other
// ending, or none, gives nullptr, which the caller must test before drawing.
Drawer drawerFor(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("pdf"))
        return &chartoutput::ChartPdf;
    if (ext == QLatin1String("png"))
        return &chartoutput::ChartPng;
    if (ext == QLatin1String("svg"))
        return &chartoutput::ChartSvg;
    return nullptr;
}

// Runs in the order command line, family, target, drawing, so a wrong command line is answered
// before a file is opened. Such mistakes return through usageError; what fails later returns
// Exit::Failure with the reason.
int runChart(const QStringList& args, Io& io)
{
    const QString output = QStringLiteral("output"), force = QStringLiteral("force");
    const ParsedArgs a = parseArgs(args, {force}, {output}, ExtraSyntax{{{QLatin1Char('o'), output}}, {}});
    // Holds an exit status when the help was asked for or the arguments were wrong; empty means
    // carry on.
    if (const std::optional<int> early = helpOrUsageError(io, self(), a))
        return *early;
    // A name with blanks has to arrive as one argument: Anna Berg without quotes makes three
    // positionals with the file and is refused.
    if (a.positional.size() != 2)
        return usageError(io, self(), QStringLiteral("it takes the family file and a name"));
    if (!a.values.contains(output))
        return usageError(io, self(), QStringLiteral("-o OUT.pdf, OUT.png or OUT.svg is missing"));
    const QString target = a.values.value(output);
    const Drawer draw = drawerFor(target);
    if (!draw)
        return usageError(io, self(), QStringLiteral("the chart is written as .pdf, .png or .svg, not '%1'").arg(QFileInfo(target).fileName()));

    const QString family = a.positional[0], name = a.positional[1];
    // Declared outside the try block because it is drawn after the family has been closed.
    ChartModel model;
    try {
        auto db = Database::OpenReadOnly(family);
        auto rs = db->OpenRecordset(QStringLiteral("Individual"), 2);
        // On success the recordset stands on the person found, which is why the Name field can be
        // read from it below.
        if (!FindIndividual(*rs, name)) {
            io.fail(QStringLiteral("no individual named '%1' in %2.").arg(name, family));
            return Exit::Failure;
        }
        // Centred on the name as the record spells it, as the window shows it.
        model.LoadChart(*rs, rs->field(schema::Name).toString());
        rs->Close();
        db->Close();
    } catch (const DbError& e) {
        io.fail(e.text());
        return Exit::Failure;
    }

    OutputFile out(target);
    QString problem;
    // Prepared before the drawing, so a target that is refused costs no drawing work.
    if (!out.prepare(a.flags.contains(force), family, problem)) {
        io.fail(problem);
        return Exit::Failure;
    }
    const QByteArray drawn = draw(model, QGuiApplication::palette());
    // Empty bytes mean the drawing failed; stopping here keeps an empty file from being written
    // and committed as the chart.
    if (drawn.isEmpty()) {
        io.fail(QStringLiteral("the chart can't be saved as %1.").arg(target));
        return Exit::Failure;
    }
    // The commit is tried only when the write succeeded, and `problem` then holds the reason of
    // whichever step failed.
    if (!out.write(drawn, problem) || !out.commit(problem)) {
        io.fail(problem);
        return Exit::Failure;
    }
    io.out(QStringLiteral("Wrote %1 to %2.\n").arg(model.Label1, target));
    return Exit::Ok;
}

} // namespace

// The values go by position, so their order must follow the fields of Command. The usage text
// repeats the endings drawerFor accepts and the options runChart parses; a change to one needs the
// other.
Command chartCommand()
{
    return Command{
        QStringLiteral("chart"),
        QStringLiteral("write one person's kin chart as a PDF, PNG or SVG file"),
        QStringLiteral("Usage: lineary-cli chart FAMILY.mdb NAME -o OUT.pdf|OUT.png|OUT.svg [--force]\n"
                       "Writes the kin chart centred on the person NAME (letter case aside) as the\n"
                       "chart window draws it: parents, grandparents and great-grandparents,\n"
                       "brothers and sisters, spouses and children. The file's ending chooses the\n"
                       "format: .pdf (one page) and .png at 300 dots per inch, .svg as drawings.\n"
                       "No display is needed.\n\n"
                       "Options:\n"
                       "  -o, --output F   the file to write\n"
                       "  --force          replace F if it exists\n"
                       "  --help           show this text\n"),
        &runChart,
        true,
    };
}

} // namespace cli
