#pragma once
// The record selection formula: read once, then asked for each record whether it holds.
//
//   formula    := or-expr                      (empty text: every record)
//   or-expr    := and-expr { "or" and-expr }
//   and-expr   := not-expr { "and" not-expr }
//   not-expr   := "not" not-expr | comparison
//   comparison := value [ ("=" | "<>" | "<" | "<=" | ">" | ">=") value | "in" value "to" value ]
//   value      := "(" or-expr ")" | {Individual.Field} | date(y, m, d) | "text" | 'text'
//               | number | isnull({Individual.Field}) | true | false
//
// Keywords ignore letter case; texts compare ignoring letter case. "x in a to b" holds
// when a <= x <= b, both ends included. A comparison with a missing value (Null, empty
// text, a date column holding no date) is unknown, "not" of unknown is unknown, and a
// record is selected only when the formula is true: a record without a birth date is
// never selected by a formula on the birth date.
#include "reports/engine/ReportRecord.h"

#include <QList>
#include <QString>
#include <memory>

class Formula {
public:
    struct Node;

    // Throws ReportError "Error in the selection formula at character N: ...".
    static Formula parse(const QString& text);

    bool selectsAll() const { return !root_; }
    bool holds(const ReportRecord& record) const;
    // The column positions the formula reads.
    const QList<int>& columns() const { return columns_; }

private:
    std::shared_ptr<const Node> root_;
    QList<int> columns_;
};
