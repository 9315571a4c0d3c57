#include "gedcom/FoldedNames.h"

#include <QHashFunctions>
#include <bit>

namespace gedcom {
namespace {

// Seeded for the process, as Qt's own hashes are: a file cannot be made of names that all
// land on one slot.
unsigned hashOf(QStringView folded) { return static_cast<unsigned>(qHash(folded, QHashSeed::globalSeed())); }

size_t slotsFor(size_t people) { return std::bit_ceil(std::max<size_t>(16, people * 2)); }

} // namespace

FoldedNames::FoldedNames(size_t people) : slots_(slotsFor(people))
{
    ids_.reserve(people);
}

FoldedNames::FoldedNames(size_t people, const std::function<QString(size_t)>& name) : FoldedNames(people)
{
    for (size_t i = 0; i < people; ++i)
        add(name(i));
}

void FoldedNames::add(QStringView name)
{
    // Folded in a buffer of its own: a million names would cost a million strings made and
    // let go of again.
    buffer_.resize(name.size());
    std::copy(name.begin(), name.end(), buffer_.begin());
    buffer_ = std::move(buffer_).toCaseFolded();
    const unsigned hash = hashOf(buffer_);
    size_t at = slotOf(buffer_, hash);
    if (slots_[at].id < 0) {
        if ((folds_.size() + 1) * 2 > slots_.size()) {
            grow();
            at = slotOf(buffer_, hash);
        }
        slots_[at] = Slot{folds_.add(buffer_), hash};
    }
    ids_.push_back(slots_[at].id);
}

void FoldedNames::grow()
{
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old)
        if (s.id >= 0) {
            size_t at = s.hash & mask;
            while (slots_[at].id >= 0)
                at = (at + 1) & mask;
            slots_[at] = s;
        }
}

size_t FoldedNames::slotOf(QStringView folded, unsigned hash) const
{
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    // The hash tells nearly every other fold apart; the texts are compared only to be sure.
    for (; slots_[at].id >= 0; at = (at + 1) & mask)
        if (slots_[at].hash == hash && folds_.view(slots_[at].id) == folded)
            break;
    return at;
}

int FoldedNames::find(const QString& folded) const
{
    return slots_[slotOf(folded, hashOf(folded))].id;
}

} // namespace gedcom
