#pragma once
// A person's name between a GEDCOM NAME value ("Marie Anne Victoire /DE BAVIÈRE/") and the
// one Name string a family file stores ("Marie Anne Victoire DE BAVIÈRE"). The stored name
// no longer says where the surname begins, so the import keeps a value the export could not
// make again in the remarks, on a line of its own, and the export writes it back as long as
// the stored name is still the one made from it.
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

namespace gedcom {

struct GedcomNode;

// The label of the remark line that holds a NAME value as the file wrote it.
inline constexpr QLatin1StringView FileNameLabel("GEDCOM name: ");

// "John /Smith/ Jr." -> "John Smith Jr.": the slashes go, and a blank takes a slash's place
// only where two words would otherwise run together. Each run of blanks becomes one
// ("James  /Buchanan/"): a name is looked up as typed, and nobody types two blanks.
QString nameFromValue(QStringView value);

// nameFromValue of the NAME line's value, or of its parts.
QString personName(const GedcomNode& nameNode);

// The NAME line's value, or, when it has none, one made of its parts (GIVN, SURN, ...).
QString nameValueOf(const GedcomNode& nameNode);

// The value with each run of blanks as one blank and none at either end: what is kept and
// compared, so that a difference in blanks alone needs no remark line.
QString foldBlanks(const QString& value);

// "given /surname/" for a name typed in the program: the surname is the last word, as
// SurnameOf takes it. Made in a buffer the caller keeps, as it runs for every person.
void typedNameValue(const QString& name, QString& out);

// "John Smith" with the tag "(1850)" -> "John (1850) Smith": how a duplicate name is told apart.
QString insertBeforeSurname(const QString& name, const QString& tag);

// Whether `stored` is the name `base` that nameFromValue made: that name itself, or that
// name with a number in brackets in front of the surname (a duplicate told apart at import).
bool isNameOrMarked(QStringView stored, const QString& base);

// The record's key goes with the value when the stored name has a number in brackets that
// the value does not say: a user reference (REFN) of this type, read back by the import, so
// that the person gets the same name again even where the birth year that gave the number
// went to the remarks.
inline constexpr QLatin1StringView KeyReferenceType("Lineary name");

// The NAME value a record goes out with, and its remark without the line that gave it.
// `value` is a buffer the caller keeps; `remark` is left as it was (shared, not copied) when
// no line of the remarks fits the name, and the name then goes out as typedNameValue makes it.
// True when the name must go out with its key (see KeyReferenceType).
bool exportedName(const QString& name, const QString& remarkIn, QString& value, QString& remark);

} // namespace gedcom
