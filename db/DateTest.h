#pragma once
// The date test: whether a text reads as a calendar date, month first.
//
// Accepted: m/d/yyyy with one or two digits for month and day ("06/15/1950", "6/5/1950"),
// and m/d/yy, where 00-29 mean 2000-2029 and 30-99 mean 1930-1999. Blanks around
// the text are ignored. Everything else, including impossible dates, fails.
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace datetest {

std::optional<QDate> parse(const QString& text);
inline bool passes(const QString& text) { return parse(text).has_value(); }

// A stored value (a QDate, or text from a foreign file) as a date, if it is one.
std::optional<QDate> fromValue(const QVariant& value);

// "mm/dd/yyyy", the form every date is shown in.
QString display(const QDate& date);
// Shown form of a stored value; empty when it is no date.
QString displayValue(const QVariant& value);

// The form stored in DATE columns: ISO "yyyy-mm-dd", so dates compare and sort as text.
QString storage(const QDate& date);

} // namespace datetest
