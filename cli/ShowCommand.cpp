// lineary-cli show: one record, column by column.
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "cli/TerminalText.h"
#include "db/Database.h"
#include "db/DateTest.h"
#include "db/DbError.h"
#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "db/Schema.h"

#include <QDate>

namespace cli {
namespace {

// Collects the whole record in text before printing any of it, so a DbError halfway through the
// columns gives only the error message and no partial record.
int runShow(const QStringList& args, Io& io)
{
    const Command& self = commandNamed(QStringLiteral("show"));
    const ParsedArgs a = parseArgs(args, {QStringLiteral("json")}, {});
    if (const std::optional<int> early = helpOrUsageError(io, self, a))
        return *early;
    if (a.positional.size() != 2)
        return usageError(io, self, QStringLiteral("it takes the family file and a name"));
    const bool json = a.flags.contains(QStringLiteral("json"));
    try {
        auto db = Database::OpenReadOnly(a.positional[0]);
        auto rs = db->OpenRecordset(QStringLiteral("Individual"), 2);
        // A hit leaves rs on the found record, which the field calls below read. A name that is
        // not found is failed work, not a wrong command line, hence Failure.
        if (!FindIndividual(*rs, a.positional[1])) {
            io.fail(QStringLiteral("no individual named '%1' in %2.").arg(a.positional[1], a.positional[0]));
            return Exit::Failure;
        }
        QString text = json ? QStringLiteral("{\n") : QString();
        for (int i = 0; i < schema::ColumnCount; ++i) {
            // i is a position in the schema, not in the file: a column this file lacks reads as
            // Null and still gets its line.
            const QVariant v = rs->field(i);
            const bool isDate = v.typeId() == QMetaType::QDate;
            if (json) {
                // Null becomes the bare word null, while an empty text becomes an empty quoted
                // string. Every other value is quoted, whatever its type.
                const QString value = v.isNull() ? QStringLiteral("null")
                                                 : jsonString(isDate ? datetest::storage(v.toDate()) : v.toString());
                // One call fills all three markers, so a %3 inside a value stays as it is. The
                // last column gets no comma, since JSON allows none there.
                text += QStringLiteral("  %1: %2%3\n").arg(jsonString(schema::columnName(i)), value, i + 1 < schema::ColumnCount ? QStringLiteral(",") : QString());
            } else {
                // Shown as the program shows it: dates month first; Null as nothing.
                const QString value = v.isNull() ? QString() : (isDate ? datetest::display(v.toDate()) : v.toString());
                // Further lines of a value get four blanks in front, so they do not look like the
                // start of another column.
                text += schema::columnName(i) + QStringLiteral(": ") + QString(value).replace(QLatin1Char('\n'), QStringLiteral("\n    ")) + QLatin1Char('\n');
            }
        }
        if (json)
            text += QStringLiteral("}\n");
        io.out(text);
        // The recordset is closed before its database. After an exception the order is the same,
        // because rs is declared after db and so destroyed first.
        rs->Close();
        db->Close();
        return Exit::Ok;
    } catch (const DbError& e) {
        io.fail(e.text());
        return Exit::Failure;
    }
}

} // namespace

// runShow looks itself up under the name given here, so the two must stay the same.
Command showCommand()
{
    return Command{
        QStringLiteral("show"),
        QStringLiteral("print one person's record"),
        QStringLiteral("Usage: lineary-cli show FAMILY.mdb NAME [--json]\n"
                       "Prints the record of the person NAME (letter case aside), every column by its\n"
                       "name: dates as mm/dd/yyyy, further lines of the remarks indented, empty\n"
                       "columns empty.\n\n"
                       "Options:\n"
                       "  --json   print one JSON object instead: columns in their order, dates as\n"
                       "           yyyy-mm-dd, empty (Null) columns as null\n"
                       "  --help   show this text\n"),
        &runShow,
    };
}

} // namespace cli
