#pragma once
// Sort keys: a sign and what to sort by, as the sort fields and the templates write them.
//
//   key  := ("+" | "-") ( {Individual.Field} | month({..}) | day({..}) | year({..}) )
//   list := key { "," key }
//
// "+" is ascending, "-" descending. Names compare ignoring letter case, by the rules of
// the user's language (Unicode's root order under the C and POSIX locales); dates as dates. A missing value (Null, empty text, no date) sorts
// after every present one in either direction; records equal on every key keep the
// order in which they were stored.
#include "reports/engine/ReportRecord.h"

#include <QList>
#include <QString>

struct SortKey {
    enum Part {
        Whole,
        Month,
        Day,
        Year
    };
    int column = -1;
    Part part = Whole;
    bool descending = false;
};

// `what` names the string in the error text, e.g. "Error in sort field 0".
// Throws ReportError "<what> at character N: ...".
SortKey ParseSortKey(const QString& text, const QString& what);
QList<SortKey> ParseSortList(const QString& text, const QString& what);
