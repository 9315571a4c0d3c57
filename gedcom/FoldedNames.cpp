#include "gedcom/FoldedNames.h"

#include <QHashFunctions>
#include <bit>

namespace gedcom {
namespace {

// Seeded for the process, as Qt's own hashes are: a file cannot be made of names that all
// land on one slot.
unsigned hashOf(const QString& folded) { return static_cast<unsigned>(qHash(folded, QHashSeed::globalSeed())); }

} // namespace

FoldedNames::FoldedNames(size_t people, std::function<QString(size_t)> name) : name_(std::move(name)),
                                                                               ids_(people, -1)
{
    // Every person may have a fold of their own: room for all from the start, so that the
    // table is never made again.
    slots_.resize(std::bit_ceil(std::max<size_t>(16, people * 2)));
    for (size_t i = 0; i < people; ++i) {
        const QString folded = name_(i).toCaseFolded();
        const unsigned hash = hashOf(folded);
        Slot& slot = slots_[slotOf(folded, hash)];
        if (slot.id < 0) {
            slot = Slot{static_cast<int>(firstOf_.size()), hash};
            firstOf_.push_back(static_cast<unsigned>(i));
        }
        ids_[i] = slot.id;
    }
}

size_t FoldedNames::slotOf(const QString& folded, unsigned hash) const
{
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    // The hash tells nearly every other fold apart; a name is folded again only to be sure.
    for (; slots_[at].id >= 0; at = (at + 1) & mask)
        if (slots_[at].hash == hash && name_(firstOf_[static_cast<size_t>(slots_[at].id)]).toCaseFolded() == folded)
            break;
    return at;
}

int FoldedNames::find(const QString& folded) const
{
    return slots_[slotOf(folded, hashOf(folded))].id;
}

} // namespace gedcom
