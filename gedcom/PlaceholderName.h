#pragma once
// The name the import gives a person the GEDCOM file does not name: "Unnamed" and the
// person's cross-reference. The export recognises it so that such a person goes out
// without a name again, and other programs do not read the placeholder as one.
#include <QByteArray>
#include <QString>

namespace gedcom {

// "Unnamed I3" for the reference "I3"; "Unnamed" when the person has no reference.
QString placeholderName(const QString& xref);

// The reference of a placeholder name, when it can stand as a cross-reference in 5.5.1 and
// 7.0 alike (capital letters, digits and underscores, at most 20); empty for any other name.
QByteArray placeholderRef(const QString& name);

} // namespace gedcom
