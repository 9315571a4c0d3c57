#pragma once
// A person's name between a GEDCOM NAME value ("Marie Anne Victoire /DE BAVIÈRE/") and the
// one Name string a family file stores ("Marie Anne Victoire DE BAVIÈRE"). The stored name
// no longer says where the surname begins, so the import keeps a value the export could not
// make again in the remarks, on a line of its own, and the export writes it back as long as
// the stored name is still the one made from it.
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <vector>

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

// The number in brackets, "(1569)", that tells `stored` apart from the name `base`; empty
// when `stored` is not `base` with such a number.
QStringView nameMark(QStringView stored, const QString& base);
// Whether `text` is such a number in brackets, and nothing else.
bool isNameMark(QStringView text);

// The record's key goes with the value when the stored name has a number in brackets that
// the value does not say: a user reference (REFN) of this type, read back by the import, so
// that the person gets the same name again even where the birth year that gave the number
// went to the remarks. GEDCOM 5.5.1 allows a REFN of 20 characters at most, which a whole
// name often passes, so a 5.5.1 file says the number alone ("(1569)"), to be put before the
// surname of the NAME again; 7.0 sets no limit and says the whole name, as earlier files do.
inline constexpr QLatin1StringView KeyReferenceType("Lineary name");

// The label of the remark lines that keep a person's further NAMEs, each as the file wrote
// it ("Also known as (aka): Jack /Kennedy/"), so that the export can give it back as a NAME.
// Imports before the slashes were kept wrote the name without them ("Also known as: Jack
// Kennedy"); such a line no longer says where the surname is and stays remark text.
inline constexpr QLatin1StringView FurtherNameLabel("Also known as");

// "Also known as (type): value" for a further NAME and its TYPE (empty for none).
QString furtherNameLine(const QString& value, const QString& type);

// The label of the remark line that keeps the first NAME's TYPE ("Name type: married"), so
// that the export can give it back under the name.
inline constexpr QLatin1StringView NameTypeLabel("Name type: ");
// The TYPE the first such line of `remark` keeps, as the import writes it (in small
// letters); empty when none does. A view into `remark`.
QStringView nameTypeIn(const QString& remark);

struct FurtherName {
    QStringView value, type; // type empty for none
};
// The further names a remark keeps in lines the export can give back as NAMEs: those whose
// value has its surname between two slashes. Views into `remark`.
std::vector<FurtherName> furtherNamesIn(const QString& remark);

// The parts of a NAME (NPFX, GIVN, SPFX, SURN, NSFX) that say something its value does not,
// as "GIVN Joe; SURN Smyth"; empty when every part agrees. A part agrees when its words stand
// in their order in the value's part it names (the given names before the slashes, the
// surname between them, the suffix after), letter case aside and a comma taken as a blank,
// as GEDCOM separates several given names or surnames with commas.
QString partsBeyondValue(const GedcomNode& nameNode);

// The NAME value a record goes out with, and its remark without the line that gave it.
// `value` is a buffer the caller keeps; `remark` is left as it was (shared, not copied) when
// no line of the remarks fits the name, and the name then goes out as typedNameValue makes it.
// True when the name must go out with its key (see KeyReferenceType).
bool exportedName(const QString& name, const QString& remarkIn, QString& value, QString& remark);

} // namespace gedcom
