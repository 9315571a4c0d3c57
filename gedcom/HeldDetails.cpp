#include "gedcom/HeldDetails.h"

namespace gedcom {

void HeldDetails::addText(const QString& s)
{
    texts_.add(s);
    null_.push_back(s.isNull());
}

void HeldDetails::add(const Details& d)
{
    addText(d.bornPlace);
    addText(d.deadPlace);
    for (const auto& [text, isRef] : d.notes) {
        addText(text);
        noteIsRef_.push_back(isRef);
    }
    for (const Line& l : d.lines) {
        addText(l.text);
        addText(l.noteRef);
        kinds_.push_back(l.kind);
    }
    notesStart_.push_back(static_cast<unsigned>(noteIsRef_.size()));
    linesStart_.push_back(static_cast<unsigned>(kinds_.size()));
}

Details HeldDetails::at(size_t person) const
{
    // Every person's texts come in the same order: two, one a note, two a line.
    size_t t = 2 * person + notesStart_[person] + 2 * size_t(linesStart_[person]);
    Details d;
    d.bornPlace = text(t++);
    d.deadPlace = text(t++);
    d.notes.reserve(notesStart_[person + 1] - notesStart_[person]);
    for (unsigned n = notesStart_[person]; n < notesStart_[person + 1]; ++n)
        d.notes.emplace_back(text(t++), noteIsRef_[n]);
    d.lines.reserve(linesStart_[person + 1] - linesStart_[person]);
    for (unsigned l = linesStart_[person]; l < linesStart_[person + 1]; ++l) {
        QString lineText = text(t++);
        d.lines.push_back(Line{kinds_[l], std::move(lineText), text(t++)});
    }
    return d;
}

size_t HeldDetails::bytesOf(const Details& d)
{
    // Two characters and a start a text, two starts a person, a word a line's kind.
    size_t bytes = 8 + size_t(d.bornPlace.size() + d.deadPlace.size()) * 2 + 8;
    for (const auto& n : d.notes)
        bytes += size_t(n.first.size()) * 2 + 4;
    for (const Line& l : d.lines)
        bytes += size_t(l.text.size() + l.noteRef.size()) * 2 + 16;
    return bytes;
}

} // namespace gedcom
