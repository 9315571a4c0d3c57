/*
 * Turns the counts, renames and warnings of an import into plain text. toText() gathers the lines
 * in a list, leaving out a section that has no entries, and joins them at the end. It only reads
 * the fields, so they must be filled in before the call.
 */
#include "gedcom/ImportReport.h"

#include <QDir>
#include <QFileInfo>

namespace gedcom {
namespace {

// As strings, counts and names fit in one arg() call, which fills all markers in a single pass: a
// "%1" inside a name or path stays as it is.
QString number(int n) { return QString::number(n); }

// QMap runs in key order, so the list is sorted by key: NOTE 3 and ASSO 2 give "2 ASSO, 3 NOTE".
QString counted(const QMap<QString, int>& m)
{
    QStringList parts;
    for (auto it = m.begin(); it != m.end(); ++it)
        parts << QStringLiteral("%1 %2").arg(number(it.value()), it.key());
    return parts.join(QStringLiteral(", "));
}

} // namespace

int ImportReport::keptTotal() const
{
    // The counts are added up, not the kinds: two kinds with 3 and 4 give 7.
    int n = 0;
    for (int v : keptInRemarks)
        n += v;
    return n;
}

QString ImportReport::toText() const
{
    QStringList out;
    QString from = QFileInfo(source).fileName();
    QString how;
    // Without a version the brackets hold the encoding alone.
    if (!version.isEmpty())
        how = QStringLiteral("GEDCOM %1, ").arg(version);
    how += encoding;
    out << QStringLiteral("Imported %1 people from %2 (%3) into %4.")
               .arg(number(people), from, how, QDir::toNativeSeparators(target));
    out << QStringLiteral("Links: %1 to parents, %2 to spouses, %3 to children, %4 to brothers and sisters (%5 in all), from %6 families.")
               .arg(number(parentLinks), number(spouseLinks), number(childLinks), number(siblingLinks), number(links()),
                    number(families));
    if (!renames.empty()) {
        out << QStringLiteral("Renamed %1 people, as every name in a family file is unique (letter case aside): a later "
                              "person of a name already taken gets the birth year, else a number, in brackets in front "
                              "of the surname; a person without a name is called Unnamed with the file's reference.")
                   .arg(number(static_cast<int>(renames.size())));
        for (const Rename& r : renames)
            out << QStringLiteral("  @%1@ %2 -> %3")
                       .arg(r.xref, r.original.isEmpty() ? QStringLiteral("(no name)") : r.original, r.name);
    }
    if (!keptInRemarks.isEmpty()) {
        out << QStringLiteral("Kept in the remarks with a label, as no column holds them (%1 in all):").arg(number(keptTotal()));
        for (auto it = keptInRemarks.begin(); it != keptInRemarks.end(); ++it)
            out << QStringLiteral("  %1 %2").arg(number(it.value()), it.key());
    }
    if (!notImported.isEmpty())
        out << QStringLiteral("Not imported, as a family file has no place for them: %1.").arg(counted(notImported));
    if (!recordsSkipped.isEmpty())
        out << QStringLiteral("Records not imported: %1.").arg(counted(recordsSkipped));
    if (!warnings.isEmpty()) {
        out << QStringLiteral("Warnings:");
        for (const QString& w : warnings)
            out << QStringLiteral("  ") + w;
    }
    // join() puts line ends only between lines, so the last one is added here.
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace gedcom
