// lineary-cli list: every name of a family file.
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "cli/TerminalText.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/RecordStore.h"
#include "db/Schema.h"

namespace cli {
namespace {

int runList(const QStringList& args, Io& io)
{
    const Command& self = commandNamed(QStringLiteral("list"));
    const ParsedArgs a = parseArgs(args, {}, {});
    if (const std::optional<int> early = helpOrUsageError(io, self, a))
        return *early;
    if (a.positional.size() != 1)
        return usageError(io, self, QStringLiteral("it takes one family file"));
    try {
        auto db = Database::OpenReadOnly(a.positional[0]);
        // The names alone, by a scan of the store that leaves every other column unread:
        // a whole record is 58 columns, and a family of a million took seconds for them.
        const bool terminal = io.outIsTerminal();
        QString chunk;
        db->store().scan({schema::Name}, [&](const StoredRow& row) {
            // One name a line: on a terminal a line break in a name must not look like two people.
            const QString name = row.text(0);
            chunk += terminal ? escapeControls(name) : name;
            chunk += QLatin1Char('\n');
            if (chunk.size() > 1 << 16) {
                io.out(chunk);
                chunk.clear();
            }
        });
        io.out(chunk);
        db->Close();
        return Exit::Ok;
    } catch (const DbError& e) {
        io.fail(e.text());
        return Exit::Failure;
    }
}

} // namespace

Command listCommand()
{
    return Command{
        QStringLiteral("list"),
        QStringLiteral("print every name of a family file"),
        QStringLiteral("Usage: lineary-cli list FAMILY.mdb\n"
                       "Prints the name of every person in FAMILY.mdb, one a line, in the order the\n"
                       "records are stored.\n\n"
                       "Options:\n"
                       "  --help   show this text\n"),
        &runList,
    };
}

} // namespace cli
