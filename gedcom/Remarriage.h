#pragma once
// A couple married to each other more than once has one spouse slot on each side, and the
// slot holds the dates of their first marriage. The import tells each further marriage in
// the remarks of both, one line each; the export writes a family of the two for each such
// line, so that other programs see every marriage and the next import finds the same line.
#include <QDate>
#include <QString>
#include <vector>

namespace gedcom {

// "Married again with <spouse>: <start>, ended <end>", "yes" when neither date is known.
QString remarriageLine(const QString& spouse, const QDate& start, const QDate& end);

struct Remarriage {
    QString spouse;
    QDate start, end;
};

// The lines of `remark` that remarriageLine wrote (a line edited into another form is
// remark text, not a marriage), in their order.
std::vector<Remarriage> remarriagesIn(const QString& remark);

} // namespace gedcom
