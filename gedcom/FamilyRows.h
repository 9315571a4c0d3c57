#pragma once
// One Individual record in memory, as the import builds it and the export reads it.
// A null QString is Null in the file; an empty one is empty text.
#include "db/Schema.h"

#include <QDate>
#include <QString>
#include <array>
#include <vector>

namespace gedcom {

// A date column: a date, or (in files other programs wrote) text that is no date.
struct DateCell {
    QDate date;
    QString text;
    bool isNull() const { return !date.isValid() && text.isNull(); }
};

struct PersonRow {
    QString name, sex, bornPlace, deadPlace, remark, father, mother;
    DateCell birthDay, deathDay;
    std::array<QString, schema::MaxSpouses> spouses;
    std::array<DateCell, schema::MaxSpouses> marriageStart, marriageEnd;
    std::vector<QString> children; // at most MaxChildren
    std::vector<QString> siblings; // at most MaxSiblings
};

} // namespace gedcom
