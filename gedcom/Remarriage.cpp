/*
 * Turns a further marriage into one labelled remark line and reads such lines back. The reader
 * splits a line into spouse and dates, rebuilds it through the writer and keeps it only when both
 * texts are equal, so a change to the written form stops older lines from being recognised.
 */
#include "gedcom/Remarriage.h"

#include "gedcom/GedcomDate.h"
#include "gedcom/RemarkLines.h"

#include <QLatin1StringView>
#include <QStringList>

namespace gedcom {
namespace {

constexpr QLatin1StringView Label("Married again with ");

QString when(const QDate& start, const QDate& end)
{
    QStringList parts;
    if (start.isValid())
        parts << formatDate(start);
    if (end.isValid())
        parts << QStringLiteral("ended ") + formatDate(end);
    return parts.isEmpty() ? QStringLiteral("yes") : parts.join(QStringLiteral(", "));
}

} // namespace

QString remarriageLine(const QString& spouse, const QDate& start, const QDate& end)
{
    return Label + spouse + QStringLiteral(": ") + when(start, end);
}

std::vector<Remarriage> remarriagesIn(const QString& remark)
{
    std::vector<Remarriage> out;
    forEachLabelledLine(remark, Label, [&](qsizetype at, qsizetype end) {
        const QStringView line = QStringView(remark).mid(at, end - at);
        // The dates say no ": "; a name may.
        const qsizetype colon = line.lastIndexOf(QLatin1String(": "));
        // A line without ": " gives -1 and is dropped here, as is one with an empty spouse, whose
        // colon stands right at Label.size().
        if (colon <= Label.size())
            return false;
        Remarriage r;
        r.spouse = line.mid(Label.size(), colon - Label.size()).toString();
        const QStringView dates = line.mid(colon + 2);
        const qsizetype ended = dates.indexOf(QLatin1String("ended "));
        // The two characters before "ended " are the ", " of the join: with a start of 10
        // characters, "ended " is at 12 and left(10) is the start.
        const QStringView from = ended < 0 ? dates : ended >= 2 ? dates.left(ended - 2)
                                                                : QStringView();
        // An unreadable date becomes an invalid one, so the rebuilt line differs and is left out.
        if (ended >= 0)
            r.end = exactDate(dates.mid(ended + 6).toString()).value_or(QDate());
        if (!from.isEmpty() && from != QLatin1String("yes"))
            r.start = exactDate(from.toString()).value_or(QDate());
        // Only what remarriageLine makes of the dates read is a marriage line.
        if (remarriageLine(r.spouse, r.start, r.end) == line)
            out.push_back(std::move(r));
        // False keeps the walk going to the next labelled line.
        return false;
    });
    return out;
}

} // namespace gedcom
