// lineary-cli report: the detailed or the birthday report of a family as a PDF, chosen
// and ordered exactly as the report dialogs choose and order it.
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "cli/OutputFile.h"
#include "reports/engine/RangeFormula.h"
#include "reports/engine/ReportEngine.h"
#include "reports/engine/ReportError.h"
#include "reports/render/PdfFileRenderer.h"

#include <QDate>
#include <QRegularExpression>
#include <optional>

namespace cli {
namespace {

using rangeformula::Order;
using rangeformula::Range;

// The lookup runs on the first call and its reference is kept, so it does not depend on the order
// in which static objects of different files are built. The Command it refers to must live as long
// as the process.
const Command& self()
{
    static const Command& c = commandNamed(QStringLiteral("report"));
    return c;
}

// A date of the command line, YYYY-MM-DD, in the date boxes' form the formula is built
// from; nothing when it is no calendar date.
std::optional<QString> boxTextOf(const QString& arg)
{
    // Month and day need both digits: 1950-06-05 matches, 1950-6-5 does not.
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch m = form.match(arg);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The pattern only counts digits, so 1950-02-30 gets this far and is refused here.
    if (!date.isValid())
        return std::nullopt;
    const QString box = rangeformula::boxText(date);
    // The same test the dialogs put their boxes to.
    if (!rangeformula::readsAsDate(box))
        return std::nullopt;
    return box;
}

// The words must match exactly, letter case included. An unknown word gives nothing, which
// runReport turns into a usage error; the default order is chosen there as well.
std::optional<Order> orderOf(const QString& arg)
{
    if (arg == QLatin1String("name"))
        return Order::NameAscending;
    if (arg == QLatin1String("name-desc"))
        return Order::NameDescending;
    if (arg == QLatin1String("born"))
        return Order::BornAscending;
    if (arg == QLatin1String("born-desc"))
        return Order::BornDescending;
    return std::nullopt;
}

// Checks the whole command line before it makes any file, so a usage error leaves nothing behind.
// The choices become a selection formula and a sort field; --print-formula stops there, otherwise
// the engine writes into the temporary file and commit moves that to the target.
int runReport(const QStringList& args, Io& io)
{
    const QString all = QStringLiteral("all"), earlier = QStringLiteral("earlier"), later = QStringLiteral("later"),
                  between = QStringLiteral("between"), sort = QStringLiteral("sort"), output = QStringLiteral("output"),
                  force = QStringLiteral("force"), printFormula = QStringLiteral("print-formula");
    // -o is the short form of --output, and --between takes two values, read below as entries 0
    // and 1 of its list.
    const ParsedArgs a = parseArgs(args, {all, force, printFormula}, {earlier, later, between, sort, output},
                                   ExtraSyntax{{{QLatin1Char('o'), output}}, {{between, 2}}});
    if (const std::optional<int> early = helpOrUsageError(io, self(), a))
        return *early;
    const bool onlyFormula = a.flags.contains(printFormula);
    // --print-formula needs only the report's name, so positional[1] may be absent until that
    // branch has returned. Keep every use of it below that point.
    if (a.positional.isEmpty() || a.positional.size() > 2 || (a.positional.size() < 2 && !onlyFormula))
        return usageError(io, self(), QStringLiteral("it takes the report (detailed or birthday) and the family file"));
    const QString kind = a.positional[0];
    if (kind != QLatin1String("detailed") && kind != QLatin1String("birthday"))
        return usageError(io, self(), QStringLiteral("there is no report '%1'; it is detailed or birthday").arg(kind));
    const bool detailed = kind == QLatin1String("detailed");

    // Two ranges, as in --all --later 1950-01-01, count 2 and are refused. Without the count the
    // chain below would quietly take the first one it tests, here --later.
    qsizetype ranges = 0;
    for (const QString& s : a.seen)
        ranges += (s == all || s == earlier || s == later || s == between) ? 1 : 0;
    if (ranges > 1)
        return usageError(io, self(), QStringLiteral("give one range option: --all, --earlier, --later or --between"));

    // The formula as the dialog's range frame builds it; All is the dialog's default too.
    QString formula;
    std::optional<QString> first, second;
    // Returns an empty text on success and the message for the user otherwise; box holds a value
    // only on success. A missing list entry reads as an empty text, which is no date, so it ends
    // in the message too.
    auto date = [&](const QString& option, int index, std::optional<QString>& box) {
        const QString text = a.lists.value(option).value(index);
        box = boxTextOf(text);
        return box.has_value() ? QString() : QStringLiteral("'%1' is not a date; write dates as YYYY-MM-DD").arg(text);
    };
    QString bad;
    if (a.values.contains(earlier)) {
        // first may be dereferenced only once bad is empty, so the test has to come before the
        // formula is built.
        if (bad = date(earlier, 0, first); bad.isEmpty())
            formula = rangeformula::selectionFormula(Range::Earlier, *first);
    } else if (a.values.contains(later)) {
        if (bad = date(later, 0, first); bad.isEmpty())
            formula = rangeformula::selectionFormula(Range::Later, *first);
    } else if (a.values.contains(between)) {
        bad = date(between, 0, first);
        // The second date is read only when the first was good; otherwise a good second date would
        // wipe out the first one's message.
        if (bad.isEmpty())
            bad = date(between, 1, second);
        if (bad.isEmpty())
            formula = rangeformula::selectionFormula(Range::Between, *first, *second);
    } else {
        // Reached with --all and with no range option alike, which is why --all is looked at only
        // in the count above.
        formula = rangeformula::selectionFormula(Range::All);
    }
    if (!bad.isEmpty())
        return usageError(io, self(), bad);

    // Stays empty for the birthday report, which neither prints it nor hands it to the engine.
    QString sortField;
    if (a.values.contains(sort)) {
        if (!detailed)
            return usageError(io, self(), QStringLiteral("--sort is for the detailed report; the birthday report has its own order"));
        const std::optional<Order> order = orderOf(a.values.value(sort));
        if (!order)
            return usageError(io, self(), QStringLiteral("--sort takes name, name-desc, born or born-desc"));
        sortField = rangeformula::sortField(*order);
    } else if (detailed) {
        sortField = rangeformula::sortField(Order::NameAscending);
    }

    // Returns before -o is asked for and before an OutputFile exists, so this path needs no
    // target.
    if (onlyFormula) {
        io.out(QStringLiteral("SelectionFormula: %1\n").arg(formula));
        if (detailed)
            io.out(QStringLiteral("SortField0: %1\n").arg(sortField));
        return Exit::Ok;
    }
    if (!a.values.contains(output))
        return usageError(io, self(), QStringLiteral("-o OUT.pdf is missing"));
    const QString target = a.values.value(output);

    OutputFile out(target);
    QString problem;
    // The family file goes along as the input, so that an -o naming it is refused. This must
    // succeed before temporaryPath is used below, since it makes the temporary file.
    if (!out.prepare(a.flags.contains(force), a.positional[1], problem)) {
        io.fail(problem);
        return Exit::Failure;
    }
    // The dialogs' settings in the dialogs' order, with the file destination for the window.
    ReportEngine engine(MakePdfFileRenderer());
    engine.setDestination(ReportEngine::ToFile);
    engine.setDataFile(0, a.positional[1]);
    engine.setTemplateFile(detailed ? QStringLiteral("Indlist.rpt") : QStringLiteral("birthday.rpt"));
    if (detailed)
        engine.setSortField(0, sortField);
    engine.setSelectionFormula(formula);
    engine.setOutputFile(out.temporaryPath());
    try {
        // This runs the report with the settings made above, so they must all be in place before
        // it.
        engine.setAction(1);
    } catch (const ReportError&) {
        // The engine was given only the temporary name, so its message is changed to name the file
        // the user asked for.
        io.fail(QString(engine.lastErrorText()).replace(out.temporaryPath(), target));
        return Exit::Failure;
    }
    // The success message waits for this step, because until then the report exists only under its
    // temporary name.
    if (!out.commit(problem)) {
        io.fail(problem);
        return Exit::Failure;
    }
    const int pages = engine.pagesProduced();
    // The last two markers are filled in one call, so a target whose name contains %2 or %3 is
    // printed as it is.
    io.out(QStringLiteral("Wrote %1 %2 to %3.\n").arg(pages).arg(pages == 1 ? QStringLiteral("page") : QStringLiteral("pages"), target));
    return Exit::Ok;
}

} // namespace

Command reportCommand()
{
    // The values go in by position, so their order must follow the fields of Command. The help
    // text is kept by hand: an option added to parseArgs in runReport has to be added here too.
    return Command{
        QStringLiteral("report"),
        QStringLiteral("write the detailed or the birthday report as a PDF"),
        QStringLiteral("Usage: lineary-cli report detailed|birthday FAMILY.mdb -o OUT.pdf [OPTIONS]\n"
                       "       lineary-cli report detailed|birthday [FAMILY.mdb] [OPTIONS] --print-formula\n"
                       "Writes the report the Print Detailed Report or Print Birthday Report dialog\n"
                       "prints, for the same choices, to the PDF file OUT.pdf. No display is needed.\n\n"
                       "Which people (one of these; dates as YYYY-MM-DD):\n"
                       "  --all                 everyone (the default)\n"
                       "  --earlier DATE        born in or earlier than DATE\n"
                       "  --later DATE          born in or later than DATE\n"
                       "  --between START END   born between START and END, both included\n\n"
                       "Other options:\n"
                       "  --sort ORDER     the detailed report's order: name (A to Z, the default),\n"
                       "                   name-desc (Z to A), born (earliest first) or born-desc\n"
                       "  -o, --output F   the PDF file to write\n"
                       "  --force          replace F if it exists\n"
                       "  --print-formula  print the selection formula and the sort field the report\n"
                       "                   would use, and write nothing\n"
                       "  --help           show this text\n"),
        &runReport,
        true,
    };
}

} // namespace cli
