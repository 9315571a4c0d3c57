#pragma once
// The strings the report dialogs (and the command line) hand the report engine: the
// selection formula for a range of birth dates and the sort field for an order. Kept in
// one place so that every caller speaks exactly the same formula language.
#include <QDate>
#include <QString>

namespace rangeformula {

enum class Range {
    Earlier,
    Later,
    Between,
    All
};
enum class Order {
    NameAscending,
    NameDescending,
    BornAscending,
    BornDescending
};

// "+{Individual.Name}", "-{Individual.Name}", "+{Individual.BirthDay}", "-{Individual.BirthDay}".
QString sortField(Order order);

// The formula for a range. `first` and `second` are date boxes' texts, "yyyy, mm, dd":
// `first` is the one date of Earlier and Later and the start of Between, `second` the end
// of Between. All gives the empty formula. The texts are used as they are: check them
// with readsAsDate first.
QString selectionFormula(Range range, const QString& first = QString(), const QString& second = QString());

// Whether a date box's text "yyyy, mm, dd" names a real calendar date. A box not typed
// in full (a "_" left) never does.
bool readsAsDate(const QString& boxText);

// A date in the boxes' form, "1948, 03, 09".
QString boxText(const QDate& date);

} // namespace rangeformula
