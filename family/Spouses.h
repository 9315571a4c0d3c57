#pragma once
// A spouse of the current individual and the period of their marriage.
#include "family/Store.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace familyops {

// The period line shown beside a spouse: start, four blanks, end; the start and fourteen
// blanks; fourteen blanks and the end; or empty text. The start is always the first ten
// characters and the end the last ten.
QString PeriodLine(const QVariant& start, const QVariant& end);

struct MarriageInput {
    QString individual;         // the individual's name as shown
    QString individualSex;      // as shown: "Male", "Female" or anything else
    QStringList spouses;        // the individual's spouse list, already holding the spouse
    QStringList periods;        // the period line of each spouse line as shown, at the same index
    QString spouse;             // trimmed
    std::optional<QDate> start; // the dates entered that pass the date test
    std::optional<QDate> end;
    int row = -1; // the line of `spouses` the dialog added or edited; -1 for the last
};

// The whole command of the marriage dialog: the spouse and the period in the individual's
// slot for that spouse as the family holds it now (read again inside the command, so that
// spouses and periods another program stored meanwhile are kept): the edited line's own
// slot while it still names the spouse, else the first naming the spouse, else the first
// free one. Then a spouse with a record gets the period on every slot naming the
// individual, and one without a record gets a record listing the individual with the
// period.
void StoreMarriage(Store s, const MarriageInput& in);

} // namespace familyops
