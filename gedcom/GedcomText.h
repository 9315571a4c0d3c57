#pragma once
// Turns the bytes of a GEDCOM file into text. Files in the wild come as UTF-8 with or
// without a byte order mark, UTF-16 in either byte order, ANSEL, plain ASCII, the DOS
// code page 437 (labelled IBMPC), or the Windows ANSI code page (often labelled Latin-1),
// and the CHAR line does not always tell the truth; the bytes are believed over the label
// wherever they are unambiguous.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace gedcom {

struct DecodedText {
    QString text;
    QString encoding;     // what the bytes were read as: "UTF-8", "UTF-16LE", "ANSEL", ...
    QString declared;     // the CHAR line's value, empty when the file has none
    QStringList warnings; // doubts about the reading, for the import's report
};

DecodedText decodeGedcomBytes(const QByteArray& bytes);

// ANSEL (Z39.47 with the GEDCOM additions) to Unicode. Its combining marks stand in
// front of the letter they modify; Unicode puts them after, so they are moved, and the
// result is composed (NFC) so that names compare as the user expects.
QString decodeAnsel(const QByteArray& bytes);
// Code page 437, what files labelled IBMPC hold.
QString decodeCp437(const QByteArray& bytes);
// Windows code page 1252, which is what files labelled ANSI or Latin-1 really hold.
QString decodeWindows1252(const QByteArray& bytes);

} // namespace gedcom
