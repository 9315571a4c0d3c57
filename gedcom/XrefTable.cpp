/*
 * Finds a text's number by linear probing from the low bits of its hash. The slots hold only
 * number and hash; the characters stay in texts_, so growing the table moves no text and changes
 * no number.
 */
#include "gedcom/XrefTable.h"

#include <QHashFunctions>
#include <algorithm>
#include <bit>
#include <utility>

namespace gedcom {

unsigned XrefTable::hash(QStringView text) { return static_cast<unsigned>(qHash(text, QHashSeed::globalSeed())); }

void XrefTable::reserve(size_t texts)
{
    // A power of two, as the masks need: 1000 texts ask for 2000 slots and get 2048.
    const size_t wanted = std::bit_ceil(std::max<size_t>(1024, texts * 2));
    if (wanted > slots_.size())
        rehash(wanted);
}

void XrefTable::rehash(size_t count)
{
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(count));
    const size_t mask = count - 1;
    for (const Slot& s : old) {
        if (s.id < 0)
            continue;
        size_t at = s.hash & mask;
        while (slots_[at].id >= 0)
            at = (at + 1) & mask;
        slots_[at] = s;
    }
}

int XrefTable::intern(QStringView text, unsigned textHash)
{
    // Kept at most half full, so that a search ends after a few slots.
    if ((size() + 1) * 2 > slots_.size())
        rehash(std::max<size_t>(1024, slots_.size() * 2));
    const size_t mask = slots_.size() - 1;
    size_t at = textHash & mask;
    for (; slots_[at].id >= 0; at = (at + 1) & mask)
        if (slots_[at].hash == textHash && texts_.view(slots_[at].id) == text)
            return slots_[at].id;
    // The search ended on a free slot, which is where the next search for this text will look.
    const int id = texts_.add(text);
    slots_[at] = Slot{id, textHash};
    return id;
}

void XrefTable::stopInterning()
{
    slots_ = {};
}

} // namespace gedcom
