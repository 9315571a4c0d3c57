#pragma once
// The cross-references of a GEDCOM file (or other texts that many records repeat), each text
// held once and all of them in one block of characters: the xrefs of a million people cost
// some twenty bytes each, not a string each and a hash node besides.
#include "gedcom/TextBlock.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace gedcom {

class XrefTable {
public:
    // Room for `texts` texts without the table being made again.
    void reserve(size_t texts);
    // The number of `text`, the same for the same text, counted from 0.
    int intern(QStringView text) { return intern(text, hash(text)); }
    // The same, with the text's hash() made beforehand (on another thread, say).
    int intern(QStringView text, unsigned textHash);
    // The hash intern() compares first. Seeded for the process, so that no file can be
    // written whose cross-references all land on one slot.
    static unsigned hash(QStringView text);
    // The text of number `id`; a null string for -1.
    QString text(int id) const { return texts_.text(id); }
    size_t size() const { return texts_.size(); }
    // Lets go of what intern needs to find a text again; text() still answers.
    void stopInterning();

private:
    // A slot tells its text's hash, so that a search compares the text itself (two reads
    // elsewhere in memory) only where the hashes agree: nearly always the text looked for.
    struct Slot {
        int id = -1;
        unsigned hash = 0;
    };
    void rehash(size_t count);

    TextBlock texts_;
    std::vector<Slot> slots_; // open addressing, kept at most half full
};

} // namespace gedcom
