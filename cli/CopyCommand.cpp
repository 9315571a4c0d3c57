// lineary-cli copy: a family copied whole between a file and a server, either way.
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "db/DbError.h"
#include "db/FamilyCopy.h"
#include "db/RecordStore.h"

namespace cli {
namespace {

// Checks the command line, then lets CopyFamily do the work in one call and turns its outcome into
// a message and an exit code.
int runCopy(const QStringList& args, Io& io)
{
    const Command& self = commandNamed(QStringLiteral("copy"));
    const ParsedArgs a = parseArgs(args, {}, {});
    if (const std::optional<int> early = helpOrUsageError(io, self, a))
        return *early;
    if (a.positional.size() != 2)
        return usageError(io, self, QStringLiteral("it takes the family to copy and the new family"));
    try {
        const qint64 copied = CopyFamily(a.positional[0], a.positional[1], [&io](qint64 done, qint64 total) {
            // A total of zero counts as done, which also avoids a division by zero; 50 of 200
            // gives 25. The product is taken in 64 bits and narrowed only after the division. The
            // result tells CopyFamily whether to go on.
            return io.progress(total > 0 ? static_cast<int>(done * 100 / total) : 100, QStringLiteral("Copying"));
        });
        // Must come before out(), or on a terminal the result would follow the progress line.
        io.endProgress();
        io.out(QStringLiteral("%1 people copied to %2\n").arg(copied).arg(recordstore::shown(a.positional[1])));
        return Exit::Ok;
    } catch (const DbError& e) {
        io.endProgress();
        // An interruption comes back as a DbError too, told apart by its number.
        io.fail(e.number() == DbError::Cancelled ? QStringLiteral("interrupted; nothing was written.")
                                                 : e.text() + QStringLiteral(" Nothing was written."));
        return Exit::Failure;
    }
}

} // namespace

Command copyCommand()
{
    // The name must stay the one runCopy looks up, or commandNamed ends the program.
    return Command{
        QStringLiteral("copy"),
        QStringLiteral("copy a family between a file and a server"),
        QStringLiteral("Usage: lineary-cli copy SOURCE TARGET\n"
                       "Copies the whole family SOURCE into the new family TARGET. Each is a family\n"
                       "file or a family shared on a PostgreSQL server, given as\n"
                       "postgresql://HOST/DATABASE?family=NAME (any libpq connection URI; the\n"
                       "password comes from ~/.pgpass, PGPASSWORD or a service file). TARGET must\n"
                       "not exist. The copy is all or nothing: a failure or Ctrl+C leaves no TARGET.\n\n"
                       "Options:\n"
                       "  --help   show this text\n"),
        &runCopy,
    };
}

} // namespace cli
