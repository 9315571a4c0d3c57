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

FoldedNames::FoldedNames(std::function<QString(size_t)> name, size_t people) : name_(std::move(name)),
                                                                               slots_(slotsFor(people))
{
    ids_.reserve(people);
}

FoldedNames::FoldedNames(size_t people, std::function<QString(size_t)> name) : FoldedNames(std::move(name), people)
{
    for (size_t i = 0; i < people; ++i)
        add(name_(i));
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
        if ((firstOf_.size() + 1) * 2 > slots_.size()) {
            grow();
            at = slotOf(buffer_, hash);
        }
        slots_[at] = Slot{static_cast<int>(firstOf_.size()), hash};
        firstOf_.push_back(static_cast<unsigned>(ids_.size()));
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
