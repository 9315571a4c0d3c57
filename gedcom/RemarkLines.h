#pragma once
// The import keeps what no column holds as labelled lines of the remarks ("GEDCOM name: …",
// "Also known as: …", "Married again with …"); the export finds them again by their label at
// the start of a line.
#include <QLatin1StringView>
#include <QString>

namespace gedcom {

// Calls visit(at, end) for each line of `remark` that begins with `label`: where the line
// begins and where it ends (before its line end). Stops at the first visit that returns true,
// and says whether one did.
template <typename Visit>
bool forEachLabelledLine(const QString& remark, QLatin1StringView label, Visit&& visit)
{
    for (qsizetype at = remark.indexOf(label); at >= 0; at = remark.indexOf(label, at + 1)) {
        if (at > 0 && remark[at - 1] != QLatin1Char('\n'))
            continue;
        qsizetype end = remark.indexOf(QLatin1Char('\n'), at);
        if (end < 0)
            end = remark.size();
        if (visit(at, end))
            return true;
    }
    return false;
}

} // namespace gedcom
