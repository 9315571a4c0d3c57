// lineary-cli check: finds what keeps a family file from being sound and, with --repair,
// mends what has one right answer.
#include "check/Checker.h"
#include "check/Repair.h"
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "cli/TerminalText.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"

namespace cli {
namespace {

// Kept apart from the statuses for a failed check (1) and a wrong command line (2), so a script
// can tell a family with faults from one that could not be read.
constexpr int FindingsRemain = 3;

// Meant for findings that have been through a repair: there only information is still Found, hence
// "kept". Before a repair the word would be wrong for a fault.
QString stateWord(const familycheck::Finding& f)
{
    switch (f.state) {
    case familycheck::Finding::State::Mended: return QStringLiteral("mended");
    case familycheck::Finding::State::Left: return QStringLiteral("left");
    case familycheck::Finding::State::Found: break;
    }
    return QStringLiteral("kept");
}

// One line per finding: a line break in a name must not make two of it.
QString textLine(const familycheck::Finding& f, bool repaired)
{
    // The line is escaped as a whole, problem and `done` included, since those can quote names
    // too. The closing line break is added after that, or it would be escaped as well.
    QString line = f.kind + QStringLiteral(": ") + f.people.join(QStringLiteral(", ")) + QStringLiteral(": ") + f.problem;
    if (repaired)
        line += QStringLiteral(" => ") + f.done;
    return escapeControls(line) + QLatin1Char('\n');
}

// "repair" and "done" appear only after a repair, and "copy" only on findings that were mended, so
// a reader of the JSON must not expect these keys on each object.
QString jsonObject(const familycheck::Finding& f, bool repaired, const QString& copy)
{
    QStringList people;
    // Each name is quoted by itself before the join, so a comma inside a name does not split it in
    // two.
    for (const QString& p : f.people)
        people << jsonString(p);
    // All four values go into one arg call, which replaces the markers in a single pass. With
    // chained calls a name containing "%4" would be taken for a marker.
    QString o = QStringLiteral("  {\"kind\": %1, \"information\": %2, \"people\": [%3], \"problem\": %4")
                    .arg(jsonString(f.kind), f.information ? QStringLiteral("true") : QStringLiteral("false"),
                         people.join(QStringLiteral(", ")), jsonString(f.problem));
    if (repaired) {
        o += QStringLiteral(", \"repair\": %1, \"done\": %2").arg(jsonString(stateWord(f)), jsonString(f.done));
        if (f.state == familycheck::Finding::State::Mended)
            o += QStringLiteral(", \"copy\": %1").arg(jsonString(copy));
    }
    return o + QLatin1Char('}');
}

// Both branches leave their results in `findings`, and only the repair can set `copy`; the
// printing and the exit status below are shared.
int runCheck(const QStringList& args, Io& io)
{
    const Command& self = commandNamed(QStringLiteral("check"));
    const ParsedArgs a = parseArgs(args, {QStringLiteral("repair"), QStringLiteral("json")}, {});
    if (const std::optional<int> early = helpOrUsageError(io, self, a))
        return *early;
    if (a.positional.size() != 1)
        return usageError(io, self, QStringLiteral("it takes one family file"));
    const bool repair = a.flags.contains(QStringLiteral("repair"));
    const bool json = a.flags.contains(QStringLiteral("json"));
    const QString& path = a.positional[0];
    // Hands the answer of io.progress back to Check, where false stops the scan and marks the
    // report cancelled.
    const auto progress = [&io](int percent) { return io.progress(percent, QStringLiteral("Checking")); };
    try {
        std::vector<familycheck::Finding> findings;
        QString copy;
        if (repair) {
            // Opened for writing, and the check reads through the same database that the repair
            // then changes.
            auto db = Database::OpenDatabase(path);
            auto rs = db->OpenRecordset(QStringLiteral("Individual"), 2);
            familycheck::Report report = familycheck::Check(db->store(), progress);
            io.endProgress();
            // A cancelled report is incomplete, so it is dropped before RepairFamily: no copy is
            // made and no record written.
            if (report.cancelled) {
                io.fail(QStringLiteral("interrupted; nothing was repaired."));
                return Exit::Failure;
            }
            findings = std::move(report.findings);
            // Sets the state and `done` of each finding in place. The copy's path stays empty when
            // there was nothing to mend, and the notice below is then left out.
            copy = familycheck::RepairFamily(*db, *rs, findings).copy;
            rs->Close();
            db->Close();
        } else {
            // Only reading, as the other commands that read: the file is never changed.
            auto db = Database::OpenReadOnly(path);
            familycheck::Report report = familycheck::Check(db->store(), progress);
            io.endProgress();
            db->Close();
            if (report.cancelled) {
                io.fail(QStringLiteral("interrupted."));
                return Exit::Failure;
            }
            findings = std::move(report.findings);
        }
        QString text;
        if (json) {
            QStringList objects;
            for (const familycheck::Finding& f : findings)
                objects << jsonObject(f, repair, copy);
            // Joining puts commas only between objects: two give "[", the first with a comma, the
            // second, "]", each on its own line. No findings give "[]", still a valid array.
            text = objects.isEmpty() ? QStringLiteral("[]\n") : QStringLiteral("[\n") + objects.join(QStringLiteral(",\n")) + QStringLiteral("\n]\n");
        } else {
            for (const familycheck::Finding& f : findings)
                text += textLine(f, repair);
        }
        io.out(text);
        // Goes to the error stream, so that standard output holds nothing but the findings and
        // stays valid JSON.
        if (!copy.isEmpty())
            io.err(QStringLiteral("The family as it was before the repair is kept in %1\n").arg(escapeControls(copy)));
        // Output that could not be delivered outranks the result of the check. A repair is already
        // committed by then and is not undone.
        if (!io.finishOut())
            return Exit::Failure;
        // Information does not count as a fault, so a family with nothing else to report still
        // ends with status 0.
        return familycheck::FaultsRemain(findings) ? FindingsRemain : Exit::Ok;
    } catch (const DbError& e) {
        // Needed again here because an error thrown inside Check skips the call that follows it.
        // When the repair throws, this is the second call.
        io.endProgress();
        io.fail(e.text());
        return Exit::Failure;
    }
}

} // namespace

// Gives one value fewer than chartCommand, so the last field of Command keeps its default. The
// statuses in the usage text have to match FindingsRemain and what runCheck returns.
Command checkCommand()
{
    return Command{
        QStringLiteral("check"),
        QStringLiteral("find what keeps a family file from being sound, and mend it"),
        QStringLiteral("Usage: lineary-cli check FAMILY.mdb [--repair] [--json]\n"
                       "Checks every record of FAMILY.mdb and prints one line per finding: its kind,\n"
                       "the people involved and what is wrong. Nothing is written unless --repair is\n"
                       "given. A name without a record is reported as information only.\n\n"
                       "Options:\n"
                       "  --repair  mend, on both sides, what has one right answer, in one step, and\n"
                       "            say on each line what was done or why it was left; before it the\n"
                       "            file is copied beside itself as NAME.before-repair-N.mdb\n"
                       "  --json    print the findings as a JSON array of objects instead\n"
                       "  --help    show this text\n\n"
                       "Exit status: 0 when the family is sound or every fault was mended, 3 when\n"
                       "faults remain, 1 when the check failed, 2 for a wrong command line.\n"),
        &runCheck,
    };
}

} // namespace cli
