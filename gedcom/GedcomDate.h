#pragma once
// GEDCOM dates as the family file can hold them: only an exact day of the Gregorian
// calendar ("15 JUN 1950", optionally marked GREGORIAN) fits a date column. Everything
// else a GEDCOM date can say (ABT 1850, BET ... AND ..., 1850, JUN 1850, JULIAN ...,
// dual years, B.C., phrases) is kept as text by the caller.
#include <QDate>
#include <QString>
#include <optional>

namespace gedcom {

std::optional<QDate> exactDate(const QString& value);

// "15 JUN 1950": the form both versions write.
QString formatDate(const QDate& date);

// A year the value names (the first of a range), for telling people of the same name
// apart; nullopt when it names none.
std::optional<int> yearIn(const QString& value);

} // namespace gedcom
