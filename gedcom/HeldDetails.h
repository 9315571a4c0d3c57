#pragma once
// What a person's record needs of the person alone (places, notes, remark lines), and the
// details of many people held until their records are made.
#include "gedcom/TextBlock.h"

#include <QString>
#include <utility>
#include <vector>

namespace gedcom {

// One line for the remarks; a note pointer is resolved once every note record is known.
struct Line {
    const QString* kind;
    QString text;
    QString noteRef; // xref of a NOTE/SNOTE record whose text follows `text`
};

// What a person's record needs of the person alone; it grows with the text of the file, and
// linking and naming the family need none of it.
struct Details {
    QString bornPlace, deadPlace;
    std::vector<std::pair<QString, bool>> notes; // text, or a record xref when the bool is set
    std::vector<Line> lines;
};

// The details of people in turn, all in one block of characters: as strings and vectors of
// their own, a person's two places cost some 220 bytes, here some 80, so that the same memory
// holds the details of nearly three times the people.
class HeldDetails {
public:
    // Room for texts of `chars` characters in all, taken from the system only as it is used.
    void reserve(size_t chars) { texts_.reserve(chars); }
    void add(const Details& d);
    // The details of the person added `person`th, as they were added.
    Details at(size_t person) const;
    size_t size() const { return notesStart_.size() - 1; }
    // What add(d) holds, in bytes.
    static size_t bytesOf(const Details& d);

private:
    void addText(const QString& s);
    QString text(size_t i) const { return null_[i] ? QString() : texts_.text(static_cast<int>(i)); }

    // Person p's texts: the two places, each note, each line's text and note pointer; the
    // notes at notesStart_[p] .., the lines at linesStart_[p] ..
    TextBlock texts_;
    std::vector<bool> null_;                              // by text
    std::vector<bool> noteIsRef_;                         // by note
    std::vector<const QString*> kinds_;                   // by line
    std::vector<unsigned> notesStart_{0}, linesStart_{0}; // by person
};

} // namespace gedcom
