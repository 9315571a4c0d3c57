#include "gedcom/XrefTable.h"

#include <QHashFunctions>
#include <algorithm>

namespace gedcom {

void XrefTable::grow()
{
    slots_.assign(std::max<size_t>(1024, slots_.size() * 2), -1);
    const size_t mask = slots_.size() - 1;
    for (int id = 0; id < static_cast<int>(size()); ++id) {
        size_t at = qHash(texts_.view(id)) & mask;
        while (slots_[at] >= 0)
            at = (at + 1) & mask;
        slots_[at] = id;
    }
}

int XrefTable::intern(QStringView text)
{
    // Kept at most half full, so that a search ends after a few slots.
    if ((size() + 1) * 2 > slots_.size())
        grow();
    const size_t mask = slots_.size() - 1;
    size_t at = qHash(text) & mask;
    for (; slots_[at] >= 0; at = (at + 1) & mask)
        if (texts_.view(slots_[at]) == text)
            return slots_[at];
    const int id = texts_.add(text);
    slots_[at] = id;
    return id;
}

void XrefTable::stopInterning()
{
    slots_ = {};
}

} // namespace gedcom
